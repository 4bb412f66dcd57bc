// The Kobbel: deterministic random core, choice of kind and rarity, and the low-poly mesh with
// its face sticker. Nothing of it is stored as a picture; the same inputs always give the same creature.

// ---- random core (32-bit integer arithmetic with wrap-around)

function mul(seed) {
  let a = seed >>> 0;
  return function () {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function H(...xs) {
  let h = 2166136261;
  for (const x of xs) {
    h = (h ^ (Math.imul((x | 0) + 0x9E3779B9, 2654435761) >>> 0)) >>> 0;
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h;
}

function rnd(s, i) { return mul(H(s, i))() * 2 - 1; }

function vnoise(s, t) {
  const i = Math.floor(t), f = t - i, u = f * f * (3 - 2 * f);
  return rnd(s, i) * (1 - u) + rnd(s, i + 1) * u;
}

// Over UTF-16 code units, as the text is held.
function H_(text) {
  const s = String(text);
  let h = 2166136261;
  for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619) >>> 0;
  return h;
}

// ---- families, stages, kinds

const farbeAus = hex => [parseInt(hex.slice(1, 3), 16), parseInt(hex.slice(3, 5), 16), parseInt(hex.slice(5, 7), 16)];
const MODES = [
  ['GLITCH', 'glitch', '#4A5CD6', '#00F0D8', '#FF2D9B', 0.35, 0.6],
  ['MOVEMENT', 'tex', '#FFA51F', '#FFE3A3', '#B4421A', 0.65, 0.55],
  ['RANDOM', 'rand', '#8A3CF0', '#C38CFF', '#4B12A8', 1, 1],
  ['AMBIENT', 'amb', '#0FC4B8', '#7FF3E8', '#06807A', 0.45, 0.35],
  ['BODY', 'candy', '#E2553F', '#FFD2B0', '#7A2318', 0.25, 0.4],
  ['WEIRD', 'weird', '#9BE01F', '#FF9A1F', '#8A1FC8', 0.8, 0.8],
].map(([name, id, body, belly, accent, stark, tempo]) =>
  Object.freeze({ name, id, body: farbeAus(body), belly: farbeAus(belly), accent: farbeAus(accent), stark, tempo }));

// STAGE, STAGE_LVL, STAGE_BILD and stageOf are the level bar's (63-stufen.js).
const ART_NAMEN = ['CLASSIC', 'SNAIL', 'MUSHROOM', 'CACTUS', 'CRAB', 'GHOST'];
const ART_TYP = [null, 'schnecke', 'pilz', 'kaktus', 'krabbe', 'geist'];

// ---- seeds and choice

function hSaat() { return state.hseed != null && state.hseed >= 1 ? state.hseed : state.seed; }

function zufallsSaat() {
  try {
    const a = new Uint32Array(1);
    crypto.getRandomValues(a);
    return 1 + (a[0] % 99999);
  } catch (e) {
    return 1 + (Math.floor(Math.random() * 4294967296) % 99999);
  }
}

// The editor keeps the seed with the sound and sends it back; the message leaves in the next turn,
// since refreshes usually run inside a muted state intake.
function neueKobbelSaat() {
  const saat = zufallsSaat();
  state.hseed = saat;
  setTimeout(() => melde('kobbelSaat', { saat }), 0);
  return saat;
}

const FAM_FOLGE = [4, 0, 1, 3, 5, 2];
function famVon(mode, saat) { return FAM_FOLGE[Math.floor(mul(H(saat, 515))() * 6) % 6]; }
function lookMi() { return famVon(state.mode, hSaat()); }
function kapselSaat(zeile) {
  const k = Array.isArray(zeile) ? alsZahl(zeile[5]) : null;
  return k ? k : (Array.isArray(zeile) ? alsZahl(zeile[3]) ?? 0 : 0);
}

function kobbelWahl(seed) {
  const z = k => mul(H(seed, k))();
  return { art: Math.floor(z(4242) * 6) % 6, variante: Math.floor(z(4243) * 8) % 8, selten: z(9001) < 1 / 200 };
}

const KANON = new Map();
function kanonSaat(seed) {
  const w = kobbelWahl(seed);
  const schluessel = w.art + '|' + w.selten;
  if (KANON.has(schluessel)) return KANON.get(schluessel);
  let gefunden = seed;
  for (let s = 1; s <= 399999; s++) {
    const c = kobbelWahl(s);
    if (c.art === w.art && c.selten === w.selten && (w.selten || c.variante === 0)) { gefunden = s; break; }
  }
  KANON.set(schluessel, gefunden);
  return gefunden;
}

// ---- small vector and colour helpers

const plus = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const minus = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const mal = (a, k) => [a[0] * k, a[1] * k, a[2] * k];
const punkt = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const kreuz = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
function norm(a) { const l = Math.hypot(a[0], a[1], a[2]) || 1; return [a[0] / l, a[1] / l, a[2] / l]; }
const fMal = (c, k) => [c[0] * k, c[1] * k, c[2] * k];
const fMisch = (a, b, t) => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];

function zuHsl([r, g, b]) {
  r /= 255; g /= 255; b /= 255;
  const hi = Math.max(r, g, b), lo = Math.min(r, g, b), l = (hi + lo) / 2;
  if (hi === lo) return [0, 0, l];
  const d = hi - lo, s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
  const h = hi === r ? (g - b) / d + (g < b ? 6 : 0) : hi === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h / 6, s, l];
}
function ausHsl([h, s, l]) {
  if (s === 0) return [l * 255, l * 255, l * 255];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  const k = t => { t = (t + 1) % 1; return t < 1 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2 / 3 ? p + (q - p) * (2 / 3 - t) * 6 : p; };
  return [k(h + 1 / 3) * 255, k(h) * 255, k(h - 1 / 3) * 255];
}

