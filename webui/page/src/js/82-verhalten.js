// The creature's behaviour: speech bubble, cheeky lines, idling and sleep, gaze, singing with
// notes, sparks, the tap, the mute menu, the egg and its opening, dragging and feeding.

const ZEICHEN_MS = 38;
const BLASE_STEHT = 3400, BLASE_STEHT_SINGEND = 1800, BLASE_RUHE = 700;
const BLASE_ORTE = ['oben', 'seite', 'links', 'unten'];
const EI_FRAGE = 'FEED ME WITH\nONE-SHOTS!';
const VOLL_SATZ = "I'M FULL!\nREMOVE ONE FIRST.";

const HOVER_TEXTE = {
  allezu: 'Everything is locked!', keineShots: 'Drop in a one-shot first!', ordnerLib: 'Whole folders go in the library.',
  oct: 'Play me higher or lower.', sync: 'Stay in time with the song.', tempo: 'Tempo without a DAW.',
  vibrato: 'Make me wobble.', export: 'Export this layer.', gain: 'Make me louder or quieter.', chaos: 'Every note a surprise!',
  layer: 'All five keys at once!', pin: 'Keep this layer.', glide: 'Slide between notes.', blend: 'Mix in the original sound.',
  offset: 'Delay the originals.',
};
// Refusals and answers: they show even while the creature's own chatter is muted.
const HINWEIS_SCHLUESSEL = new Set(['allezu', 'keineShots', 'ordnerLib']);

const FRECH = {
  ruhe: ['GET A JOB.', 'HAVE YOU TRIED...\nQUITTING?', 'THIS IS NOT\nGONNA BLOW UP.', 'TOUCH GRASS.', "I'M BORED."],
  singt: ['UGH.', 'THIS MELODY\nIS TRASH.', 'NOPE.', 'THIS BEAT IS MID.', 'WHO TAUGHT\nYOU THAT?', 'MY EARS!', 'DELETE THIS.',
    "THIS AIN'T IT.", "YOU'RE DOING\nIT AGAIN.", 'GET A JOB.', 'TOUCH GRASS.', "I'M BORED."],
  tipp: ['STOP MOLESTING ME!', "I'LL CALL\nTHE POLICE!", 'STOP HARASSING ME!', 'HANDS OFF!', "DON'T TOUCH ME.", "THAT'S ASSAULT.",
    'I HAVE A LAWYER.', 'PERSONAL SPACE,\nPLEASE!', 'STOP POKING ME!', 'HELP! HELP!'],
};
const NOTEN_FARBEN = [[255, 140, 170], [255, 214, 90], [120, 220, 190], [150, 170, 255], [255, 255, 255]];

const SP = { an: false, txt: '', n: 0, t0: 0, ende: 0, ruhe: 0, unter: false, frechBis: null, bereit: false, ort: 'seite',
  zuletzt: {}, hinweisOffen: null, hinweisZuletzt: null };
const BLASE_ORT = { fest: null };

Object.assign(S, {
  lastAct: 0, gaehnt: false, zT: 0, K: 0, singtBis: 0, notenT: 0, tasten: 0, pluginTasten: 0, pluginAnschlag: null,
  etwasGeladen: true, mund: 0, zieht: -Infinity, gierig: 0.45, nein: null, vollGesagt: false, futter: null, futterXY: null,
  kau: null, schluck: null, futterWartet: false, knack: null, schluepfLv: null, parts: [], eiFrageT: 0, mundZug: 0,
  weckT: null,
});

const zufallAus = liste => liste[Math.floor(Math.random() * liste.length)];
function gemischt(liste) {
  const l = liste.slice();
  for (let i = l.length - 1; i > 0; i--) { const j = Math.floor(Math.random() * (i + 1)); [l[i], l[j]] = [l[j], l[i]]; }
  return l;
}

// ---- geometry of the screen and the creature

