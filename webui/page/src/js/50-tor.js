// Reveal gate: the device appears in one step, with fonts, picture and the first full state drawn.

function bildBereit() {
  const img = document.getElementById('geraet');
  if (!img) return Promise.resolve();
  const geladen = img.complete ? Promise.resolve()
    : new Promise(r => { img.addEventListener('load', r, { once: true }); img.addEventListener('error', r, { once: true }); });
  // A hidden window never finishes decoding: wait for it 300 ms at most.
  return geladen.then(() => Promise.race([
    typeof img.decode === 'function' ? img.decode().catch(() => {}) : Promise.resolve(),
    new Promise(r => setTimeout(r, 300)),
  ]));
}

function torPruefen() {
  if (TOR.offen || !TOR.zu || !TOR.skript || !TOR.zustand || TOR.warte) return;
  TOR.warte = true;
  void document.body.offsetWidth;   // layout now, so the fonts in use start loading
  const schriften = document.fonts && document.fonts.ready ? document.fonts.ready.catch(() => {}) : Promise.resolve();
  Promise.all([schriften, bildBereit()]).then(torAuf, torAuf);
}

function torAuf() {
  if (TOR.offen) return;
  TOR.offen = true;
  let fertig = false;
  const aufdecken = () => {
    if (fertig) return;
    fertig = true;
    zeichneBild();
    document.documentElement.classList.remove('laedt');
    try { performance.mark('vorna-aufgedeckt'); } catch (e) { /* marks are optional */ }
    sendeDirekt({ typ: 'aufgedeckt', seiteMs: Math.round(jetzt()) });
  };
  requestAnimationFrame(aufdecken);
  setTimeout(aufdecken, 120);
}