// ---- meshes

const IKO = (() => {
  const t = (1 + Math.sqrt(5)) / 2;
  const p = [[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t], [0, 1, t], [0, -1, -t], [0, 1, -t],
    [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]].map(norm);
  const f = [[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11], [1, 5, 9], [5, 11, 4], [11, 10, 2], [10, 7, 6],
    [7, 1, 8], [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8], [3, 8, 9], [4, 9, 5], [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]];
  return { p, f };
})();

function teile(netz) {
  const p = netz.p.slice(), f = [], mitte = new Map();
  const m = (a, b) => {
    const k = a < b ? a + '_' + b : b + '_' + a;
    if (!mitte.has(k)) { mitte.set(k, p.length); p.push(norm(mal(plus(p[a], p[b]), 0.5))); }
    return mitte.get(k);
  };
  for (const [a, b, c] of netz.f) { const ab = m(a, b), bc = m(b, c), ca = m(c, a); f.push([a, ab, ca], [b, bc, ab], [c, ca, bc], [ab, bc, ca]); }
  return { p, f };
}
const KUGEL320 = teile(teile(IKO));

const EI_NETZ = (() => {
  const p = [], f = [], seg = 18, ringe = 13;
  for (let j = 0; j <= ringe; j++) {
    const th = Math.PI * j / ringe;
    for (let i = 0; i < seg; i++) { const ph = 2 * Math.PI * i / seg; p.push([Math.sin(th) * Math.cos(ph), Math.cos(th), Math.sin(th) * Math.sin(ph)]); }
  }
  for (let j = 0; j < ringe; j++) for (let i = 0; i < seg; i++) {
    const a = j * seg + i, b = j * seg + (i + 1) % seg, c = a + seg, d = b + seg;
    if (j > 0) f.push([a, b, c]);
    if (j < ringe - 1) f.push([b, d, c]);
  }
  return { p, f };
})();
// Eleven spot directions, the same on every egg.
const EI_FLECKEN = Array.from({ length: 11 }, (_, i) => { const r = mul(H(11, i)); return norm([r() * 2 - 1, r() * 2 - 1, r() * 2 - 1]); });

// ---- the face sticker

const TINTE = [22, 32, 42], WEISS = [244, 248, 250], ZUNGE = [178, 58, 72], WANGE = [250, 140, 165];

function ellipse(cx, cy, rx, ry, n, dreh = 0) {
  const c = Math.cos(dreh), s = Math.sin(dreh), pts = [];
  for (let i = 0; i < n; i++) {
    const a = 2 * Math.PI * i / n, x = Math.cos(a) * rx, y = Math.sin(a) * ry;
    pts.push([cx + x * c - y * s, cy + x * s + y * c]);
  }
  return pts;
}
function balken(cx, cy, w, h, dreh) {
  const c = Math.cos(dreh), s = Math.sin(dreh);
  return [[-w / 2, -h / 2], [w / 2, -h / 2], [w / 2, h / 2], [-w / 2, h / 2]].map(([x, y]) => [cx + x * c - y * s, cy + x * s + y * c]);
}

// Face state: {mund 0..1, gx, gy -1..1, zu, traurig}. Parts in drawing order of their kinds.
function gesichtTeile(face, z = {}) {
  const mund = z.mund || 0, gx = z.gx || 0, gy = z.gy || 0, zu = !!z.zu, traurig = !!z.traurig;
  const teile = [];
  face.cheeks.forEach((w, i) => teile.push({ art: 'wange', i, polys: [{ pts: ellipse(w.x, w.y, w.w, w.h, 10), farbe: WANGE, rolle: 'wange' }] }));
  face.eyes.forEach((e, i) => {
    const polys = [];
    const n = e.sq ? 4 : 12, dreh = e.sq ? Math.PI / 4 : 0;
    if (zu) polys.push({ pts: ellipse(e.x, e.y, e.r * 0.88, 0.15 * e.r * 1.05 * e.lid, n, dreh), farbe: TINTE, rolle: 'pupille' });
    else {
      const p = 0.82 * e.r;
      const px = e.x + gx * 0.3 * 0.88 * e.r, py = e.y + gy * 0.24 * e.r * e.lid;
      const hoch = p * (e.sq ? 1 : 1.22) * e.lid * (traurig ? 0.72 : 1);
      polys.push({ pts: ellipse(px, py, p * (e.sq ? 1.05 : 0.88), hoch, n, dreh), farbe: TINTE, rolle: 'pupille' });
      polys.push({ pts: ellipse(px - 0.3 * p, py + 0.45 * p, 0.27 * p, 0.27 * p, 8), farbe: WEISS, rolle: 'licht', rMin: 1 });
      polys.push({ pts: ellipse(px + 0.28 * p, py - 0.42 * p, 0.12 * p, 0.12 * p, 8), farbe: WEISS, rolle: 'licht', rMin: 0.6 });
    }
    teile.push({ art: 'auge', i, polys });
  });
  face.brows.forEach((b, i) => teile.push({ art: 'braue', i, polys: [{ pts: balken(b.x, b.y, b.w, b.h, b.rot), farbe: b.farbe, rolle: 'braue' }] }));
  if (face.mouth) {
    const m = face.mouth, s = m.s, polys = [];
    if (mund < 0.15) {
      const cy = traurig ? m.y - 0.62 * s : m.y + 0.3 * s, k = traurig ? -1 : 1;
      for (let i = 0; i < 8; i++) {
        const a0 = Math.PI * (1.15 + 0.7 * i / 8), a1 = Math.PI * (1.15 + 0.7 * (i + 1) / 8);
        const pt = (r, a) => [m.x + Math.cos(a) * r, cy + k * Math.sin(a) * r];
        polys.push({ pts: [pt(0.5 * s, a0), pt(0.7 * s, a0), pt(0.7 * s, a1), pt(0.5 * s, a1)], farbe: TINTE, rolle: 'mund' });
      }
    } else {
      const R = s * (0.4 + 0.75 * mund);
      polys.push({ pts: ellipse(m.x, m.y, 0.88 * R, R, 12), farbe: TINTE, rolle: 'mund' });
      polys.push({ pts: ellipse(m.x, m.y - 0.42 * R, 0.52 * R, 0.36 * R, 10), farbe: ZUNGE, rolle: 'zunge' });
    }
    teile.push({ art: 'mund', i: 0, polys });
  }
  return teile;
}

