// Start-up: build everything muted, greet the editor, then open the gate when all is there.

if (TOR.zu) {
  setTimeout(() => { TOR.zustand = true; torPruefen(); }, 4000);
  setTimeout(torAuf, 5000);
}

schaleBauen();
for (const bau of BAUEN) bau();
update();
SLOT.schleife();

if (BRUECKE) {
  for (const [name, fn] of Object.entries(EREIGNISSE)) {
    try { BRUECKE.addEventListener(name, fn); } catch (e) { /* a missing event costs only that event */ }
  }
  sendeDirekt({ typ: 'bereit' });
  sendeDirekt({ typ: 'rezeptHolen', spur: -1 });
}

tastaturSchuetzen();

VORNA.still = false;
TOR.skript = true;
torPruefen();

function lesen() {
  const k = SLOT.kobbel() || {};
  return {
    level: state.level,
    stufe: VORNA_IN.stufe != null ? VORNA_IN.stufe : SLOT.stufenName(state.level),
    modus: MODUS_NAMEN[state.mode],
    seed: state.seed,
    fx: Object.assign({}, WERTE.fx),
    mix: Object.assign({}, WERTE.mix),
    strange: WERTE.strange,
    glide: WERTE.glide,
    bauform: state.form,
    modi: state.modi.map(m => MODUS_NAMEN[m]),
    bauformen: state.formen.slice(),
    gain: WERTE.gain,
    blend: WERTE.blend.slice(),
    offset: WERTE.offset.slice(),
    kobbelSaat: state.hseed,
    kobbel: { art: k.art || '', variante: 1, selten: !!k.selten },
    schloesser: Object.assign({}, WERTE.schloesser),
    favoriten: (WERTE.favoriten || []).filter(istObjekt).map(f => ({ level: f.level, modus: f.modus, seed: f.seed })),
    loop: WERTE.loop,
    reverse: WERTE.reverse,
    ansicht: S.ansicht,
  };
}

window.vorna = Object.freeze({
  get verbunden() { return VORNA.verbunden; },
  zustand, himmel, welle, hinweis, playheads, spurKoepfe, sichtbar, bibliothek,
  ziehen(x, y) { SLOT.ziehen(x == null ? null : clamp(alsZahl(x) ?? 0.5), y == null ? null : clamp(alsZahl(y) ?? 0.5)); },
  fressen(x = 0.5, y = 0.55) { SLOT.fressen(clamp(alsZahl(x) ?? 0.5), clamp(alsZahl(y) ?? 0.55)); },
  bei,
  lesen,
});

// Inspection only: nothing here changes what the page does.
window.__vorna = Object.assign({
  $, clamp, sizeCanvas, melde, stillDabei, zustand, presetLaedtSofort, torPruefen, torAuf, update, zeichneBild,
  modusAus, slotZeilenNeu, lesen, state, S, TOR, PM, VORNA, VORNA_IN, WERTE, SLOT, AUFNAHME, zaehler: ZAEHLER,
}, PRUEFEN);