function schirm() {
  const r = $('main').getBoundingClientRect();
  const mw = r.width || 1, mh = r.height || 1;
  return { r, mw, mh, cq: mw / 100 };
}
function wesenBox() { return S.box || { x0: 0.4, x1: 0.6, y0: 0.42, y1: 0.78 }; }
function wesenMitte() {
  const { mw, mh } = schirm(), b = wesenBox();
  return { x: (b.x0 + b.x1) / 2 * mw, y: (b.y0 + b.y1) / 2 * mh, r: Math.max(10, (b.x1 - b.x0) / 2 * mw) };
}
function mundPunkt() {
  const { mw, mh } = schirm();
  if (S.mundXY) return { x: S.mundXY.x * mw, y: S.mundXY.y * mh };
  if (S.box) { const m = wesenMitte(); return { x: m.x, y: m.y }; }
  return { x: mw / 2, y: 0.6 * mh };
}
function imWesen(cx, cy) {
  const { r } = schirm(), b = wesenBox();
  const x = (cx - r.left) / (r.width || 1), y = (cy - r.top) / (r.height || 1);
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

const istEi = () => state.level <= 0;
const singtJetzt = (t = jetzt()) => S.singtBis > t;
const menueOffen = () => !$('modi-liste').hidden || !$('stumm-menue').hidden;
const dialogOffen = () => SLOT.presetDialogOffen() || menueOffen();
const alleSlotsVoll = () => SLOT.slotsVoll();

// ---- speech

function blaseOrt(ort, bw, bh) {
  const { mw, mh, cq } = schirm(), b = wesenBox();
  let x, y;
  if (ort === 'oben') { x = (b.x0 + b.x1) / 2 * mw; y = Math.max(12 * cq, b.y0 * mh - bh - 9 * cq); }
  else if (ort === 'unten') { x = (b.x0 + b.x1) / 2 * mw; y = Math.min(mh - 21.5 * cq - bh, b.y1 * mh + 3 * cq); }
  else {
    x = ort === 'seite' ? b.x1 * mw + bw / 2 - 6 * cq : b.x0 * mw - bw / 2 + 6 * cq;
    y = Math.min(Math.max(14 * cq, b.y0 * mh - bh - 1 * cq), 0.5 * mh - 8.5 * cq - bh);
  }
  x = Math.min(Math.max(x, 14 * cq + bw / 2), mw - 3 * cq - bw / 2);
  return { x, y };
}

// Controls a bubble must not cover, in screen coordinates, each widened by 1.5 cqw.
function bedienRechtecke() {
  const { r, cq } = schirm(), blase = $('blase');
  const liste = [];
  for (const el of $('main').querySelectorAll('button, input, select, textarea, [role="slider"], .lvlbar, .pixelknopf, canvas.seiten-bild')) {
    if (blase.contains(el)) continue;
    const q = el.getBoundingClientRect();
    if (!(q.width > 0 && q.height > 0) || getComputedStyle(el).visibility === 'hidden') continue;
    liste.push({ x0: q.left - r.left - 1.5 * cq, y0: q.top - r.top - 1.5 * cq, x1: q.right - r.left + 1.5 * cq, y1: q.bottom - r.top + 1.5 * cq });
  }
  return liste;
}

function ortFrei(ort, bw, bh, hindernisse) {
  const { cq } = schirm(), p = blaseOrt(ort, bw, bh);
  const zipfel = 3.6 * cq;
  const q = { x0: p.x - bw / 2, x1: p.x + bw / 2, y0: ort === 'unten' ? p.y - zipfel : p.y, y1: ort === 'unten' ? p.y + bh : p.y + bh + zipfel };
  return !hindernisse.some(h => q.x0 < h.x1 && q.x1 > h.x0 && q.y0 < h.y1 && q.y1 > h.y0);
}

function darfSprechen(hinweisArt) {
  if (S.still && !hinweisArt) return false;
  if (S.wachsenT || S.wuerfelWarte) return false;
  return !(jetzt() - S.evolveT < 600);
}

// Says a text in the bubble; hints of the instrument show even while the creature is muted.
function sprich(txt, hinweisArt = false) {
  if (!txt || !darfSprechen(hinweisArt)) return false;
  const blase = $('blase'), inhalt = $('blase-text');
  text(inhalt, txt);
  blase.hidden = false;
  blase.style.visibility = 'hidden';
  blase.classList.remove('auf');
  // measured at its final size, away from any edge, and kept at that size while it types
  Object.assign(blase.style, { left: '0px', top: '0px', width: '', height: '' });
  const q = blase.getBoundingClientRect();
  const bw = Math.ceil(q.width), bh = Math.ceil(q.height);
  let folge;
  if (BLASE_ORT.fest) folge = [BLASE_ORT.fest];
  else if (istEi()) folge = ['seite', ...gemischt(BLASE_ORT_ANDERE('seite'))];
  else folge = [...gemischt(BLASE_ORT_ANDERE(SP.ort)), SP.ort];
  const hindernisse = bedienRechtecke();
  const ort = folge.find(o => ortFrei(o, bw, bh, hindernisse));
  if (!ort) { blase.hidden = true; blase.style.visibility = ''; text(inhalt, ''); return false; }
  SP.ort = ort;
  SP.unter = S.K > 0.05;
  SP.txt = String(txt);
  SP.n = 0;
  SP.t0 = jetzt();
  SP.ende = 0;
  SP.an = true;
  text(inhalt, '');
  blase.style.width = bw + 'px';
  blase.style.height = bh + 'px';
  blase.dataset.ort = ort;
  blase.style.visibility = '';
  void blase.offsetWidth;
  blase.classList.add('auf');
  blasePlatz();
  return true;
}
const BLASE_ORT_ANDERE = ohne => BLASE_ORTE.filter(o => o !== ohne);

function blaseZu() {
  const warAn = SP.an;
  SP.an = false;
  $('blase').hidden = true;
  $('blase').classList.remove('auf');
  if (!mundBeschaeftigt()) S.mund = 0;
  if (warAn || SP.txt) SP.ruhe = jetzt() + BLASE_RUHE;
  SP.txt = '';
}

// A hint of a page part: the bubble closes, the quiet time ends, the text is said.
function sagen(txt, hinweisArt = false) {
  blaseZu();
  SP.ruhe = 0;
  return sprich(txt, hinweisArt);
}

function blasePlatz() {
  const blase = $('blase');
  const bw = blase.offsetWidth, bh = blase.offsetHeight, { cq } = schirm();
  const p = blaseOrt(SP.ort, bw, bh);
  blase.style.left = (p.x - bw / 2) + 'px';
  blase.style.top = p.y + 'px';
  const m = mundPunkt();
  let zx = SP.ort === 'seite' ? 3 * cq : SP.ort === 'links' ? bw - 3 * cq - 3.2 * cq : m.x - (p.x - bw / 2);
  zx = Math.min(Math.max(zx, 2 * cq), bw - 6.2 * cq);
  blase.style.setProperty('--zipfel', zx + 'px');
}

function mundBeschaeftigt(t = jetzt()) {
  if (S.futter || S.kau !== null) return true;
  if (t - S.zieht < 250) return true;
  return singtJetzt(t) && !(SP.an && SP.unter);
}

function blaseTick(t) {
  if (!SP.an) return;
  if (S.ansicht !== 'wesen' || dialogOffen()) { blaseZu(); return; }
  // a frame's time may lie just before the moment the text was started
  const n = clamp(Math.floor((t - SP.t0) / ZEICHEN_MS), 0, SP.txt.length);
  if (n !== SP.n) { SP.n = n; text($('blase-text'), SP.txt.slice(0, n)); }
  if (n < SP.txt.length) {
    if (!mundBeschaeftigt(t)) {
      const c = SP.txt[n].toUpperCase();
      if ('AEIOU'.includes(c)) S.mund = 1;
      else if (' .!?,\n'.includes(c)) S.mund = 0;
      else { S.mundZug = 1 - S.mundZug; S.mund = S.mundZug ? 0.55 : 0.25; }
    }
  } else {
    if (!SP.ende) { SP.ende = t; if (!mundBeschaeftigt(t)) S.mund = 0; }
    if (t - SP.ende >= (SP.unter ? BLASE_STEHT_SINGEND : BLASE_STEHT)) { blaseZu(); return; }
  }
  blasePlatz();
}

// The bridge's hint: spoken as soon as the creature may speak, while the key still holds it.
function hinweisTick() {
  const h = SP.hinweisOffen;
  if (h === null) return;
  if (WERTE.hinweis !== h) { SP.hinweisOffen = null; return; }
  if (!darfSprechen(true)) return;
  SP.hinweisOffen = null;
  sagen(h, true);
}

function frechTick(t) {
  if (SP.frechBis === null) { SP.frechBis = t + 40000 + Math.random() * 50000; return; }
  if (t < SP.frechBis) return;
  if (S.still || istEi() || SP.an || S.ansicht !== 'wesen' || dialogOffen() || S.schlaeft || t < SP.ruhe) return;
  const art = singtJetzt(t) ? 'singt' : 'ruhe';
  const zeile = frechZeile(art);
  if (sprich(zeile)) SP.frechBis = t + 40000 + Math.random() * 50000;
}

// Never the same line twice in a row from one list.
function frechZeile(art) {
  const liste = FRECH[art];
  let z;
  do z = zufallAus(liste); while (liste.length > 1 && z === SP.zuletzt[art]);
  SP.zuletzt[art] = z;
  return z;
}

// ---- activity, idling, sleep

function aktiv() {
  const t = jetzt();
  S.lastAct = t;
  if (S.schlaeft) aufwachen(false);
}

function aufwachen(stumm) {
  S.schlaeft = false;
  S.gaehnt = false;
  S.hop = 1;
  if (stumm) return;
  clearTimeout(S.weckT);
  S.weckT = setTimeout(() => { if (!SP.an) sprich('HUH?!'); }, 200);
}

function ruheTick(t) {
  if (singtJetzt(t) || S.wachsenT || t - S.evolveT < 1500) {
    if (S.schlaeft) aufwachen(true);
    S.lastAct = t;
  }
  if (S.ansicht !== 'wesen' || istEi()) S.lastAct = Math.max(S.lastAct, t - 4999);
  const ruhe = t - S.lastAct;
  if (ruhe > 9000 && !S.schlaeft) S.blickZiel = { x: 0.9 * Math.sin(t / 1400), y: 0.3 * Math.sin(t / 2300) };
  if (ruhe > 15000 && !S.gaehnt) { S.gaehnt = true; if (!SP.an) sprich('*YAAAWN*'); }
  if (ruhe > 23000) {
    if (!S.schlaeft) { S.schlaeft = true; blaseZu(); S.mund = 0; S.zT = t; }
    if (t - S.zT >= 1100) { S.zT = t; schlafZ(); }
  }
}

function schlafZ() {
  const m = wesenMitte();
  S.parts.push({ x: m.x + m.r * 0.8, y: m.y - m.r * 0.6, vx: 0.25 + Math.random() * 0.2, vy: -0.45, g: 0, wob: 0.3,
    gr: 7 + Math.random() * 3, leben: 85, typ: 'z', farbe: [40, 48, 64], ph: Math.random() * 6.28 });
}

// ---- gaze

function blickAuf(cx, cy) {
  const { r, mw } = schirm(), b = wesenBox();
  const x = (b.x0 + b.x1) / 2 * r.width + r.left;
  const y = (0.65 * b.y0 + 0.35 * b.y1) * r.height + r.top;
  const k = 0.35 * mw;
  S.blickZiel = { x: clamp((cx - x) / k, -1, 1), y: clamp((cy - y) / k, -1, 1) };
}

// ---- singing, notes, sparks, particles

function klangReaktion() {
  const t = jetzt();
  if (!singtJetzt(t)) { noten(2); S.notenT = t + 320; }
  S.singtBis = Math.max(S.singtBis, t + 250);
}

function noten(n) {
  const m = mundPunkt(), r = wesenMitte().r;
  for (let i = 0; i < n; i++) {
    const s = Math.random() < 0.5 ? -1 : 1;
    S.parts.push({ x: m.x + s * 0.15 * r, y: m.y, vx: s * (0.7 + Math.random() * 0.5), vy: -(0.55 + Math.random() * 0.35), g: -0.004,
      wob: 0.05, gr: 8 + Math.random() * 3, leben: 130 + Math.random() * 30, typ: 'note', farbe: zufallAus(NOTEN_FARBEN), ph: Math.random() * 6.28 });
  }
}

function funken(n = 8, farbe = [255, 238, 150], typ = 'stern') {
  const m = wesenMitte();
  for (let i = 0; i < n; i++) {
    const a = Math.random() * 2 * Math.PI, v = 1.5 + Math.random() * 2.6;
    S.parts.push({ x: m.x + Math.cos(a) * 0.8 * m.r, y: m.y + Math.sin(a) * 0.8 * m.r, vx: Math.cos(a) * v, vy: Math.sin(a) * v - 1.5,
      g: 0.08, wob: 0, gr: 3 + Math.random() * 3, leben: 34 + Math.random() * 16, typ, farbe });
  }
}

function teileTick(f) {
  if (!f) return;
  const liste = S.parts;
  for (const p of liste) {
    p.x += p.vx * f + (p.wob ? Math.sin((p.ph || 0) + p.leben * 0.12) * p.wob * 4 * f : 0);
    p.y += p.vy * f;
    p.vy += (p.g ?? 0.25) * f;
    p.leben -= f;
  }
  S.parts = liste.filter(p => p.leben > 0);
}

function singTick(t, f) {
  const ta = istObjekt(WERTE.tasten) ? WERTE.tasten : {};
  S.etwasGeladen = ta.klingt !== false;
  if (S.etwasGeladen && (alsZahl(ta.n) || 0) > 0) S.singtBis = Math.max(S.singtBis, t + 150);
  const singend = singtJetzt(t);
  if (singend) S.K += (1 - S.K) * glatt(0.5, f);
  else { S.K += (0 - S.K) * glatt(0.16, f); if (S.K < 0.003) S.K = 0; }
  if (singend && !(SP.an && SP.unter) && t >= S.notenT) { noten(1); S.notenT = t + 320; }
}

// Mouth: food first, then greed while a file hovers, singing, speech; else it closes.
function mundTick(t, f) {
  if (S.futter) { S.mund = 1; return; }
  if (S.kau !== null) {
    const k = (t - S.kau) / 650;
    S.mund = k < 1 ? Math.abs(Math.sin(3 * Math.PI * k)) : 0;
    return;
  }
  if (t - S.zieht < 250) { if (!istEi()) S.mund += (S.gierig - S.mund) * glatt(0.3, f); return; }
  if (singtJetzt(t) && !(SP.an && SP.unter)) { S.mund = Math.min(1, 1.6 * S.K); return; }
  if (SP.an && SP.n < SP.txt.length) return;
  S.mund *= Math.pow(0.86, f);
  if (S.mund < 0.002) S.mund = 0;
}

// ---- the egg

function eiFrage(t) {
  if (t - S.eiFrageT < 4500) return;
  S.eiFrageT = t;
  if (!istEi() || S.schluepfLv !== null || SP.an || S.ansicht !== 'wesen' || dialogOffen() || t < SP.ruhe) return;
  sprich(EI_FRAGE);
}

function schalen() {
  const { mw, mh } = schirm();
  for (let i = 0; i < 16; i++) {
    const s = Math.random() < 0.5 ? -1 : 1;
    S.parts.push({ x: mw / 2, y: 0.6 * mh, vx: s * (2 + Math.random() * 3), vy: -(3 + Math.random() * 3), g: 0.25, wob: 0,
      gr: 5 + Math.random() * 6, leben: 34 + Math.random() * 16, typ: 'scherbe', farbe: i < 10 ? [244, 241, 230] : [22, 32, 42] });
  }
}

// Food reached the egg: it cracks, then opens.
function eiFuettern() {
  if (S.knack !== null || S.schluepfLv !== null) return;
  const t = jetzt();
  S.knack = t;
  S.eiRissT = t;
  setTimeout(() => { S.knack = null; S.eiRissT = null; schluepfen(); }, 900);
}

function schluepfen() {
  if (!istEi()) return;
  state.level = 1;
  melde('schluepfen', {});
  if (S.ansicht === 'wesen') { S.hop = 1; schalen(); update(); blaseZu(); }
  else update();
}

// Applied to every incoming state first: the editor's egg opening waits for its animation.
function schluepfFilter(z) {
  if (!istObjekt(z)) return z;
  const lv = alsZahl(z.level);
  if (S.schluepfLv === null) {
    if (z.schluepfen === true && lv !== null && lv > 0 && state.level === 0) {
      S.schluepfLv = Math.round(lv);
      const rest = Object.assign({}, z);
      delete rest.level; delete rest.voll; delete rest.schluepfen;
      setTimeout(eiSchluepft, 0);
      return rest;
    }
    return z;
  }
  if (!('level' in z)) return z;
  if (istVoll(z) || lv === null || lv <= 0) { S.schluepfLv = null; return z; }
  S.schluepfLv = Math.round(lv);
  const rest = Object.assign({}, z);
  delete rest.level;
  return rest;
}

function eiSchluepft() {
  if (S.schluepfLv === null || S.ansicht !== 'wesen' || S.knack !== null) return;
  const t = jetzt();
  S.knack = t;
  S.eiRissT = t;
  setTimeout(() => {
    S.knack = null;
    S.eiRissT = null;
    const lv = S.schluepfLv;
    if (lv === null) return;
    S.schluepfLv = null;
    schalen();
    S.hop = 1;
    zustand({ level: lv });
    update();
  }, 900);
}

// ---- food

function futter(von) {
  if (S.futter) return;
  aktiv();
  const { mw, mh } = schirm();
  const start = von && istZahl(von.x) && istZahl(von.y) ? von : { x: 0.12 * mw, y: 0.92 * mh };
  S.futter = { t0: jetzt(), von: start };
  S.futterXY = { x: start.x, y: start.y };
}

function futterTick(t) {
  const fu = S.futter;
  if (fu) {
    const k = clamp((t - fu.t0) / 420), s = sanft(k), ziel = mundPunkt(), { mh } = schirm();
    S.futterXY = { x: fu.von.x + (ziel.x - fu.von.x) * s, y: fu.von.y + (ziel.y - fu.von.y) * s - Math.sin(Math.PI * k) * 0.08 * mh };
    if (k >= 1) {
      S.futter = null;
      S.futterXY = null;
      if (istEi()) eiFuettern();
      else { S.kau = t; S.schluck = t + 700; S.futterEnde = t + 1080; }
    }
  }
  if (S.kau !== null && t - S.kau >= 650) S.kau = null;
  if (S.futterEnde && t >= S.futterEnde) { S.futterEnde = 0; S.huepf = 1; blaseZu(); }
}

function futterMerken() { S.futterWartet = true; }

// ---- dragging over the screen and dropping onto the creature

function ziehenUeber(cx, cy) {
  aktiv();
  blickAuf(cx, cy);
  const t = jetzt();
  if (alleSlotsVoll() && !istEi()) {
    if (S.nein === null || t - S.nein >= 900) {
      S.nein = t;
      if (!S.vollGesagt) { S.vollGesagt = true; sagen(VOLL_SATZ); }
    }
    return;
  }
  S.zieht = t;
  const m = mundPunkt(), { r, mw } = schirm();
  const d = Math.hypot(cx - r.left - m.x, cy - r.top - m.y);
  S.gierig = 0.45 + 0.55 * clamp(1 - d / (0.55 * mw));
}

function ziehenEnde() { S.vollGesagt = false; S.zieht = -Infinity; S.blickZiel = { x: 0, y: 0 }; }

// Folders and files of a drop, as directory entries where the browser offers them.
function ablageTeile(dt) {
  const ordner = [], dateien = [];
  for (const it of Array.from((dt && dt.items) || [])) {
    if (it.kind && it.kind !== 'file') continue;
    const e = typeof it.webkitGetAsEntry === 'function' ? it.webkitGetAsEntry() : null;
    if (e && e.isDirectory) ordner.push(e);
    else if (e && e.isFile) dateien.push({ name: e.name, eintrag: e, datei: typeof it.getAsFile === 'function' ? it.getAsFile() : null });
    else { const f = typeof it.getAsFile === 'function' ? it.getAsFile() : null; if (f) dateien.push({ name: f.name, datei: f }); }
  }
  if (!ordner.length && !dateien.length) for (const f of Array.from((dt && dt.files) || [])) dateien.push({ name: f.name, datei: f });
  return { ordner, dateien };
}

function aufsWesen(dt, cx, cy) {
  const { ordner, dateien } = ablageTeile(dt);
  if (!dateien.length) { if (ordner.length) sagen(HOVER_TEXTE.ordnerLib, true); return; }
  fressenBei(cx, cy, dateien[0].name);
}

function fressenBei(cx, cy, name) {
  if (alleSlotsVoll() && !istEi()) { ziehenUeber(cx, cy); return; }
  melde('fuettern', { datei: name == null ? null : String(name) });
  const { r } = schirm();
  futter({ x: cx - r.left, y: cy - r.top });
}

// ---- the tap and the mute menu

function tippen(e) {
  if (!SP.bereit || S.ansicht !== 'wesen' || !imWesen(e.clientX, e.clientY)) return;
  blaseZu();
  SP.ruhe = 0;
  if (istEi()) sprich('TOCK TOCK!');
  else if (!S.still) sprich(zufallAus(FRECH.tipp));
}

function stummMenue(e) {
  if (S.ansicht !== 'wesen' || istEi() || !imWesen(e.clientX, e.clientY)) return;
  e.preventDefault();
  const m = $('stumm-menue'), { r } = schirm();
  text($('stumm-punkt'), S.still ? "I'M SORRY, YOU CAN TALK AGAIN" : 'SHUT THE FUCK UP');
  m.hidden = false;
  const x = Math.min(Math.max(2, e.clientX - r.left), r.width - m.offsetWidth - 2);
  const y = Math.min(Math.max(2, e.clientY - r.top), r.height - m.offsetHeight - 2);
  m.style.left = x + 'px';
  m.style.top = y + 'px';
}

// ---- per frame, and the build

function verhaltenTick(t, f) {
  ruheTick(t);
  singTick(t, f);
  futterTick(t);
  mundTick(t, f);
  teileTick(f);
  if (SP.bereit) { hinweisTick(); frechTick(t); eiFrage(t); }
  blaseTick(t);
}

function verhaltenBauen() {
  const main = $('main');
  const blase = element('div', 'ov blase');
  blase.id = 'blase';
  blase.hidden = true;
  blase.setAttribute('role', 'status');
  const inhalt = element('span', 'blase-text');
  inhalt.id = 'blase-text';
  blase.append(inhalt);
  const menue = element('div', 'ov stumm-menue');
  menue.id = 'stumm-menue';
  menue.hidden = true;
  const punkt = element('button', 'stumm-punkt');
  punkt.type = 'button';
  punkt.id = 'stumm-punkt';
  punkt.addEventListener('click', () => { S.still = !S.still; menue.hidden = true; blaseZu(); });
  menue.append(punkt);
  main.append(blase, menue);

  const erzwungen = new URLSearchParams(location.search).get('blase');
  if (BLASE_ORTE.includes(erzwungen)) BLASE_ORT.fest = erzwungen;

  for (const art of ['pointerdown', 'pointermove', 'wheel']) window.addEventListener(art, aktiv, { capture: true, passive: true });
  window.addEventListener('pointerdown', e => { if (!menue.hidden && !menue.contains(e.target)) menue.hidden = true; }, true);
  window.addEventListener('pointermove', e => {
    blickAuf(e.clientX, e.clientY);
    if (istEi() && S.ansicht === 'wesen' && !SP.an && jetzt() >= SP.ruhe && SP.bereit && imWesen(e.clientX, e.clientY)) sprich(EI_FRAGE);
  }, { passive: true });
  main.addEventListener('pointerleave', () => { S.blickZiel = { x: 0, y: 0 }; });
  main.addEventListener('contextmenu', stummMenue);

  const mitDateien = e => !!(e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files')) || !!(e.dataTransfer && e.dataTransfer.items && e.dataTransfer.items.length);
  main.addEventListener('dragover', e => { if (S.ansicht === 'wesen' && mitDateien(e)) { e.preventDefault(); ziehenUeber(e.clientX, e.clientY); } });
  main.addEventListener('dragleave', e => { if (!e.relatedTarget || !main.contains(e.relatedTarget)) ziehenEnde(); });
  main.addEventListener('drop', e => {
    if (S.ansicht !== 'wesen') return;
    e.preventDefault();
    aufsWesen(e.dataTransfer, e.clientX, e.clientY);
    ziehenEnde();
  });
  SP.bereit = true;
}

// ---- intake and hooks

const himmelVorher = SLOT.himmel;
SLOT.himmel = pegel => { himmelVorher(pegel); if (pegel > 0.12) klangReaktion(); };

const tastenVorher = AUFNAHME.tasten;
AUFNAHME.tasten = (v, z) => {
  tastenVorher(v, z);
  if (!istObjekt(v)) return;
  const n = alsZahl(v.anschlag);
  if (n !== null && S.pluginAnschlag !== null && n !== S.pluginAnschlag && v.klingt !== false) klangReaktion();
  if (n !== null) S.pluginAnschlag = n;
  S.pluginTasten = alsZahl(v.n) || 0;
};

const hinweisVorher = AUFNAHME.hinweis;
AUFNAHME.hinweis = (v, z) => {
  const alt = SP.hinweisZuletzt;
  hinweisVorher(v, z);
  SP.hinweisZuletzt = v;
  if (typeof v !== 'string' || v === '' || v === alt || v.startsWith('!')) return;
  SP.hinweisOffen = v;
  if (darfSprechen(true)) hinweisTick();
};

Object.assign(SLOT, {
  sprich: (txt, hinweisArt) => sprich(txt, hinweisArt), blaseZu, funken: (n, farbe) => funken(n, farbe), wecken: aktiv,
  ruhe: verhaltenTick, tippen, sterneWeg: () => { S.parts = S.parts.filter(p => p.typ !== 'stern'); },
  eiWartet: () => S.schluepfLv !== null, eiOeffnen: eiSchluepft, schluepfFilter,
  fuetternWartet: () => S.futterWartet, fuettern: () => { S.futterWartet = false; futter(); },
  futterMerken, sagen, hinweisSagen: txt => sagen(txt, true),
  erklaere: k => { const t = HOVER_TEXTE[k]; if (t && (!S.still || HINWEIS_SCHLUESSEL.has(k))) sagen(t, HINWEIS_SCHLUESSEL.has(k)); },
  ziehen: (x, y) => {
    if (x === null) { ziehenEnde(); return; }
    const { r } = schirm();
    if (S.ansicht === 'wesen') ziehenUeber(r.left + x * r.width, r.top + y * r.height);
  },
  fressen: (x, y) => { const { r } = schirm(); fressenBei(r.left + x * r.width, r.top + y * r.height, null); },
});
if (!SLOT.slotsVoll) SLOT.slotsVoll = () => false;
BAUEN.push(verhaltenBauen);

Object.assign(PRUEFEN, { SP, BLASE_ORT, HOVER_TEXTE, FRECH, sprich, blaseZu, sagen, klangReaktion, funken, noten, futter,
  futterMerken, schluepfFilter, eiSchluepft, aktiv, frechZeile });