function huelle(pts) {
  const p = pts.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  if (p.length < 3) return p;
  const x = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const unten = [], oben = [];
  for (const q of p) { while (unten.length >= 2 && x(unten[unten.length - 2], unten[unten.length - 1], q) <= 0) unten.pop(); unten.push(q); }
  for (let i = p.length - 1; i >= 0; i--) { const q = p[i]; while (oben.length >= 2 && x(oben[oben.length - 2], oben[oben.length - 1], q) <= 0) oben.pop(); oben.push(q); }
  return unten.slice(0, -1).concat(oben.slice(0, -1));
}

const PLATZ_ZUSTAENDE = [{ mund: 0 }, { mund: 1 }, { zu: true }, { gx: -1, gy: -1 }, { gx: 1, gy: -1 }, { gx: -1, gy: 1 }, { gx: 1, gy: 1 }];
// The room each part needs over every face it can make.
function gesichtPlatz(face) {
  const sammel = new Map();
  for (const z of PLATZ_ZUSTAENDE) for (const t of gesichtTeile(face, z)) {
    const k = t.art + t.i;
    if (!sammel.has(k)) sammel.set(k, { art: t.art, i: t.i, pts: [] });
    for (const p of t.polys) sammel.get(k).pts.push(...p.pts);
  }
  return [...sammel.values()].map(t => ({ art: t.art, i: t.i, h: huelle(t.pts) }));
}

function abstand(a, b) {
  let best = -Infinity;
  for (const h of [a, b]) for (let i = 0; i < h.length; i++) {
    const p = h[i], q = h[(i + 1) % h.length], nx = q[1] - p[1], ny = p[0] - q[0], l = Math.hypot(nx, ny);
    if (l < 1e-12) continue;
    let a0 = Infinity, a1 = -Infinity, b0 = Infinity, b1 = -Infinity;
    for (const r of a) { const d = (r[0] * nx + r[1] * ny) / l; if (d < a0) a0 = d; if (d > a1) a1 = d; }
    for (const r of b) { const d = (r[0] * nx + r[1] * ny) / l; if (d < b0) b0 = d; if (d > b1) b1 = d; }
    best = Math.max(best, b0 - a1, a0 - b1);
  }
  return best;
}

const TEIL_RANG = { auge: 0, wange: 1, braue: 2, mund: 3 };
function gesichtFehler(face) {
  const platz = gesichtPlatz(face).sort((a, b) => TEIL_RANG[a.art] - TEIL_RANG[b.art] || a.i - b.i);
  const g = 0.18 * face.es, fehler = [];
  for (let i = 0; i < platz.length; i++) for (let j = i + 1; j < platz.length; j++) {
    const a = platz[i], b = platz[j];
    const paar = a.art + '-' + b.art;
    const noetig = paar === 'auge-braue' ? 1.8 * g : paar === 'auge-wange' ? 1.5 * g : g;
    if (abstand(a.h, b.h) < noetig) fehler.push([a, b]);
  }
  return fehler;
}

function gesichtLoesen(face) {
  const f = face;
  const seitlich = f.eyes.filter(e => e.side !== 0);
  const oberkante = Math.max(...seitlich.map(e => e.y + e.r));
  const unterkante = Math.min(...seitlich.map(e => e.y - e.r));
  const grenze = {
    mund: f.mouth ? f.mouth.y - 1.4 * f.es : 0,
    wange: unterkante - 1.1 * f.es, wangeX: f.ex + 0.35,
    mitte: oberkante + 0.35, braue: oberkante + 2.0 * f.es,
  };
  const start = { wange: f.cheeks.length ? f.cheeks[0].w : 0, braue: f.brows.length ? f.brows[0].w : 0 };
  for (const e of f.eyes) e.r0 = e.r;
  const paarweise = (liste, fn) => liste.forEach(fn);
  const weg = () => {
    if (f.cheeks.length && f.cheeks[0].w < 0.45 * start.wange) f.cheeks = [];
    if (f.brows.length && f.brows[0].w < 0.45 * start.braue) f.brows = [];
  };
  const braueHoch = () => {
    if (f.brows.length && f.brows[0].y + 0.01 <= grenze.braue) paarweise(f.brows, b => { b.y += 0.01; });
    else paarweise(f.brows, b => { b.w *= 0.92; b.h *= 0.92; });
  };
  for (let n = 0; n < 600; n++) {
    const fehler = gesichtFehler(f);
    if (!fehler.length) { f.ok = true; break; }
    const [a, b] = fehler[0];
    const A = a.art === 'auge' ? f.eyes[a.i] : null;
    const paar = a.art + '-' + b.art;
    if (paar === 'auge-auge') {
      const mitte = [f.eyes[a.i], f.eyes[b.i]].find(e => e.side === 0);
      if (mitte) { if (mitte.y + 0.01 <= grenze.mitte) mitte.y += 0.01; else mitte.r *= 0.95; }
      else for (const e of f.eyes) if (e.side !== 0) e.r *= 0.96;
    } else if (paar === 'auge-mund') {
      if (f.mouth.y - 0.01 >= grenze.mund) f.mouth.y -= 0.01; else f.mouth.s *= 0.95;
    } else if (paar === 'auge-wange') {
      if (f.cheeks[0].y - 0.01 >= grenze.wange) paarweise(f.cheeks, w => { w.y -= 0.01; });
      else if (Math.abs(f.cheeks[0].x) + 0.01 <= grenze.wangeX) paarweise(f.cheeks, w => { w.x += Math.sign(w.x) * 0.01; });
      else paarweise(f.cheeks, w => { w.w *= 0.92; w.h *= 0.92; });
    } else if (paar === 'wange-mund') {
      if (Math.abs(f.cheeks[0].x) + 0.01 <= grenze.wangeX) paarweise(f.cheeks, w => { w.x += Math.sign(w.x) * 0.01; });
      else paarweise(f.cheeks, w => { w.w *= 0.92; w.h *= 0.92; });
    } else if (paar === 'auge-braue') {
      if (A.side === 0 && A.y + 0.01 <= grenze.mitte + 0.3) A.y += 0.01;
      else if (A.side === 0 && A.r * 0.96 >= 0.6 * A.r0) A.r *= 0.96;
      else braueHoch();
    } else if (paar === 'braue-braue') {
      paarweise(f.brows, w => { w.x += Math.sign(w.x) * 0.008; w.w *= 0.97; w.h *= 0.97; });
    } else if (paar === 'wange-wange') {
      paarweise(f.cheeks, w => { w.x += Math.sign(w.x) * 0.01; });
    } else {
      paarweise(f.cheeks, w => { w.w *= 0.92; w.h *= 0.92; });
      paarweise(f.brows, w => { w.w *= 0.95; w.h *= 0.95; });
    }
    weg();
  }
  for (const e of f.eyes) delete e.r0;
  return f;
}

