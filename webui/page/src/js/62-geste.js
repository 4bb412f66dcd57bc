// Drag protection: while the user moves a control, and 900 ms after, the editor's late replies for
// that kind of control are kept aside instead of pulling it back; 920 ms after the release the kept
// values are applied, unless they lie within rounding of what the page shows.

const GESTE = {
  art: null,                                  // 'fx', 'mix', 'welle', 'sbar' or null
  bis: { fx: 0, mix: 0, welle: 0, sbar: 0 },  // end of each kind's protection window
  gemerkt: { fx: {}, mix: {}, welle: {}, sbar: {} },
  uhr: {},
};
const GESTE_FENSTER = 900;
const GESTE_NACHHOLEN = 920;

// Per kind and field: the distance below which an editor value counts as the page's own. The delay
// time has none: a time the engine snapped is always shown as snapped.
const GESTE_TOLERANZ = {
  fx: { sat: 0.5, dlw: 0.5, rev: 0.5, cho: 0.5 },
  mix: { a: 0.5, d: 0.5, r: 0.5, hp: 0.5, lp: 0.5, b1f: 0.5, b2f: 0.5, s: 0.005, hpq: 0.005, lpq: 0.005, b1q: 0.005,
    b2q: 0.005, thr: 0.05, ratio: 0.05, b1g: 0.05, b2g: 0.05 },
  welle: { welleStart: 0.00005, welleEnde: 0.00005 },
  sbar: { glide: 0.5, vibrato: 0.5, strange: 0.5, chaos: 0.5 },
};

function gesteAn(art) {
  GESTE.art = art;
  clearTimeout(GESTE.uhr[art]);
}

function gesteAus(art) {
  if (GESTE.art !== art) return;
  GESTE.art = null;
  GESTE.bis[art] = jetzt() + GESTE_FENSTER;
  clearTimeout(GESTE.uhr[art]);
  GESTE.uhr[art] = setTimeout(() => gesteNachholen(art), GESTE_NACHHOLEN);
}

function gesteSperrt(art) { return GESTE.art === art || jetzt() < GESTE.bis[art]; }

function gesteMerken(art, werte) { Object.assign(GESTE.gemerkt[art], werte); }

// What the page itself shows for a field of a kind.
function seitenWert(art, k) {
  if (art === 'fx') return WERTE.fx[k];
  if (art === 'mix') return WERTE.mix[k];
  return WERTE[k];
}

function gesteNachholen(art) {
  if (GESTE.art === art) return;
  const gemerkt = GESTE.gemerkt[art];
  GESTE.gemerkt[art] = {};
  const toleranz = GESTE_TOLERANZ[art] || {};
  const teil = {};
  for (const [k, v] of Object.entries(gemerkt)) {
    const eigen = seitenWert(art, k), n = alsZahl(v), e = alsZahl(eigen);
    const grenze = toleranz[k];
    if (grenze != null && n !== null && e !== null && Math.abs(n - e) < grenze) continue;
    teil[k] = v;
  }
  if (!Object.keys(teil).length) return;
  zustand(art === 'fx' || art === 'mix' ? { [art]: teil } : teil);
}

// Intake of a kind's values: held while protected, else handed on.
function geschuetzt(art, k, v, anwenden) {
  if (gesteSperrt(art)) { gesteMerken(art, { [k]: v }); return; }
  anwenden(v);
}

Object.assign(PRUEFEN, { GESTE, gesteAn, gesteAus, gesteSperrt, gesteMerken });

// A pointer drag on an element: captured; ended by the release, a cancel, a lost capture, or a move
// with no button held (the release was missed). an(e) returning false refuses the press.
function ziehbar(el, { an, zieh, aus = () => {} }) {
  let laeuft = false;
  const ende = () => { if (!laeuft) return; laeuft = false; aus(); };
  el.addEventListener('pointerdown', e => {
    if (an(e) === false) return;
    e.preventDefault();
    try { el.setPointerCapture(e.pointerId); } catch (x) { /* synthetic pointer */ }
    laeuft = true;
  });
  el.addEventListener('pointermove', e => {
    if (!laeuft) return;
    if (!(e.buttons & 1)) { ende(); return; }
    zieh(e);
  });
  for (const art of ['pointerup', 'pointercancel', 'lostpointercapture']) el.addEventListener(art, ende);
}

// The wave range's handles are dragged in the one-shot view: their values wait the same way.
for (const k of ['welleStart', 'welleEnde']) {
  const vorher = AUFNAHME[k];
  AUFNAHME[k] = (v, z) => geschuetzt('welle', k, v, w => vorher(w, z));
}
