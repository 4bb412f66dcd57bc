// The device shell: layers of the screen, hardware buttons, view tabs, redraw after resizing.

// Main-screen refresh: the steps before the creature is built, the build, then the rest.
function update() {
  ZAEHLER.updates++;
  SLOT.vorBau();
  const kennung = state.mode + '|' + state.seed + '|' + state.hseed + '|' + state.level;
  if (kennung !== S.gebaut) { S.gebaut = kennung; ZAEHLER.bauten++; SLOT.baueWesen(); }
  SLOT.update();
}

function zeichneBild() {
  ZAEHLER.bilder++;
  SLOT.bild(jetzt());
}

function schaleBauen() {
  document.documentElement.classList.add('retro');
  const cv = $('cv');
  for (const id of ['cvFade', 'cvW']) {
    if (document.getElementById(id)) continue;
    const c = document.createElement('canvas');
    c.id = id;
    cv.after(c);
  }

  const loesen = e => e.currentTarget.classList.remove('drueck');
  for (const id of ['hw-fx', 'hw-vorna', 'hw-mix']) {
    const b = $(id);
    b.addEventListener('pointerdown', e => { b.classList.add('drueck'); try { b.setPointerCapture(e.pointerId); } catch (x) { /* synthetic pointer */ } });
    // Keys never reach the buttons (the keyboard belongs to the host), so only the pointer presses them.
    for (const art of ['pointerup', 'pointerleave', 'pointercancel', 'lostpointercapture']) b.addEventListener(art, loesen);
    b.addEventListener('click', () => SLOT.hw(id));
  }

  for (const [id, name] of [['tab-wesen', 'wesen'], ['tab-welle', 'welle']]) $(id).addEventListener('click', () => SLOT.tab(name));

  let warte = 0;
  new ResizeObserver(() => {
    clearTimeout(warte);
    warte = setTimeout(() => {
      SLOT.lcd();
      SLOT.bibBilder();
      if (S.mixOffen) SLOT.mix();
      zeichneBild();
    }, 80);
  }).observe(document.body);
}