const GESICHT_CACHE = new Map();
function gesichtFuer(schluessel, roh) {
  if (GESICHT_CACHE.has(schluessel)) return structuredClone(GESICHT_CACHE.get(schluessel));
  if (GESICHT_CACHE.size > 400) GESICHT_CACHE.clear();
  roh.ok = false;
  const f = gesichtLoesen(roh);
  GESICHT_CACHE.set(schluessel, structuredClone(f));
  return f;
}

// ---- building

const SZ_BILD = [0.66, 0.5, 0.64, 0.74, 0.82, 0.8];
const FUSS = [0, 0.16, 0.21, 0.22, 0.24, 0.24];
const TEILMASS = [0, 0.85, 0.92, 1, 1.05, 1];
const GRUNDFORMEN = [[1, 1, 0], [0.84, 1.24, 0.05], [1, 1.05, 0.24], [1.24, 0.84, -0.06], [1.1, 1, -0.22], [0.94, 1.16, 0.4], [1.15, 1.1, 0.12]];

function build(mi, level, seed, v = 0) {
  mi = clamp(Math.round(alsZahl(mi) ?? 0), 0, 5);
  const lv = istZahl(level) && level > 0 ? level : 0;
  seed = kanonSaat(Math.round(alsZahl(seed) ?? 0));
  const wahl = kobbelWahl(seed);
  const art = wahl.art, typ = ART_TYP[art];
  const MUSTER = (wahl.variante & 4) !== 0;
  const KOPF = typ === 'pilz' || typ === 'kaktus' ? -1 : wahl.variante & 3;
  const stU = stageOf(lv), st = STAGE_BILD[stU];
  const fam = MODES[mi];
  const selten = wahl.selten && stU > 0;

  let body = fam.body.slice(), belly = fam.belly.slice(), accent = fam.accent.slice();
  if (selten) {
    const b = zuHsl(body), bl = zuHsl(belly);
    body = ausHsl([(b[0] + 0.5) % 1, Math.min(1, b[1] * 1.3 + 0.35), clamp(b[2], 0.42, 0.62)]);
    belly = ausHsl([(bl[0] + 0.5) % 1, Math.min(1, bl[1] * 1.3 + 0.35), 0.8]);
    accent = [255, 206, 64];
  }
  const grau = (k) => c => c.map(x => k * x + 168 * (1 - k));
  if (st === 5) { body = grau(0.58)(body); belly = grau(0.58)(belly); accent = grau(0.58)(accent); }
  else if (stU === 5) { body = grau(0.8)(body); belly = grau(0.8)(belly); accent = grau(0.8)(accent); }
  if (st === 1) { body = body.map(x => 0.68 * x + 255 * 0.32); belly = belly.map(x => 0.68 * x + 255 * 0.32); }

  const q = k => vnoise(H(k <= 3 ? seed : seed + v * 7919, mi, k), lv * fam.tempo);
  const p = k => q(k) * (v > 0 && k > 3 ? Math.max(fam.stark, 0.45) : fam.stark);
  const symm = mi !== 2 && mi !== 5;

  let sx = (1 + 0.14 * p(1)) * (st === 1 ? 1.1 : 1);
  let sy = st === 0 ? 1.28 : [1, 0.88, 1.0, 1.08, 1.12, 1.0][st] * (1 + 0.16 * p(2));
  let sz = 0.92 + 0.1 * p(3);
  let pear = st === 0 ? 0.2 : 0.13 + 0.12 * p(4) + (st === 5 ? 0.1 : 0) - (st === 1 ? 0.06 : 0);
  if (st >= 2) {
    const g = GRUNDFORMEN[Math.floor((rnd(H(seed, mi, st * 17 + 3), 1) * 0.5 + 0.5) * 7)];
    sx *= 1 + (g[0] - 1) * 0.45; sy *= 1 + (g[1] - 1) * 0.45; pear += g[2] * 0.45;
  }
  if (st > 0) {
    pear += wahl.variante % 2 ? 0.05 : -0.03;
    if (mi === 4) { sx *= 1.08; sz *= 1.06; pear += 0.05; }
  }
  const bumps = [];
  if (st > 0 && !typ) {
    const n = mi === 4 || mi === 3 ? 3 : mi === 0 ? 2 : mi === 1 ? 6 : mi === 5 ? 5 : 4 + st + Math.floor(Math.abs(q(5)) * 4);
    for (let i = 0; i < n; i++) {
      const d = norm([q(10 + 3 * i), 0.8 * q(11 + 3 * i) + 0.15, q(12 + 3 * i)]);
      const a40 = Math.abs(q(40 + i)), a60 = Math.abs(q(60 + i));
      const [a, pw] = mi === 5 ? [0.1 + 0.22 * a40, 2 + 2 * a60] : mi === 1 ? [0.06 + 0.13 * a40, 2 + 2.5 * a60]
        : mi === 2 ? [0.16 + 0.48 * a40, 6 + 24 * a60] : [0.04 + 0.05 * a40, 2];
      bumps.push({ d, a, p: pw });
    }
  }
  if (st > 0 && typ) {
    pear = 0.12 + (wahl.variante % 2 ? 0.05 : -0.03);
    const form = { kaktus: [0.72, 1.32, -0.05], krabbe: [1.38, 0.72, -0.12], pilz: [0.74, 1.0, -0.16], geist: [0.95, 1.12, -0.1], schnecke: [0.95, 0.85, 0] }[typ];
    sx = form[0] * (1 + 0.06 * p(1)); sy = form[1] * (1 + 0.06 * p(2)); pear += form[2];
  }

  const verform = u => {
    const w = symm ? [Math.abs(u[0]), u[1], u[2]] : u;
    let r = 1;
    for (const b of bumps) { const d = punkt(w, b.d); if (d > 0) r += b.a * Math.pow(d, b.p); }
    let x = u[0] * r, y = u[1] * r, z = u[2] * r;
    if (st > 0 && mi === 0) {
      const m = Math.max(Math.abs(x), Math.abs(y), Math.abs(z)) || 1;
      x += (x / m * 0.86 - x) * 0.62; y += (y / m * 0.86 - y) * 0.62; z += (z / m * 0.86 - z) * 0.62;
    }
    if (st > 0 && mi === 3 && y < 0) y *= 0.7;
    const pr = 1 - pear * y;
    x *= sx * pr; z *= sz * pr; y *= sy;
    const sohle = -0.82 * sy;
    if (y < sohle) y = sohle + (y - sohle) * 0.25;
    return [x, y, z];
  };

  const tris = [];
  const netz = st === 0 ? EI_NETZ : KUGEL320;
  const P = netz.p.map(verform);
  const N = P.map(() => [0, 0, 0]);
  for (const [a, b, c] of netz.f) {
    const n = kreuz(minus(P[b], P[a]), minus(P[c], P[a]));
    for (const i of [a, b, c]) { N[i][0] += n[0]; N[i][1] += n[1]; N[i][2] += n[2]; }
  }
  for (let i = 0; i < N.length; i++) { N[i] = norm(N[i]); if (punkt(N[i], P[i]) < 0) N[i] = mal(N[i], -1); }
  const surf = dir => {
    const d = norm(dir);
    let best = 0, bd = -Infinity;
    for (let i = 0; i < netz.p.length; i++) { const k = punkt(netz.p[i], d); if (k > bd) { bd = k; best = i; } }
    return { p: P[best].slice(), n: N[best].slice() };
  };

  netz.f.forEach(([a, b, c], fi) => {
    const cdir = norm(plus(plus(netz.p[a], netz.p[b]), netz.p[c]));
    let farbe;
    if (st === 0) {
      const fleck = EI_FLECKEN.some(d => punkt(d, cdir) > 0.93);
      tris.push({ p: [P[a], P[b], P[c]], c: fleck ? [124, 200, 104] : [247, 245, 236], koerper: true, plain: true });
      return;
    }
    const pilz = typ === 'pilz';
    farbe = pilz ? fMisch([244, 238, 224], belly, 0.12) : body;
    if (cdir[2] < -0.42 && cdir[1] > -0.8 && cdir[1] < 0.28 && Math.abs(cdir[0]) < 0.62) farbe = pilz ? fMal(farbe, 1.03) : belly;
    if (!pilz && (mi === 2 || mi === 5)) {
      for (let i = 0; i < 3; i++) {
        const d = norm([q(80 + 3 * i), q(81 + 3 * i), q(82 + 3 * i)]);
        if (punkt(d, cdir) > 0.86 + 0.06 * Math.abs(q(90 + i))) farbe = accent;
      }
    }
    if (MUSTER && !pilz && !(cdir[2] < -0.25 && Math.abs(cdir[0]) < 0.75 && cdir[1] < 0.75)) {
      if ((art + wahl.variante) % 2) { if (Math.sin(9 * cdir[1] + 2 * cdir[0]) > 0.4) farbe = fMal(body, 0.62); }
      else for (let i = 0; i < 6; i++) {
        const d = norm([q(140 + 3 * i), q(141 + 3 * i), q(142 + 3 * i)]);
        if (punkt(d, cdir) > 0.88) farbe = fMal(body, 0.55);
      }
    }
    const zit = mi === 2 || mi === 5 ? 0.05 : 0.012;
    farbe = fMal(farbe, 1 + zit * rnd(H(seed, fi, mi), 1));
    tris.push({ p: [P[a], P[b], P[c]], c: farbe, n: [N[a], N[b], N[c]], koerper: true });
  });

  // parts: icosahedron balls and cones
  const kugel = (m, r, farbe, extra) => {
    for (const [a, b, c] of IKO.f) {
      const pt = i => [m[0] + IKO.p[i][0] * r[0], m[1] + IKO.p[i][1] * r[1], m[2] + IKO.p[i][2] * r[2]];
      const nn = i => norm([IKO.p[i][0] / r[0], IKO.p[i][1] / r[1], IKO.p[i][2] / r[2]]);
      tris.push(Object.assign({ p: [pt(a), pt(b), pt(c)], c: farbe.slice(), n: [nn(a), nn(b), nn(c)] }, extra));
    }
  };
  const kegel = (fuss, achse, r, n, farbe, extra) => {
    const ax = norm(achse), hilf = Math.abs(ax[1]) < 0.9 ? [0, 1, 0] : [1, 0, 0];
    const u = norm(kreuz(ax, hilf)), w = kreuz(ax, u), spitze = plus(fuss, achse);
    const ring = Array.from({ length: n }, (_, i) => { const a = 2 * Math.PI * i / n; return plus(fuss, plus(mal(u, Math.cos(a) * r), mal(w, Math.sin(a) * r))); });
    for (let i = 0; i < n; i++) {
      const a = ring[i], b = ring[(i + 1) % n];
      tris.push(Object.assign({ p: [a, spitze, b], c: farbe.slice() }, extra));
      tris.push(Object.assign({ p: [fuss, a, b], c: farbe.slice() }, extra));
    }
  };
  const k = TEILMASS[st];
  const fussGr = FUSS[st] * (1 + 0.25 * p(20));
  const unten = -0.82 * sy;
  if (st >= 1) {
    if (typ !== 'geist' && typ !== 'pilz' && !(mi === 3 && !typ))
      for (const s of [-1, 1]) kugel([s * 0.42 * sx, unten - fussGr * 0.3, -0.1], [fussGr * 1.2, fussGr * 0.62, fussGr * 1.4], fMal(body, 0.86));
    if (st >= 2 && !typ && mi !== 3 && mi !== 5)
      for (const s of [-1, 1]) kugel(plus(surf([s, -0.1, -0.1]).p, [s * 0.05, 0, 0]), [0.12, 0.21, 0.12], fMal(body, 0.93));
    const oben = surf([0, 1, 0]).p;
    if (KOPF === 1 && typ !== 'schnecke') for (const s of [-1, 1]) kegel(surf([s * 0.45, 1, -0.1]).p, [s * 0.1, 0.28, 0], 0.07, 6, [245, 236, 214]);
    if (KOPF === 2) for (const s of [-1, 1]) {
      const e = surf([s * 0.55, 1, 0]).p;
      kugel(plus(e, [s * 0.08, 0.2, 0]), [0.08, 0.26, 0.04], fMal(body, 0.85));
      kugel(plus(e, [s * 0.08, 0.2, -0.03]), [0.045, 0.18, 0.02], belly);
    }
    if (KOPF === 3 || typ === 'schnecke') for (const s of [-1, 1]) {
      const f = surf([s * 0.3, 1, -0.2]).p;
      kegel(f, [s * 0.12, 0.34, -0.04], 0.025, 4, fMal(body, 0.8));
      kugel(plus(f, [s * 0.12, 0.36, -0.04]), [0.05, 0.05, 0.05], accent);
    }
    if (!typ && (KOPF === 0 || mi === 3 || mi === 5)) {
      if (mi === 0) {
        kegel(surf([-0.5, 1, 0]).p, [-0.12, 0.22, 0], 0.1, 4, belly);
        kegel(surf([0.5, 1, 0]).p, [0.12, 0.22, 0], 0.1, 4, accent);
        if (st >= 2) { kegel(oben, [0, 0.32, 0], 0.02, 4, fMal(body, 0.7)); kugel(plus(oben, [0, 0.34, 0]), [0.05, 0.05, 0.05], accent); }
      } else if (mi === 4) for (const s of [-1, 1]) {
        const e = surf([s * 0.6, 0.9, 0]).p;
        kugel(e, [0.14, 0.14, 0.06], accent); kugel(plus(e, [0, 0, -0.03]), [0.09, 0.09, 0.04], belly);
      } else if (mi === 3) for (let i = 0; i < 7; i++) {
        const a = Math.PI * (0.15 + 0.7 * i / 6), f = surf([Math.cos(a) * 1.0, -0.3, Math.sin(a) * 0.9 + 0.1]).p;
        kegel(f, [0, -0.34 - 0.06 * (i % 2), 0.02], 0.03, 4, fMal(belly, 0.95));
      } else if (mi === 5) {
        const n = st >= 3 ? 5 : 3;
        for (let i = 0; i < n; i++) {
          let f = surf([Math.cos(2 * Math.PI * i / n) * 0.8, 0.7, Math.sin(2 * Math.PI * i / n) * 0.8 + 0.2]).p;
          let ax = norm([Math.cos(2 * Math.PI * i / n), 0.8, Math.sin(2 * Math.PI * i / n)]);
          for (let g = 0; g < 3; g++) { const a = mal(ax, 0.14); kegel(f, a, 0.05 - 0.012 * g, 5, g % 2 ? accent : body); f = plus(f, a); ax = norm(plus(ax, [0, -0.3, 0])); }
        }
        kegel(oben, [0, 0.26, 0], 0.06, 5, accent);
      } else if (mi === 1) {
        for (const s of [-1, 1]) { const f = surf([s * 0.3, 1, -0.1]).p; kegel(f, [s * 0.14, 0.3, 0], 0.025, 4, body); kugel(plus(f, [s * 0.14, 0.32, 0]), [0.05, 0.05, 0.05], belly); }
        if (st >= 2) for (let i = 0; i < 3; i++) kegel(surf([0, 1, 0.2 + 0.3 * i]).p, [0, 0.16, 0.04], 0.05, 4, accent);
      } else if (mi === 2) {
        const n = 2 + Math.floor(Math.abs(q(35)) * (3 + st));
        for (let i = 0; i < n; i++) {
          const d = norm([q(200 + 2 * i) * 0.8, 1, q(201 + 2 * i) * 0.6 + 0.2]);
          kegel(surf(d).p, mal(d, 0.22), 0.05, 4, i % 2 ? fMal(body, 0.7) : accent);
        }
      }
    }
    if (st >= 3 && (!typ || typ === 'geist') && mi !== 3) {
      const hinten = surf([0, -0.2, 1]).p, stil = (art + wahl.variante) % 3;
      if (stil === 1) kugel(plus(hinten, [0, 0, 0.1]), [0.13, 0.13, 0.13], belly);
      else if (stil === 2) for (let i = 0; i < 3; i++) kegel(surf([0, 0.5 - 0.4 * i, 1]).p, [0, 0.06, 0.18], 0.05, 4, accent);
      else if (mi === 4) kugel(plus(hinten, [0, 0, 0.08]), [0.1, 0.1, 0.1], accent);
      else if (mi === 1) { kegel(hinten, [0, 0.05, 0.3], 0.06, 5, body); kugel(plus(hinten, [0, 0.05, 0.32]), [0.06, 0.06, 0.06], belly); }
      else if (mi === 2 || mi === 5) for (const s of [-1, 1]) kegel(hinten, [s * 0.12, 0.1, 0.26], 0.05, 4, accent);
      else kegel(hinten, [0, 0.05, 0.3], 0.06, 4, accent);
    }
    if (typ === 'schnecke') {
      const ring = [fMisch(accent, body, 0.3), fMal(fMisch(accent, body, 0.3), 0.68)];
      for (let i = 0; i < 5; i++) kugel([0.45 * k + 0.16 * i * k, 0.1 + 0.12 * Math.sin(i), 0.35], [0.42 - 0.07 * i, 0.42 - 0.07 * i, 0.3 - 0.04 * i].map(x => x * k), ring[i % 2]);
    }
    if (typ === 'pilz') {
      const kap = fMisch(accent, body, 0.15), oben2 = [0, sy * 0.85, 0];
      kugel(plus(oben2, [0, 0.2 * k, 0]), [1.42 * k * 0.7, 0.92 * k * 0.6, 1.42 * k * 0.7], kap);
      kugel(plus(oben2, [0, 0.02, 0]), [1.42 * k * 0.62, 0.06, 1.42 * k * 0.62], [236, 226, 206]);
      for (let i = 0; i < 8; i++) {
        const a = Math.PI * (0.9 + 1.2 * i / 7);
        kugel(plus(oben2, [Math.cos(a) * 0.6 * k, 0.5 * k, Math.sin(a) * 0.6 * k]), [0.09, 0.05, 0.09], [250, 250, 246]);
      }
      kugel([0, 0.1, 0], [0.78 * sx, 0.05, 0.78 * sz], fMal(belly, 0.95));
      kugel([0, unten + 0.05, 0], [0.9 * sx, 0.12, 0.9 * sz], [236, 228, 210]);
    }
    if (typ === 'kaktus') {
      for (const s of [-1, 1]) { const f = surf([s, 0, 0]).p; kegel(f, [s * 0.22, 0.05, 0], 0.09 * k, 5, body); kegel(plus(f, [s * 0.22, 0, 0]), [0, 0.3 * k, 0], 0.08 * k, 5, body); }
      for (let i = 0; i < 22; i++) {
        const r = mul(H(seed, 300 + i)), d = norm([r() * 2 - 1, r() * 1.6 - 0.6, r() * 1.2]);
        const s = surf(d);
        kegel(s.p, mal(s.n, 0.07), 0.012, 3, [250, 246, 226]);
      }
      const spitze = surf([0, 1, 0]).p;
      for (let i = 0; i < 5; i++) { const a = 2 * Math.PI * i / 5; kugel(plus(spitze, [Math.cos(a) * 0.09, 0.04, Math.sin(a) * 0.09]), [0.07, 0.03, 0.07], accent); }
      kugel(plus(spitze, [0, 0.07, 0]), [0.05, 0.05, 0.05], [255, 240, 200]);
    }
    if (typ === 'krabbe') for (const s of [-1, 1]) {
      const f = surf([s, 0.1, -0.3]).p;
      kugel(plus(f, [s * 0.12, 0.05, -0.05]), [0.09, 0.09, 0.09], fMal(body, 0.9));
      const kl = plus(f, [s * 0.3, 0.18, -0.1]);
      kugel(kl, [0.17, 0.13, 0.12].map(x => x * k), accent);
      kegel(plus(kl, [s * 0.08, 0.06, 0]), [s * 0.16, 0.1, 0], 0.04, 4, accent);
      kegel(plus(kl, [s * 0.08, -0.04, 0]), [s * 0.16, -0.04, 0], 0.04, 4, accent);
      for (let i = 0; i < 3; i++) kegel(surf([s, -0.6, -0.3 + 0.35 * i]).p, [s * 0.25, -0.25, 0], 0.03, 4, fMal(body, 0.85));
    }
    if (typ === 'geist') {
      for (let i = 0; i < 8; i++) { const a = 2 * Math.PI * i / 8; kugel([Math.cos(a) * 0.7 * sx, unten + 0.02, Math.sin(a) * 0.7 * sz], [0.18, 0.12, 0.18], body); }
      for (const s of [-1, 1]) kugel(plus(surf([s, -0.2, -0.3]).p, [s * 0.04, 0, 0]), [0.08, 0.1, 0.07], belly);
      kegel(surf([0, 1, 0.1]).p, [0, 0.2, 0.16], 0.1, 5, body);
    }
  }

  // eyes and mouth (from the baby on)
  const eyes = [];
  let mouth = null, es = 0, ex = 0, eyeY = 0;
  const AF = (wahl.variante + art) % 3;
  if (st >= 1) {
    eyeY = st === 1 ? 0 : 0.02 + 0.04 * p(50);
    ex = (st === 1 ? 0.37 : 0.38 + 0.03 * p(51)) + (AF === 2 ? 0.04 : 0);
    es = (st === 1 ? 0.3 : [0, 0.3, 0.27, 0.25, 0.24, 0.2][st] * (1 + 0.1 * p(52))) * [1, 1.13, 0.86][AF];
    const lid = st === 5 ? 0.5 : 1;
    for (const s of [-1, 1]) {
      const o = surf([s * ex, eyeY, -0.92]);
      const groesse = !symm && st > 1 ? es * (1 + 0.38 * q(53 + s)) : es;
      eyes.push({ p: o.p, n: o.n, size: groesse, side: s, lid });
    }
    if (mi === 5 || (wahl.variante === 7 && st >= 2 && typ !== 'pilz')) {
      const o = surf([0, eyeY + 0.2, -0.92]);
      eyes.push({ p: o.p, n: o.n, size: 0.95 * es, side: 0, lid });
    }
    const m = surf([0, eyeY - 0.85 * es - 0.03, -0.97]);
    mouth = { p: m.p, n: m.n, size: Math.min(es, 0.24) };
  }

  let face = null;
  if (st >= 1) {
    const roh = {
      eyes: eyes.map(e => ({ x: e.p[0], y: e.p[1], r: e.size, lid: e.lid, side: e.side, sq: mi === 0 })),
      mouth: { x: mouth.p[0], y: mouth.p[1], s: mouth.size },
      cheeks: [], brows: [], es, ex,
    };
    if (st <= 4) for (const s of [-1, 1]) { const w = surf([s * (ex + 0.12), eyeY - 0.95 * es, -0.84]).p; roh.cheeks.push({ x: w[0], y: w[1], w: 0.09, h: 0.045 }); }
    if (st === 4 || st === 5) for (const e of roh.eyes.filter(e => e.side !== 0)) {
      const rot = st === 5 ? 0.38 * -e.side : symm ? -0.12 * -e.side : 0.45 * q(56 + e.side);
      roh.brows.push({ x: e.x, y: e.y + e.r * 1.35, w: st === 5 ? 0.17 : 0.14, h: st === 5 ? 0.05 : 0.035, rot, farbe: st === 5 ? [244, 244, 240] : accent.slice() });
    }
    let zmin = Infinity;
    for (const e of eyes) zmin = Math.min(zmin, e.p[2]);
    zmin = Math.min(zmin, mouth.p[2]);
    face = gesichtFuer(mi + '|' + lv + '|' + seed + '|' + v, roh);
    face.z = zmin - 0.015;
  }

  if (st === 5) {
    const stock = fMisch([150, 104, 66], fMal(accent, 0.6), 0.35);
    const xs = (typ === 'krabbe' || typ === 'kaktus' ? 1.4 : 1.05) * sx * (typ === 'schnecke' ? -1 : 1);
    kegel([xs, unten - fussGr * 0.5, -0.2], [0, 1.1, 0], 0.035, 4, stock, { bk: true });
    kugel([xs - Math.sign(xs) * 0.06, unten - fussGr * 0.5 + 1.12, -0.2], [0.09, 0.04, 0.04], stock, { bk: true });
    for (const dx of [-0.08, 0, 0.08]) kegel(plus(mouth.p, [dx, -0.04, -0.02]), [dx * 0.6, -0.26, -0.04], 0.06, 5, [244, 244, 240]);
  }

  return {
    tris, eyes, mouth, face, SZ: SZ_BILD[st], M: { name: fam.name, id: fam.id, body, belly, accent, stark: fam.stark, tempo: fam.tempo },
    st, stU, selten, art, variante: wahl.variante, floor: -0.82 * sy - 0.02 - fussGr * 0.62, sx,
    hover: st > 0 && (mi === 3 || typ === 'geist') ? 0.22 : 0,
  };
}

// ---- the main screen's creature and its report

const KOBBEL = { wesen: null };

// Refresh step 4: the creature of the main screen.
function kobbelBauen() {
  // before the first state there is no creature yet; the first state builds it
  if (!S.plugDa) { S.gebaut = null; KOBBEL.wesen = null; return null; }
  KOBBEL.wesen = build(lookMi(), state.level, hSaat(), 0);
  return KOBBEL.wesen;
}

// Refresh step 5: the report, once per change of family, seed or stage; never before the first
// state, whose creature the editor has not sent yet.
function kobbelMelden() {
  const w = KOBBEL.wesen;
  if (!S.plugDa || !w) return;
  const mi = lookMi(), saat = hSaat(), stufe = stageOf(state.level);
  const bericht = mi + '|' + saat + '|' + stufe;
  if (S.kobbelGemeldet === bericht) return;
  S.kobbelGemeldet = bericht;
  const wahl = kobbelWahl(saat);
  const daten = { seed: state.seed, kobbelSaat: saat, modus: mi, familie: MODES[mi].name, art: wahl.art,
    artName: ART_NAMEN[wahl.art], variante: 1, selten: w.selten, stufe };
  setTimeout(() => melde('kobbel', daten), 0);
}

Object.assign(SLOT, {
  neueKobbelSaat, baueWesen: kobbelBauen, kobbelMelden,
  kobbel: () => {
    const w = KOBBEL.wesen;
    return w ? { art: ART_NAMEN[w.art], selten: w.selten } : { art: '', selten: false };
  },
});
