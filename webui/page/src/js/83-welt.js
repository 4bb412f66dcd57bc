// The forest and the retro renderer: a small software rasterizer at low resolution, vertices
// snapped to whole pixels, affine textures, per-vertex fog, ordered dither and a colour table.

const RETRO = { on: true, px: 2, step: 6 };
const LCD = { grid: 0.08, zeile: 0.07, rand: 0.15, glanz: 0.045, kante: 0.14 };
const LICHT = norm([0.62, 0.6, 0.22]);
const FUELL = norm([-0.35, 0.35, -1]);
const WARM = [1.07, 1.0, 0.84], KUEHL = [0.84, 0.92, 1.1];
const GROUND = -0.78, TILT = -0.2;
const MENU_ZIEL = 0.23;   // where the creature's centre goes beside the preset dialog (share of the width past the middle)
const WELT_FARBEN = {
  himmel: farbeAus('#93BEDC'), nebel: farbeAus('#DDE9EF'), boden: [farbeAus('#8BB79A'), farbeAus('#80AD90')],
  baum: [farbeAus('#3F7568'), farbeAus('#356A5D'), farbeAus('#4C8474')], stamm: farbeAus('#5E5148'),
  berg: farbeAus('#BBD0DC'), sonne: farbeAus('#FFF6DA'), blumen: [farbeAus('#EAF2FF'), farbeAus('#BFD8F5'), farbeAus('#FFFFFF')],
};
const NEBEL_DICHTE = 0.09;
const TEX_MASS = { grass: 1.1, needles: 2.2, leaves: 1.6, bark: 4, rock: 0.5, plain: 1 };

// What the renderer counted, for inspection and the tests.
const WELT = { bilder: 0, risse: 0, hintergruende: 0, letzteBox: null, schleife: false, hintergrundPixel: 0 };

// The creature sings until its time runs out (creature behaviour sets it); pose times are page times.
const singt = (P, T) => (P.singtBis || 0) > T;

function retroPitch(breite) {
  const w = breite == null ? $('main').getBoundingClientRect().width : breite;
  return w <= 412 ? RETRO.px : w / 206;
}

function camFor(W, H) { return { cx: W / 2, cy: 0.6 * H, f: 0.92 * Math.min(W, H), d: 4.2 }; }
const ct = Math.cos(TILT), stt = Math.sin(TILT);
function kippe(p) { return [p[0], p[1] * ct - p[2] * stt, p[1] * stt + p[2] * ct]; }

// ---- textures

const TEX = new Map();
function tex(kind) {
  if (TEX.has(kind)) return TEX.get(kind);
  const t = new Float32Array(32 * 32).fill(1);
  const hk = H_(kind), r = mul(hk);
  const vn = (x, y, s) => {
    const zelle = 32 / s, fx = x / zelle, fy = y / zelle, X = Math.floor(fx), Y = Math.floor(fy), u = fx - X, v = fy - Y;
    const w = (a, b) => rnd(H(hk, ((a % s) + s) % s), ((b % s) + s) % s);
    return (w(X, Y) * (1 - u) + w(X + 1, Y) * u) * (1 - v) + (w(X, Y + 1) * (1 - u) + w(X + 1, Y + 1) * u) * v;
  };
  for (let y = 0; y < 32; y++) for (let x = 0; x < 32; x++) {
    let f = 1;
    if (kind === 'grass') f = 0.975 + 0.045 * r() + 0.04 * vn(x, y, 4);
    else if (kind === 'needles') f = (y % 6 < 2 ? 0.88 : 1.02) + 0.04 * r() - ((x + 2 * y) % 9 === 0 ? 0.05 : 0);
    else if (kind === 'leaves') f = 0.96 + 0.04 * r() + 0.08 * vn(x, y, 8);
    else if (kind === 'bark') f = (x % 4 === 0 ? 0.85 : 1) + 0.06 * vn(x, 0.25 * y, 4) + 0.03 * r();
    else if (kind === 'rock') f = 0.97 + 0.07 * vn(x, y, 4) + 0.04 * vn(x, y, 8) + 0.02 * r();
    t[y * 32 + x] = f;
  }
  if (kind === 'grass') for (let i = 0; i < 28; i++) {
    const x = Math.floor(r() * 32), y = Math.floor(r() * 32);
    const setze = (a, b, f) => { t[(((b % 32) + 32) % 32) * 32 + (((a % 32) + 32) % 32)] = f; };
    setze(x, y, 0.9); setze(x, y - 1, 0.93); setze(x + 1, y - 2, 1.06);
  }
  TEX.set(kind, t);
  return t;
}

// ---- rasterizer

// buf: {w, h, d: Float32Array(w*h*3), ord?: Int32Array, idx?: number, box?: [x0, y0, x1, y1],
// liste?: [] collects painted pixel indices and colours}
function rasterTri(buf, p, c, uv, tx, alpha) {
  const [a, b, d] = p;
  const flaeche = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
  if (!(Math.abs(flaeche) >= 1e-6)) return;
  let x0 = Math.floor(Math.min(a[0], b[0], d[0])), x1 = Math.ceil(Math.max(a[0], b[0], d[0]));
  let y0 = Math.floor(Math.min(a[1], b[1], d[1])), y1 = Math.ceil(Math.max(a[1], b[1], d[1]));
  if (x0 < 0) x0 = 0; if (y0 < 0) y0 = 0; if (x1 > buf.w - 1) x1 = buf.w - 1; if (y1 > buf.h - 1) y1 = buf.h - 1;
  if (x0 > x1 || y0 > y1) return;
  if (buf.box) { const bx = buf.box; if (x0 < bx[0]) bx[0] = x0; if (y0 < bx[1]) bx[1] = y0; if (x1 > bx[2]) bx[2] = x1; if (y1 > bx[3]) bx[3] = y1; }
  const inv = 1 / flaeche, W = buf.w, D = buf.d, ord = buf.ord, idx = buf.idx, liste = buf.liste, sammler = buf.sammler;
  const al = alpha == null ? 1 : alpha;
  // barycentric weights as linear functions of the pixel centre
  const w0x = (b[1] - d[1]) * inv, w0y = (d[0] - b[0]) * inv, w0c = (b[0] * d[1] - d[0] * b[1]) * inv;
  const w1x = (d[1] - a[1]) * inv, w1y = (a[0] - d[0]) * inv, w1c = (d[0] * a[1] - a[0] * d[1]) * inv;
  const ca = c[0], cb = c[1], cd = c[2];
  for (let y = y0; y <= y1; y++) {
    const py = y + 0.5;
    // span of the row from the three edge functions, with a one-pixel margin
    let lo = x0, hi = x1;
    for (let k = 0; k < 3; k++) {
      const kx = k === 0 ? w0x : k === 1 ? w1x : -w0x - w1x;
      const kc = k === 0 ? w0y * py + w0c : k === 1 ? w1y * py + w1c : 1 - (w0y + w1y) * py - w0c - w1c;
      if (Math.abs(kx) < 1e-12) { if (kc < -0.001) { lo = 1; hi = 0; } continue; }
      const g = (-0.001 - kc) / kx - 0.5;
      if (kx > 0) { const s = Math.floor(g) - 1; if (s > lo) lo = s; } else { const s = Math.ceil(g) + 1; if (s < hi) hi = s; }
    }
    if (lo < x0) lo = x0; if (hi > x1) hi = x1;
    for (let x = lo; x <= hi; x++) {
      const px = x + 0.5;
      const l0 = w0x * px + w0y * py + w0c, l1 = w1x * px + w1y * py + w1c, l2 = 1 - l0 - l1;
      if (l0 < -0.001 || l1 < -0.001 || l2 < -0.001) continue;
      const i = y * W + x;
      if (ord) { if (ord[i] > idx) continue; }
      let f = 1;
      if (tx && uv) {
        const u = l0 * uv[0][0] + l1 * uv[1][0] + l2 * uv[2][0], v = l0 * uv[0][1] + l1 * uv[1][1] + l2 * uv[2][1];
        f = tx[(Math.floor(32 * v) & 31) * 32 + (Math.floor(32 * u) & 31)];
      }
      const r = (l0 * ca[0] + l1 * cb[0] + l2 * cd[0]) * f, g = (l0 * ca[1] + l1 * cb[1] + l2 * cd[1]) * f, bl = (l0 * ca[2] + l1 * cb[2] + l2 * cd[2]) * f;
      const j = i * 3;
      if (al >= 1) { D[j] = r; D[j + 1] = g; D[j + 2] = bl; }
      else { D[j] += (r - D[j]) * al; D[j + 1] += (g - D[j + 1]) * al; D[j + 2] += (bl - D[j + 2]) * al; }
      if (liste) liste.push(i, r, g, bl);
      else if (sammler) sammler.nimm(i, r, g, bl);
    }
  }
}

function puffer(w, h) { return { w, h, d: new Float32Array(w * h * 3) }; }

// Painted pixels (index and colour) in one reused buffer that grows as needed.
class Sammler {
  constructor() { this.a = new Float32Array(4096); this.n = 0; }
  nimm(i, r, g, b) {
    if (this.n + 4 > this.a.length) { const neu = new Float32Array(this.a.length * 2); neu.set(this.a); this.a = neu; }
    const a = this.a, n = this.n;
    a[n] = i; a[n + 1] = r; a[n + 2] = g; a[n + 3] = b;
    this.n = n + 4;
  }
  kopie() { return this.a.slice(0, this.n); }
}
const SAMMLER = new Sammler();

// ---- the world (one for every state: seed 7)

function buildWorld() {
  const seed = 7, R = mul(H(seed, 116 * 97 + 13)), rr = (a, b) => a + (b - a) * R();
  const tris = [];
  const hill = (x, z) => {
    const weg = 0.6 * clamp((Math.abs(x) - 1.1) / 3) + clamp((z - 2.5) / 6);
    return GROUND + weg * (0.2 + 0.06 * Math.max(0, z)) * (0.6 + 0.6 * vnoise(H(seed, 11), 0.3 * x + 0.13 * z))
      + 0.06 * vnoise(H(seed, 12), 1.1 * x + 0.8 * z) * clamp(z / 2);
  };
  const dreieck = (a, b, c, farbe, kind, mehr) => tris.push(Object.assign({ p: [a, b, c], c: farbe, tex: kind }, mehr));
  // ground
  const ZS = [-1.8, -0.9, 0, 0.9, 1.8, 2.8, 4, 5.4, 7.1, 9.1, 11.5, 14.4, 17.8, 22, 27];
  const gitter = ZS.map((z, j) => {
    const zeile = [];
    for (let i = 0, x = -18; x <= 18 + 1e-9; i++, x += 1.2) {
      const jx = (i % 2 ? -0.2 : 0.25) * (j < 3 ? 0.4 : 1), jz = [-0.12, 0, 0.12][(i + j) % 3];
      const px = x + jx, pz = z + jz;
      zeile.push([px, hill(px, pz), pz]);
    }
    return zeile;
  });
  for (let j = 0; j + 1 < gitter.length; j++) for (let i = 0; i + 1 < gitter[j].length; i++) {
    const a = gitter[j][i], b = gitter[j][i + 1], c = gitter[j + 1][i], d = gitter[j + 1][i + 1];
    const f = WELT_FARBEN.boden[(i + j) % 2];
    dreieck(a, c, b, f, 'grass', { g: true });
    dreieck(b, c, d, f, 'grass', { g: true });
  }
  // mountains
  for (let x = -34; x < 34;) {
    const w = rr(3, 6.5), h = GROUND + rr(1.4, 4.6), spitze = h + rr(0.8, 2.2);
    const l = [x, GROUND, 30], r = [x + w, GROUND, 30], m = [x + w * 0.5, spitze, 30.3];
    const ml = [x + w * 0.2, h, 30.1], mr = [x + w * 0.8, h, 30.1];
    dreieck(l, ml, m, fMal(WELT_FARBEN.berg, 1), 'rock', { m: true });
    dreieck(l, m, r, fMal(WELT_FARBEN.berg, 0.93), 'rock', { m: true });
    dreieck(m, mr, r, fMal(WELT_FARBEN.berg, 0.97), 'rock', { m: true });
    x += w;
  }
  // closed shapes are wound outwards from their centre
  const kegelW = (fuss, hoch, r, n, dreh, farbe, kind, tb) => {
    const spitze = [fuss[0], fuss[1] + hoch, fuss[2]];
    for (let i = 0; i < n; i++) {
      const a0 = dreh + 2 * Math.PI * i / n, a1 = dreh + 2 * Math.PI * (i + 1) / n;
      const p0 = [fuss[0] + Math.cos(a0) * r, fuss[1], fuss[2] + Math.sin(a0) * r], p1 = [fuss[0] + Math.cos(a1) * r, fuss[1], fuss[2] + Math.sin(a1) * r];
      dreieck(p0, spitze, p1, farbe, kind, { tb });
    }
  };
  const prisma = (fuss, hoch, r, farbe, tb) => {
    for (let i = 0; i < 4; i++) {
      const a0 = Math.PI * i / 2 + 0.4, a1 = Math.PI * (i + 1) / 2 + 0.4;
      const p0 = [fuss[0] + Math.cos(a0) * r, fuss[1], fuss[2] + Math.sin(a0) * r], p1 = [fuss[0] + Math.cos(a1) * r, fuss[1], fuss[2] + Math.sin(a1) * r];
      const q0 = [p0[0], p0[1] + hoch, p0[2]], q1 = [p1[0], p1[1] + hoch, p1[2]];
      dreieck(p0, q0, p1, farbe, 'bark', { tb }); dreieck(p1, q0, q1, farbe, 'bark', { tb });
    }
  };
  const KINDS = ['tall', 'pine', 'tall'];
  const baum = (x, z, s, kind) => {
    const y = hill(x, z), tb = { x, y, z, k: 1 };
    const farbe = fMal(WELT_FARBEN.baum[Math.floor(R() * 3)], rr(0.92, 1.08));
    const dreh = R() * Math.PI * 2;
    prisma([x, y, z], 0.22 * s, 0.05 * s, WELT_FARBEN.stamm, tb);
    const hoch = kind === 'tall', stufen = hoch ? 4 : 3;
    let basis = y + 0.18 * s;
    for (let k = 0; k < stufen; k++) {
      const f = 1 - k / (stufen + 0.6), r = (hoch ? 0.32 : 0.46) * s * f, h = (hoch ? 0.62 : 0.55) * s * f;
      kegelW([x, basis, z], h, r, 6, dreh + 0.5 * k, fMal(farbe, 1 + 0.04 * k), 'needles', tb);
      basis += h * 0.45;
    }
  };
  let baeume = 0;
  for (let n = 0; n < 270 && baeume < 90; n++) {
    const z = 1.4 + Math.pow(R(), 0.8) * 18.5, x = rr(-1, 1) * (3.5 + 0.95 * z);
    if (Math.abs(x) < 1.5 + 0.22 * z && z < 6.5) continue;
    const s = rr(0.95, 1.6) * (1 + 0.03 * z);
    baum(x, z, s, KINDS[Math.floor(R() * 3)]);
    baeume++;
  }
  for (const [x, z, s] of [[-2.45, 0.9, 1.45], [2.6, 1.3, 1.6], [-3.3, 2.2, 1.8], [3.4, 2.6, 1.7], [2.25, 3.2, 1.25], [3.05, 4.4, 1.4], [1.85, 4.9, 1.1]]) baum(x, z, s, 'tall');
  // stones
  for (let n = 0; n < 26; n++) {
    const z = rr(-0.6, 6), x = rr(-1, 1) * (1.4 + 0.8 * z);
    if (Math.abs(x) < 0.9 && z < 1.2) continue;
    const k = rr(0.8, 1.6), r = [0.09 * k, 0.06 * k, 0.08 * k], y = hill(x, z);
    for (const [a, b, c] of IKO.f) {
      const pt = i => [x + IKO.p[i][0] * r[0], y + IKO.p[i][1] * r[1], z + IKO.p[i][2] * r[2]];
      dreieck(pt(a), pt(b), pt(c), fMal(WELT_FARBEN.boden[0], 0.82), 'rock');
    }
  }
  // flowers
  for (let n = 0; n < 70; n++) {
    const z = rr(-0.8, 7), x = rr(-1, 1) * (1.2 + 0.9 * z);
    if (Math.abs(x) < 0.75 && z < 0.9) continue;
    const farbe = WELT_FARBEN.blumen[Math.floor(R() * 3)], neig = rr(-0.02, 0.02), y = hill(x, z), tb = { x, y, z, k: 2.2 };
    const spitze = [x + neig, y + 0.07, z];
    for (let i = 0; i < 3; i++) {
      const a0 = 2 * Math.PI * i / 3, a1 = 2 * Math.PI * (i + 1) / 3;
      dreieck([x + Math.cos(a0) * 0.035, y, z + Math.sin(a0) * 0.035], spitze, [x + Math.cos(a1) * 0.035, y, z + Math.sin(a1) * 0.035], farbe, 'plain', { tb });
    }
  }
  // mist banks
  for (const z of [2.4, 4.2, 6.5, 9.5, 13, 17]) {
    const w = 5 + 1.1 * z;
    for (let x = -w, k = 0; x < w; k++) {
      const b = rr(0.6, 1.4), h = (0.28 + 0.05 * z) * rr(0.6, 1.3), y = hill(x + b / 2, z) - 0.05;
      dreieck([x, y, z], [x + b / 2, y + h, z], [x + b, y, z], WELT_FARBEN.nebel, 'plain', { flat: true, a: k % 2 ? 0.3 : 0.34 });
      x += b * 0.6;
    }
  }
  return tris;
}

let WELT_TRIS = null;
const WELT_CACHE = new Map();   // size -> prepared world, at most 4

function shade(c, lam) {
  const k = 0.5 + 0.66 * lam, m = 0.12 * (1 - lam);
  return [0, 1, 2].map(i => (c[i] * k * (KUEHL[i] * (1 - lam) + WARM[i] * lam)) * (1 - m) + TINTE[i] * m);
}

function retroWorld(LW, LH) {
  const schluessel = LW + 'x' + LH;
  if (WELT_CACHE.has(schluessel)) { const w = WELT_CACHE.get(schluessel); WELT_CACHE.delete(schluessel); WELT_CACHE.set(schluessel, w); return w; }
  if (!WELT_TRIS) WELT_TRIS = buildWorld();
  const cam = camFor(LW, LH);
  const himmel = new Float32Array(LW * LH * 3);
  for (let y = 0; y < LH; y++) {
    const t = clamp(y / (0.62 * LH)), c = fMisch(WELT_FARBEN.himmel, WELT_FARBEN.nebel, t);
    for (let x = 0; x < LW; x++) { const j = (y * LW + x) * 3; himmel[j] = c[0]; himmel[j + 1] = c[1]; himmel[j + 2] = c[2]; }
  }
  const liste = [];
  for (const t of WELT_TRIS) {
    let p = t.p.map(kippe);
    let n = norm(kreuz(minus(p[1], p[0]), minus(p[2], p[0])));
    const mitte = mal(plus(plus(p[0], p[1]), p[2]), 1 / 3);
    const zurKamera = minus(mitte, [0, 0, -cam.d]);
    let roh = t.p;
    if (punkt(n, zurKamera) > 0) {
      if (!(t.m || t.g || t.flat)) continue;
      p = [p[0], p[2], p[1]]; roh = [roh[0], roh[2], roh[1]]; n = mal(n, -1);
    }
    let farbe = t.flat ? t.c : shade(t.c, Math.max(0, punkt(n, LICHT)));
    const cs = roh.map(q => {
      const f = t.m ? 0.62 : 1 - Math.exp(-NEBEL_DICHTE * Math.max(0, q[2] + 1));
      return fMisch(farbe, WELT_FARBEN.nebel, f);
    });
    const proj = p.map(q => { const z = Math.max(0.2, q[2] + cam.d); return [Math.round(cam.cx + q[0] * cam.f / z), Math.round(cam.cy - q[1] * cam.f / z), z]; });
    let uv = null, tx = null;
    if (!t.flat && t.tex && t.tex !== 'plain') {
      const nr = norm(kreuz(minus(roh[1], roh[0]), minus(roh[2], roh[0]))), ax = nr.map(Math.abs);
      const [i, j] = ax[0] >= ax[1] && ax[0] >= ax[2] ? [1, 2] : ax[1] >= ax[2] ? [0, 2] : [0, 1];
      const s = TEX_MASS[t.tex];
      uv = roh.map(q => [q[i] * s, q[j] * s]);
      tx = tex(t.tex);
    }
    liste.push({ q: t, p, roh, proj, cs, uv, tx, a: t.a, gruppe: t.m ? 0 : t.g ? 1 : 2, tiefe: (p[0][2] + p[1][2] + p[2][2]) / 3, n });
  }
  liste.sort((a, b) => a.gruppe - b.gruppe || b.tiefe - a.tiefe);
  const welt = { LW, LH, cam, himmel, tris: liste, statik: {}, pixel: new Map() };
  WELT_CACHE.set(schluessel, welt);
  while (WELT_CACHE.size > 4) WELT_CACHE.delete(WELT_CACHE.keys().next().value);
  return welt;
}

function maskeTri(m, w, h, p, wert, liste = null) {
  const [a, b, c] = p;
  const fl = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  if (Math.abs(fl) < 1e-6) return;
  const x0 = Math.max(0, Math.floor(Math.min(a[0], b[0], c[0]))), x1 = Math.min(w - 1, Math.ceil(Math.max(a[0], b[0], c[0])));
  const y0 = Math.max(0, Math.floor(Math.min(a[1], b[1], c[1]))), y1 = Math.min(h - 1, Math.ceil(Math.max(a[1], b[1], c[1])));
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) {
    const px = x + 0.5, py = y + 0.5;
    const l0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) / fl, l1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) / fl;
    if (l0 < -0.001 || l1 < -0.001 || 1 - l0 - l1 < -0.001) continue;
    const i = y * w + x;
    if (liste) liste.push(i);
    else if (wert > m[i]) m[i] = wert;
  }
}

// Everything that does not move, rasterised once per prepared world and per air state.
function weltStatik(welt, wind) {
  const k = wind ? 'wind' : 'ruhig';
  if (welt.statik[k]) return welt.statik[k];
  const { LW, LH, cam } = welt, n = LW * LH;
  const A = { w: LW, h: LH, d: new Float32Array(n * 3), ord: new Int32Array(n).fill(-1), idx: 0 };
  const B = { w: LW, h: LH, d: new Float32Array(n * 3), ord: new Int32Array(n).fill(-1), idx: 0 };
  const ordA = new Int32Array(n).fill(-1), ordB = new Int32Array(n).fill(-1);
  const bewegt = [];
  welt.tris.forEach((t, i) => {
    const beweglich = (wind && t.q.tb) || t.a != null;
    if (beweglich) { bewegt.push(i); return; }
    const L = t.gruppe <= 1 ? A : B, o = t.gruppe <= 1 ? ordA : ordB;
    // paint without an ownership test, then mark the owner
    const merk = L.ord; L.ord = null; L.liste = [];
    rasterTri(L, t.proj, t.cs, t.uv, t.tx, 1);
    for (let j = 0; j < L.liste.length; j += 4) o[L.liste[j]] = i;
    L.liste = null; L.ord = merk;
  });
  // ground that stops short of the bottom edge is mirrored downwards
  for (let x = 0; x < LW; x++) {
    let letzte = -1;
    for (let y = LH - 1; y >= 0; y--) if (ordA[y * LW + x] >= 0) { letzte = y; break; }
    if (letzte < 0) continue;
    for (let y = letzte + 1; y < LH; y++) {
      const q = Math.max(0, 2 * letzte - y), i = y * LW + x, j = q * LW + x;
      A.d[i * 3] = A.d[j * 3]; A.d[i * 3 + 1] = A.d[j * 3 + 1]; A.d[i * 3 + 2] = A.d[j * 3 + 2]; ordA[i] = ordA[j];
    }
  }
  // in wind the trees sway, and so do their shadows: those are drawn per picture
  const maske = new Float32Array(n);
  if (!wind) for (const t of welt.tris) if (t.q.tb && t.q.tb.k === 1) baumSchatten(maske, welt, t.q, 0);
  const ord = new Int32Array(n);
  for (let i = 0; i < n; i++) ord[i] = Math.max(ordA[i], ordB[i]);
  const s = { A, B, ordA, ordB, ord, maske, bewegt };
  welt.statik[k] = s;
  return s;
}

function wiegen(tb, s, boe) {
  return Math.sin(1.6 * s + 0.6 * tb.x + 0.35 * tb.z) * 0.022 * tb.k * boe * (0.7 + 0.3 * Math.sin(0.45 * s - 0.18 * tb.x - 0.05 * tb.z));
}
function gewiegt(q, tb, w) { const h = Math.max(0, q[1] - tb.y); return [q[0] + w * h * h * 2.2, q[1], q[2] + w * h * 0.4]; }

// A tree triangle projected along the light down to its base height.
function baumSchatten(maske, welt, t, w) {
  const { LW, LH, cam } = welt, tb = t.tb;
  const staerke = Math.exp(-NEBEL_DICHTE * 0.8 * Math.max(0, tb.z + 1));
  const p = t.p.map(q0 => {
    const q = w ? gewiegt(q0, tb, w) : q0;
    const h = (q[1] - tb.y) / Math.max(0.2, LICHT[1]);
    const g = kippe([q[0] - LICHT[0] * h, tb.y, q[2] - LICHT[2] * h]);
    const z = Math.max(0.2, g[2] + cam.d);
    return [Math.round(cam.cx + g[0] * cam.f / z), Math.round(cam.cy - g[1] * cam.f / z)];
  });
  maskeTri(maske, LW, LH, p, staerke);
}

// The same shadow for a swaying tree triangle: its covered pixels are kept with its projected
// corners and counted again only when a corner moved to another pixel.
function baumSchattenGewiegt(maske, welt, i, t, w) {
  const { LW, LH, cam } = welt, tb = t.tb;
  const staerke = Math.exp(-NEBEL_DICHTE * 0.8 * Math.max(0, tb.z + 1));
  let alt = welt.schatten.get(i);
  if (!alt) { alt = { p: new Int32Array(6).fill(-2147483648), l: null }; welt.schatten.set(i, alt); }
  const P = alt.p;
  let gleich = alt.l !== null;
  for (let k = 0; k < 3; k++) {
    const q0 = t.p[k];
    const hb = Math.max(0, q0[1] - tb.y);
    const x = q0[0] + w * hb * hb * 2.2, y = q0[1], z0 = q0[2] + w * hb * 0.4;
    const h = (y - tb.y) / Math.max(0.2, LICHT[1]);
    const gx = x - LICHT[0] * h, gy0 = tb.y, gz0 = z0 - LICHT[2] * h;
    const gy = gy0 * ct - gz0 * stt, gz = gy0 * stt + gz0 * ct;
    const z = Math.max(0.2, gz + cam.d);
    const px = Math.round(cam.cx + gx * cam.f / z), py = Math.round(cam.cy - gy * cam.f / z);
    if (P[2 * k] !== px || P[2 * k + 1] !== py) { gleich = false; P[2 * k] = px; P[2 * k + 1] = py; }
  }
  if (!gleich) {
    const liste = [];
    maskeTri(null, LW, LH, [[P[0], P[1]], [P[2], P[3]], [P[4], P[5]]], 0, liste);
    alt.l = Int32Array.from(liste);
  }
  const l = alt.l;
  for (let j = 0; j < l.length; j++) { const q = l[j]; if (staerke > maske[q]) maske[q] = staerke; }
}

function sanft(x) { x = clamp(x); return x * x * (3 - 2 * x); }
function weltBoe(s) {
  const a = Math.sin(0.31 * s) * Math.sin(0.173 * s + 1.1) + 0.35 * Math.sin(0.097 * s + 2);
  return Math.min(1, 1.3 * sanft(Math.max(0, (a - 0.2) / 0.8)));
}

function flachPoly(buf, pts, farbe, alpha) {
  const q = pts.map(([x, y]) => [Math.round(x), Math.round(y)]);
  for (let i = 1; i + 1 < q.length; i++) rasterTri(buf, [q[0], q[i], q[i + 1]], [farbe, farbe, farbe], null, null, alpha);
}
function sechseck(cx, cy, r, flach = 1) { return Array.from({ length: 6 }, (_, i) => [cx + Math.cos(Math.PI * i / 3) * r, cy + Math.sin(Math.PI * i / 3) * r * flach]); }

function skyFX(buf, t) {
  const W = buf.w, Hh = buf.h;
  for (let k = 0; k < 4; k++) {
    const r = mul(H(31 * k + 7, 39));
    const x0 = 1.5 * W * r(), speed = W * (0.002 + 0.0035 * r()), S_ = W * (0.06 + 0.06 * r());
    const x = ((x0 + t * speed) % (1.5 * W)) - 0.25 * W, y = Hh * (0.05 + 0.2 * r());
    const n = 3 + Math.floor(2 * r());
    const puffs = [];
    for (let i = 0; i < n; i++) puffs.push({ x: x + (i / Math.max(1, n - 1) - 0.5) * 1.6 * S_, y: y - (i % 2 ? 0.05 : 0.25) * S_, r: S_ * (0.42 + 0.25 * r()) });
    const unten = farbeAus('#E3ECF2'), oben = farbeAus('#FBFDFE');
    for (const p of puffs) flachPoly(buf, sechseck(p.x + 0.08 * p.r, p.y + 0.22 * p.r, p.r, 0.72), unten, 0.75);
    flachPoly(buf, [[x - 0.8 * S_, y + 0.1 * S_], [x + 0.8 * S_, y + 0.1 * S_], [x + 0.8 * S_, y + 0.3 * S_], [x - 0.8 * S_, y + 0.3 * S_]], unten, 0.75);
    for (const p of puffs) flachPoly(buf, sechseck(p.x, p.y, p.r, 0.72), oben, 0.75);
  }
  const vogel = farbeAus('#2F3B47');
  for (let k = 0; k < 3; k++) {
    const r = mul(H(17 * k + 3, 92));
    const x0 = 1.4 * W * r(), speed = W * (0.03 + 0.03 * r()), phase = 6.28 * r(), gr = W * (0.024 + 0.014 * r());
    const x = ((x0 + t * speed) % (1.4 * W)) - 0.2 * W, y = Hh * (0.12 + 0.22 * r()) + 0.015 * Hh * Math.sin(0.9 * t + phase);
    const fl = Math.sin(7 * t + phase) * gr * 0.5;
    flachPoly(buf, [[x, y], [x - gr, y - fl], [x - gr * 0.3, y + gr * 0.15]], vogel, 1);
    flachPoly(buf, [[x, y], [x + gr * 0.3, y + gr * 0.15], [x + gr, y - fl]], vogel, 1);
  }
}

// ---- the sky wave

const HIMMEL = { ring: new Float32Array(512), sicht: 0, t: null };
function himmelSchritt(t) {
  if (HIMMEL.t == null) HIMMEL.t = t;
  let schritte = Math.min(512, Math.floor((t - HIMMEL.t) / 16));
  if (schritte <= 0) return;
  HIMMEL.t += schritte * 16;
  const editor = jetzt() - VORNA_IN.himmelT < 250 ? VORNA_IN.himmelPegel : 0;
  const pegel = Math.max(editor, singt(S, t) ? 0.9 * (S.K || 0) : 0);
  const ton = pegel > 0.03;
  const dt = schritte * 16;
  HIMMEL.sicht = ton ? Math.min(1, HIMMEL.sicht + dt / 120) : Math.max(0, HIMMEL.sicht - dt / 400);
  const r = HIMMEL.ring;
  r.copyWithin(schritte, 0, 512 - schritte);
  for (let i = schritte - 1; i >= 0; i--) r[i] = ton ? pegel * (0.55 + 0.45 * Math.abs(Math.sin(t / 150 + 1.3))) * (0.75 + 0.25 * Math.random()) : 0;
  if (!ton && HIMMEL.sicht <= 0) r.fill(0);
}

function himmelZeichnen(buf) {
  if (HIMMEL.sicht <= 0) return;
  const W = buf.w, LH = buf.h, c = 0.24 * LH, amp = 0.17 * LH, D = buf.d;
  for (let x = 0; x < W; x++) {
    if (x % 3 === 2) continue;
    const v = HIMMEL.ring[2 * Math.floor(x / 3)] || 0;
    if (v <= 0) continue;
    const y0 = Math.max(0, Math.floor(c - v * amp)), y1 = Math.min(LH - 1, Math.ceil(c + v * amp));
    for (let y = y0; y <= y1; y++) {
      const a = 0.8 * HIMMEL.sicht * (1 - 0.35 * Math.abs(y - c) / (v * amp + 1));
      const j = (y * W + x) * 3;
      D[j] += (240 - D[j]) * a; D[j + 1] += (239 - D[j + 1]) * a; D[j + 2] += (232 - D[j + 2]) * a;
    }
  }
}

// ---- a world picture at page time t (ms)

// Layers A and B over what is in D, A with the shadow mask; `fest` marks the pixels they own.
function schichtenAuflegen(D, st, m, n, fest) {
  const A = st.A.d, B = st.B.d;
  for (let i = 0; i < n; i++) {
    const j = i * 3;
    if (st.ordA[i] >= 0) {
      D[j] = A[j]; D[j + 1] = A[j + 1]; D[j + 2] = A[j + 2];
      if (m[i] > 0) { const k = 0.38 * m[i]; D[j] *= 1 - k; D[j + 1] *= 1 - 0.92 * k; D[j + 2] *= 1 - 0.7 * k; }
      if (fest) fest[i] = 1;
    }
    if (st.ordB[i] >= 0) { D[j] = B[j]; D[j + 1] = B[j + 1]; D[j + 2] = B[j + 2]; if (fest) fest[i] = 1; }
  }
}

// Calm air moves nothing but the sky: the layers with their shadows and the mist over them are
// composed once; the mist over sky pixels is kept as a list, laid over the sun and the sky wave.
function weltRuhig(welt, st) {
  if (st.ruhig) return st.ruhig;
  const { LW, LH } = welt, n = LW * LH;
  const C = new Float32Array(n * 3), fest = new Uint8Array(n);
  schichtenAuflegen(C, st, st.maske, n, fest);
  const nebel = [];
  const puf = { w: LW, h: LH, d: C, ord: st.ord, idx: 0, liste: null };
  for (const i of st.bewegt) {
    const t3 = welt.tris[i];
    puf.idx = i; puf.liste = [];
    rasterTri(puf, t3.proj, t3.cs, t3.uv, t3.tx, t3.a);
    const l = puf.liste, a = t3.a == null ? 1 : t3.a;
    for (let j = 0; j < l.length; j += 4) if (!fest[l[j]]) nebel.push(l[j], l[j + 1], l[j + 2], l[j + 3], a);
  }
  const laeufe = [];
  for (let i = 0; i < n;) {
    if (!fest[i]) { i++; continue; }
    const von = i;
    while (i < n && fest[i]) i++;
    laeufe.push(von, i);
  }
  st.ruhig = { C, laeufe: Int32Array.from(laeufe), nebel: Float64Array.from(nebel) };
  return st.ruhig;
}

function weltBild(welt, t, ziel) {
  const s = t / 1000, { LW, LH } = welt, n = LW * LH;
  const boe = weltBoe(s), wind = boe >= 0.02;
  const st = weltStatik(welt, wind);
  const D = ziel.d;
  D.set(welt.himmel);
  himmelZeichnen(ziel);
  const r0 = 0.06 * Math.min(LW, LH), sx = 0.76 * LW, sy = 0.17 * LH;
  for (let k = 0; k < 4; k++) {
    const a = 0.05 * s + k * Math.PI / 2, b = 0.06;
    flachPoly(ziel, [[sx, sy], [sx + Math.cos(a - b) * 1.1 * LH, sy + Math.sin(a - b) * 1.1 * LH], [sx + Math.cos(a + b) * 1.1 * LH, sy + Math.sin(a + b) * 1.1 * LH]], [255, 244, 205], 0.1 + 0.04 * Math.sin(0.5 * s + 1.7 * k));
  }
  flachPoly(ziel, sechseck(sx, sy, 1.8 * r0 * (1 + 0.06 * Math.sin(0.8 * s))), WELT_FARBEN.sonne, 0.25);
  flachPoly(ziel, sechseck(sx, sy, r0), WELT_FARBEN.sonne, 0.9);
  if (!wind) {
    const R = weltRuhig(welt, st), L = R.laeufe, C = R.C, N = R.nebel;
    for (let k = 0; k < L.length; k += 2) D.set(C.subarray(L[k] * 3, L[k + 1] * 3), L[k] * 3);
    for (let j = 0; j < N.length; j += 5) {
      const q = N[j] * 3, a = N[j + 4];
      D[q] += (N[j + 1] - D[q]) * a; D[q + 1] += (N[j + 2] - D[q + 1]) * a; D[q + 2] += (N[j + 3] - D[q + 2]) * a;
    }
    skyFX(ziel, s);
    return ziel;
  }
  // in wind every tree has its sway of this moment, the same for all its triangles
  for (const i of st.bewegt) { const tb = welt.tris[i].q.tb; if (tb && tb.s !== s) { tb.s = s; tb.w = wiegen(tb, s, boe); } }
  if (!welt.maskeJetzt) welt.maskeJetzt = new Float32Array(n);
  if (!welt.schatten) welt.schatten = new Map();
  const m = welt.maskeJetzt;
  m.set(st.maske);
  for (const i of st.bewegt) { const q = welt.tris[i].q; if (q.tb && q.tb.k === 1) baumSchattenGewiegt(m, welt, i, q, q.tb.w); }
  schichtenAuflegen(D, st, m, n, null);
  // moving and transparent triangles; a later static triangle keeps its pixels
  ziel.ord = st.ord;
  const cam = welt.cam;
  for (const i of st.bewegt) {
    const t3 = welt.tris[i], tb = t3.q.tb;
    ziel.idx = i;
    if (!tb) { rasterTri(ziel, t3.proj, t3.cs, t3.uv, t3.tx, t3.a); continue; }
    const w = tb.w;
    let alt = welt.pixel.get(i);
    if (!alt) { alt = { p: new Int32Array(6).fill(-2147483648), l: null }; welt.pixel.set(i, alt); }
    const P = alt.p;
    let gleich = alt.l !== null;
    for (let k = 0; k < 3; k++) {
      const q = t3.roh[k];
      const h = Math.max(0, q[1] - tb.y);
      const x = q[0] + w * h * h * 2.2, y = q[1], z0 = q[2] + w * h * 0.4;
      const gy = y * ct - z0 * stt, gz = y * stt + z0 * ct;
      const z = Math.max(0.2, gz + cam.d);
      const px = Math.round(cam.cx + x * cam.f / z), py = Math.round(cam.cy - gy * cam.f / z);
      if (P[2 * k] !== px || P[2 * k + 1] !== py) { gleich = false; P[2 * k] = px; P[2 * k + 1] = py; }
    }
    if (gleich) {
      const l = alt.l, ln = alt.n;
      for (let j = 0; j < ln; j += 4) { const q = l[j] * 3; D[q] = l[j + 1]; D[q + 1] = l[j + 2]; D[q + 2] = l[j + 3]; }
      continue;
    }
    SAMMLER.n = 0;
    ziel.sammler = SAMMLER;
    rasterTri(ziel, [[P[0], P[1]], [P[2], P[3]], [P[4], P[5]]], t3.cs, t3.uv, t3.tx, 1);
    if (alt.l && alt.l.length >= SAMMLER.n && alt.l.length <= 2 * SAMMLER.n + 64) { alt.l.set(SAMMLER.a.subarray(0, SAMMLER.n)); alt.n = SAMMLER.n; }
    else { alt.l = SAMMLER.kopie(); alt.n = SAMMLER.n; }
    ziel.sammler = null;
  }
  ziel.ord = null;
  skyFX(ziel, s);
  return ziel;
}

// ---- output conversion

const BAYER = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];
const DITHER = Float32Array.from(BAYER, b => (b / 16 - 0.47) * 6);
function quant(v, x, y) {
  const q = Math.floor((v + DITHER[(y % 4) * 4 + (x % 4)]) / 6 + 0.5);
  return q < 0 ? 0 : q > 42 ? 43 : q;
}
let TABELLE = null;
function ausgabeTabelle() {
  if (TABELLE) return TABELLE;
  const s = 1.2, c = 1.03, o = 127.5 * (1 - c);
  const M = [[0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s], [0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s], [0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s]];
  const stufe = q => q > 42 ? 255 : q * 6;
  const t = new Uint32Array(44 * 44 * 44);
  const k = v => { v = Math.trunc(v); return v < 0 ? 0 : v > 255 ? 255 : v; };
  for (let r = 0; r < 44; r++) for (let g = 0; g < 44; g++) for (let b = 0; b < 44; b++) {
    const R = stufe(r), G = stufe(g), B = stufe(b);
    const out = M.map(z => k((z[0] * R + z[1] * G + z[2] * B) * c + o));
    t[(r * 44 + g) * 44 + b] = (out[0] | (out[1] << 8) | (out[2] << 16) | (255 << 24)) >>> 0;
  }
  TABELLE = t;
  return t;
}
function farbeNachTabelle(r, g, b, x, y) {
  const v = ausgabeTabelle()[(quant(r, x, y) * 44 + quant(g, x, y)) * 44 + quant(b, x, y)];
  return [v & 255, (v >>> 8) & 255, (v >>> 16) & 255];
}

// Writes buf (or only its box) into a 32-bit view; with a background, equal pixels become transparent.
// With `geaendert` ([x0, y0, x1, y1]) it is widened to every pixel whose value changed.
function wandle(buf, ziel32, box, hinten, geaendert) {
  const T = ausgabeTabelle(), W = buf.w, D = buf.d;
  const [x0, y0, x1, y1] = box || [0, 0, buf.w - 1, buf.h - 1];
  for (let y = y0; y <= y1; y++) {
    const dy = (y % 4) * 4;
    for (let x = x0; x <= x1; x++) {
      const i = y * W + x, j = i * 3;
      const v = hinten && D[j] === hinten[j] && D[j + 1] === hinten[j + 1] && D[j + 2] === hinten[j + 2] ? 0 : pixelWandeln(T, D, j, DITHER[dy + (x % 4)]);
      if (geaendert && ziel32[i] !== v) {
        if (x < geaendert[0]) geaendert[0] = x; if (x > geaendert[2]) geaendert[2] = x;
        if (y < geaendert[1]) geaendert[1] = y; if (y > geaendert[3]) geaendert[3] = y;
      }
      ziel32[i] = v;
    }
  }
}

// One pixel through dither, quantisation and the colour table.
function pixelWandeln(T, D, j, d) {
  let r = Math.floor((D[j] + d) / 6 + 0.5), g = Math.floor((D[j + 1] + d) / 6 + 0.5), b = Math.floor((D[j + 2] + d) / 6 + 0.5);
  r = r < 0 ? 0 : r > 42 ? 43 : r; g = g < 0 ? 0 : g > 42 ? 43 : g; b = b < 0 ? 0 : b > 42 ? 43 : b;
  return T[(r * 44 + g) * 44 + b];
}

// ---- the creature

function shadeW(c, n, lam0) {
  const lam = lam0 != null ? lam0 : Math.max(0, punkt(n, LICHT)), fl = Math.max(0, punkt(n, FUELL));
  const f = 0.52 + 0.36 * fl + 0.42 * lam;
  return [0, 1, 2].map(i => Math.min(255, c[i] * f * (KUEHL[i] * (1 - lam) * 0.35 + (1 - 0.35 * (1 - lam)) * (WARM[i] * lam + 1 - lam))));
}

function zeichneWesen(buf, wesen, pose, T, LW, LH, cam) {
  const P = pose || {};
  // a jump, else a small hop: both lift the same way
  const huepf = P.huepf || P.hop || 0, h = huepf > 0 ? Math.sin(Math.PI * huepf / 16) : 0;
  const kSchluck = istZahl(P.schluck) ? (T - P.schluck) / 380 : -1;
  const schluck = kSchluck >= 0 && kSchluck < 1 ? 0.14 * Math.sin(Math.PI * kSchluck) : 0;
  const lift = 0.38 * h, sq = (huepf > 0 ? 0.07 * Math.sin(2 * Math.PI * huepf / 16) : 0) + schluck;
  const sc = wesen.SZ * (1 - (P.menuX || 0)) * (P.gross || 1);
  let winkel = P.spinA || 0;
  if (istZahl(P.nein)) { const dt = T - P.nein; if (dt >= 0 && dt < 700) winkel += 0.38 * Math.sin(dt / 55) * (1 - dt / 700); }
  const st = wesen.st;
  const neigZ = st === 0 ? (P.wob || 0) + (P.eiWob || 0) : st === 1 ? Math.sin(T / 240) * 0.08 : st === 5 ? -0.06 + 0.02 * Math.sin(T / 1400) : 0;
  const singend = singt(P, T);
  const schwank = singend ? (P.K || 0) * 0.14 * Math.sin(0.012 * T) : 0;
  const yOff = GROUND - wesen.floor * sc + lift + (P.bob || 0) + (wesen.hover ? (wesen.hover + 0.06 * Math.sin(T / 900)) * sc : 0);
  const cz = Math.cos(neigZ + schwank), sz = Math.sin(neigZ + schwank), cy = Math.cos(winkel), sy = Math.sin(winkel);
  const dreh = v => {
    let x = v[0] * cz - v[1] * sz, y = v[0] * sz + v[1] * cz, z = v[2];
    return kippe([x * cy + z * sy, y, -x * sy + z * cy]);
  };
  const fuss = wesen.floor;
  // dreh and kippe written out: one array per point instead of four, the same arithmetic
  const welt = v => {
    const q0 = v[0] * sc * (1 + sq * 0.5), q1 = (fuss + (v[1] - fuss) * (1 - sq)) * sc, q2 = v[2] * sc * (1 + sq * 0.5);
    const x = q0 * cz - q1 * sz, y = q0 * sz + q1 * cz, z = q2;
    const a0 = x * cy + z * sy, a2 = -x * sy + z * cy;
    return [a0, y * ct - a2 * stt + yOff * ct, y * stt + a2 * ct + yOff * stt];
  };
  const proj = q => { const z = q[2] + cam.d; return [Math.round(cam.cx + q[0] * cam.f / z), Math.round(cam.cy - q[1] * cam.f / z), z]; };
  const glow = P.glow > 0.01 ? P.glow : 0;
  const faerbe = (c, m) => {
    let f = c;
    if (wesen.selten) { const g = 0.65 * Math.pow(Math.max(0, Math.sin(T / 380 - (1.7 * m[0] + 2.3 * m[1]))), 10); if (g > 0) f = fMisch(f, [255, 255, 255], g); }
    if (glow) f = fMisch(f, [255, 250, 225], glow);
    return f;
  };
  const liste = [];
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  const kamera = [0, 0, -cam.d];
  for (const t of wesen.tris) {
    if (t.gesicht) continue;
    const w = t.p.map(welt);
    // the back-face test without intermediate arrays (most triangles end here)
    const A = w[0], B = w[1], C = w[2];
    const e0 = B[0] - A[0], e1 = B[1] - A[1], e2 = B[2] - A[2], f0 = C[0] - A[0], f1 = C[1] - A[1], f2 = C[2] - A[2];
    const k0 = e1 * f2 - e2 * f1, k1 = e2 * f0 - e0 * f2, k2 = e0 * f1 - e1 * f0;
    const kl = Math.hypot(k0, k1, k2) || 1;
    const m0 = (A[0] + B[0] + C[0]) * (1 / 3), m1 = (A[1] + B[1] + C[1]) * (1 / 3), m2 = (A[2] + B[2] + C[2]) * (1 / 3);
    if ((k0 / kl) * (m0 - kamera[0]) + (k1 / kl) * (m1 - kamera[1]) + (k2 / kl) * (m2 - kamera[2]) >= 0) continue;
    const n = [k0 / kl, k1 / kl, k2 / kl], mitte = [m0, m1, m2];
    const cs = t.n && !t.plain ? t.n.map((nn, k) => faerbe(shadeW(t.c, dreh(nn)), t.p[k])) : t.p.map(pp => faerbe(shadeW(t.c, n), pp));
    const p = w.map(proj);
    if (t.koerper) for (const q of p) { if (q[0] < minX) minX = q[0]; if (q[0] > maxX) maxX = q[0]; if (q[1] < minY) minY = q[1]; if (q[1] > maxY) maxY = q[1]; }
    liste.push({ p, cs, z: mitte[2] });
  }
  let dx = 0;
  // beside the open preset dialog: the figure's centre moves towards the target by the push's progress
  if (P.menuX && minX <= maxX) dx = Math.round(clamp(P.menuX / MENU_SCHUB) * ((0.5 + MENU_ZIEL) * LW - (minX + maxX) / 2));
  // shadow: an ellipse on the ground, stretched away from the light
  const sr = 0.95 * wesen.sx * sc * (1 - 0.35 * h);
  const schatten = [];
  for (let i = 0; i < 12; i++) {
    const a = 2 * Math.PI * i / 12;
    const q = kippe([Math.cos(a) * sr * 1.15 - LICHT[0] * 0.12 * sc, GROUND, Math.sin(a) * sr * 0.7 - LICHT[2] * 0.12 * sc]);
    const pq = proj(q); schatten.push([pq[0] + dx, pq[1]]);
  }
  flachPoly(buf, schatten, TINTE, 0.24 - 0.1 * h);
  liste.sort((a, b) => b.z - a.z);
  for (const t of liste) rasterTri(buf, dx ? t.p.map(q => [q[0] + dx, q[1], q[2]]) : t.p, t.cs, null, null, 1);
  const aus = { box: null, mundXY: null, gesicht: false, LW, LH };
  if (minX <= maxX) aus.box = { x0: (minX + dx) / LW, x1: (maxX + dx) / LW, y0: minY / LH, y1: maxY / LH };
  // face sticker
  const f = wesen.face;
  if (f) {
    const ebene = (x, y) => { const q = proj(welt([x, y, f.z])); return [q[0] + dx, q[1]]; };
    const nz = dreh([0, 0, -1]);
    const alpha = clamp((-nz[2] - 0.35) / 0.27);
    if (wesen.mouth) { const m = ebene(f.mouth.x, f.mouth.y); aus.mundXY = { x: m[0] / LW, y: m[1] / LH }; }
    if (alpha > 0) {
      const traurig = !!(P.still && !singend);
      const blick = P.blick || {};
      const teile = gesichtTeile(f, { mund: P.mund || 0, gx: traurig ? 0 : blick.x || 0, gy: traurig ? -1 : blick.y || 0, zu: (P.blink || 0) > 0 || !!P.schlaeft, traurig });
      const folge = ['wange', 'pupille', 'licht', 'mund', 'zunge', 'braue'];
      const polys = [];
      for (const t of teile) for (const p of t.polys) polys.push(p);
      polys.sort((a, b) => folge.indexOf(a.rolle) - folge.indexOf(b.rolle));
      for (const p of polys) {
        let pts = p.pts.map(([x, y]) => ebene(x, y));
        if (p.rMin) {
          const mx = pts.reduce((s, q) => s + q[0], 0) / pts.length, my = pts.reduce((s, q) => s + q[1], 0) / pts.length;
          const r = Math.max(p.rMin, Math.hypot(pts[0][0] - mx, pts[0][1] - my));
          pts = Array.from({ length: 8 }, (_, i) => [mx + Math.cos(Math.PI * i / 4) * r, my + Math.sin(Math.PI * i / 4) * r]);
        }
        const farbe = glow ? fMisch(p.farbe, [255, 250, 225], glow) : p.farbe;
        for (let i = 1; i + 1 < pts.length; i++) rasterTri(buf, [pts[0], pts[i], pts[i + 1]], [farbe, farbe, farbe], null, null, alpha);
      }
      aus.gesicht = true;
    }
  }
  // particles, in screen pixels scaled to the buffer
  for (const t of Array.isArray(P.parts) ? P.parts : []) {
    const x = (t.x || 0) / (P.pitch || 1), y = (t.y || 0) / (P.pitch || 1);
    const a = clamp((t.leben || 0) / (t.typ === 'note' ? 80 : 30));
    const farbe = Array.isArray(t.farbe) ? t.farbe : [255, 238, 150];
    if (t.typ === 'note') { flachPoly(buf, sechseck(x, y, 1.4), TINTE, a); flachPoly(buf, [[x + 1, y], [x + 2, y], [x + 2, y - 5], [x + 1, y - 5]], TINTE, a); }
    else if (t.typ === 'z') flachPoly(buf, [[x, y], [x + 3, y], [x, y + 3], [x + 3, y + 3]], TINTE, a);
    else if (t.typ === 'korn') flachPoly(buf, [[x, y], [x + 1, y], [x + 1, y + 1], [x, y + 1]], farbe, a);
    else if (t.typ === 'stern') { flachPoly(buf, [[x - 2, y], [x, y - 0.6], [x + 2, y], [x, y + 0.6]], farbe, a); flachPoly(buf, [[x, y - 2], [x + 0.6, y], [x, y + 2], [x - 0.6, y]], farbe, a); }
    else flachPoly(buf, [[x, y - 1], [x + 1, y + 1], [x - 1, y + 1]], farbe, a);
  }
  if (P.futter && P.futterXY) {
    const x = P.futterXY.x / (P.pitch || 1), y = P.futterXY.y / (P.pitch || 1);
    flachPoly(buf, [[x - 2, y - 2], [x + 2, y - 2], [x + 2, y + 2], [x - 2, y + 2]], [255, 248, 210], 0.35);
    flachPoly(buf, sechseck(x, y, 1), [255, 214, 90], 1);
  }
  return aus;
}

// Tears 1..3 bands of the picture sideways now and then; returns the rows touched.
function reissen(buf, zufall = Math.random) {
  if (zufall() >= 0.28) return null;
  WELT.risse++;
  const W = buf.w, D = buf.d, zeilen = [];
  if (!buf.zeile || buf.zeile.length !== W * 3) buf.zeile = new Float32Array(W * 3);
  const zeile = buf.zeile;
  const n = 1 + Math.floor(zufall() * 3);
  for (let b = 0; b < n; b++) {
    const y0 = Math.floor(zufall() * buf.h), hoch = 1 + Math.floor(zufall() * 4), weit = (2 + Math.floor(zufall() * 7)) * (zufall() < 0.5 ? -1 : 1), kanal = Math.floor(zufall() * 3);
    for (let y = y0; y < Math.min(buf.h, y0 + hoch); y++) {
      zeile.set(D.subarray(y * W * 3, (y + 1) * W * 3));
      for (let x = 0; x < W; x++) {
        const q = ((x - weit) % W + W) % W, j = (y * W + x) * 3;
        D[j] = zeile[q * 3]; D[j + 1] = zeile[q * 3 + 1]; D[j + 2] = zeile[q * 3 + 2];
        D[j + kanal] *= 1.25;
      }
      zeilen.push(y);
    }
  }
  return zeilen;
}

// ---- drawRetro: world, sky, creature, effects

const ARBEIT = new Map();   // size -> work buffers
const HINTERGRUND = { key: null, t: -Infinity, buf: null, neu: false, abstand: 80 };
const LEER_WESEN = { tris: [], eyes: [], mouth: null, face: null, SZ: 0.66, st: 0, selten: false, floor: -1, sx: 1, hover: 0 };

function arbeitsPuffer(LW, LH) {
  const k = LW + 'x' + LH;
  if (!ARBEIT.has(k)) {
    ARBEIT.set(k, { bild: puffer(LW, LH), hinten: puffer(LW, LH) });
    while (ARBEIT.size > 4) ARBEIT.delete(ARBEIT.keys().next().value);
  }
  return ARBEIT.get(k);
}

function drawRetro(ctx, W, H, mi, wesen, pose, pitch, direkt) {
  const LW = Math.max(24, Math.round(W / pitch)), LH = Math.max(20, Math.round(H / pitch));
  const T = pose && istZahl(pose.t) ? pose.t : jetzt();
  const welt = retroWorld(LW, LH), ap = arbeitsPuffer(LW, LH);
  const key = LW + 'x' + LH;
  let neuerHintergrund = false;
  if (!direkt) weltBild(welt, T, ap.hinten);
  else if (HINTERGRUND.key !== key || T - HINTERGRUND.t >= HINTERGRUND.abstand || T < HINTERGRUND.t) {
    weltBild(welt, T, ap.hinten);
    HINTERGRUND.key = key; HINTERGRUND.t = T; neuerHintergrund = true; WELT.hintergruende++;
  }
  const bild = ap.bild;
  // On the main screen the picture differs from its background only inside the box painted last
  // time: only that is restored, unless the background is new or another drawing used the buffers.
  const alt = direkt && !neuerHintergrund && ap.nurKasten ? ap.nurKasten : null;
  if (alt) for (let y = alt[1]; y <= alt[3]; y++) { const a = (y * LW + alt[0]) * 3, e = (y * LW + alt[2] + 1) * 3; bild.d.set(ap.hinten.d.subarray(a, e), a); }
  else bild.d.set(ap.hinten.d);
  bild.box = [LW, LH, -1, -1];
  const aus = zeichneWesen(bild, wesen || LEER_WESEN, Object.assign({ pitch }, pose), T, LW, LH, camFor(LW, LH));
  if (mi === 0) {
    const zeilen = reissen(bild);
    if (zeilen) for (const y of zeilen) { bild.box[0] = 0; bild.box[2] = LW - 1; bild.box[1] = Math.min(bild.box[1], y); bild.box[3] = Math.max(bild.box[3], y); }
  }
  WELT.bilder++;
  ap.nurKasten = direkt && bild.box[2] >= bild.box[0] ? bild.box.slice() : direkt ? [0, 0, -1, -1] : null;
  if (direkt) {
    schirmSchreiben(LW, LH, bild, ap.hinten, neuerHintergrund);
    if (pose) { pose.box = aus.box; pose.mundXY = aus.mundXY; pose.gesicht = aus.gesicht; }
  } else {
    if (!ap.aussen) {
      const off = document.createElement('canvas');
      off.width = LW; off.height = LH;
      const oc = off.getContext('2d'), id = oc.createImageData(LW, LH);
      ap.aussen = { off, oc, id, u32: new Uint32Array(id.data.buffer) };
    }
    const o = ap.aussen;
    wandle(bild, o.u32);
    o.oc.putImageData(o.id, 0, 0);
    if (ctx) { ctx.imageSmoothingEnabled = false; ctx.drawImage(o.off, 0, 0, W, H); }
  }
  bild.box = null;
  return aus;
}

const SCHIRM = { LW: 0, LH: 0, idW: null, idH: null, altBox: null, hintenAlt: null };

// Converts only the background pixels that differ from the last converted background and puts
// back, band by band, only the columns whose shown colour changed: an unchanged screen costs the
// browser no repaint, and a bird far from a cloud does not repaint the sky between them.
const BAND = 16;
function hintergrundSchreiben(cv, hinten) {
  const W = hinten.w, Hh = hinten.h, D = hinten.d, u32 = new Uint32Array(SCHIRM.idH.data.buffer);
  let A = SCHIRM.hintenAlt;
  const neu = !A || A.length !== D.length;
  if (neu) A = SCHIRM.hintenAlt = new Float32Array(D.length);
  const T = ausgabeTabelle(), ctx = cv.getContext('2d');
  for (let b0 = 0; b0 < Hh; b0 += BAND) {
    let x0 = W, x1 = -1, y0 = -1, y1 = -1;
    for (let y = b0; y < Math.min(Hh, b0 + BAND); y++) {
      const dy = (y % 4) * 4;
      for (let x = 0; x < W; x++) {
        const j = (y * W + x) * 3;
        if (!neu && D[j] === A[j] && D[j + 1] === A[j + 1] && D[j + 2] === A[j + 2]) continue;
        A[j] = D[j]; A[j + 1] = D[j + 1]; A[j + 2] = D[j + 2];
        const v = pixelWandeln(T, D, j, DITHER[dy + (x % 4)]);
        if (!neu && u32[y * W + x] === v) continue;
        u32[y * W + x] = v;
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y0 < 0) y0 = y; y1 = y;
      }
    }
    if (x1 < x0) continue;
    WELT.hintergrundPixel += (x1 - x0 + 1) * (y1 - y0 + 1);
    ctx.putImageData(SCHIRM.idH, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }
}

function schirmSchreiben(LW, LH, bild, hinten, neuerHintergrund) {
  const cv = $('cv'), cvW = $('cvW');
  let alles = neuerHintergrund;
  if (SCHIRM.LW !== LW || SCHIRM.LH !== LH || !SCHIRM.idH) {
    cv.width = LW; cv.height = LH; cvW.width = LW; cvW.height = LH;
    const c1 = cv.getContext('2d'), c2 = cvW.getContext('2d');
    SCHIRM.idH = c1.createImageData(LW, LH); SCHIRM.idW = c2.createImageData(LW, LH);
    SCHIRM.LW = LW; SCHIRM.LH = LH; SCHIRM.altBox = null; SCHIRM.hintenAlt = null; alles = true;
  }
  if (alles) hintergrundSchreiben(cv, hinten);
  const b = bild.box, alt = SCHIRM.altBox;
  let box = b[2] >= b[0] ? b.slice() : null;
  if (alt) box = box ? [Math.min(box[0], alt[0]), Math.min(box[1], alt[1]), Math.max(box[2], alt[2]), Math.max(box[3], alt[3])] : alt.slice();
  if (alles) box = [0, 0, LW - 1, LH - 1];
  if (box) {
    box = [Math.max(0, box[0] - 1), Math.max(0, box[1] - 1), Math.min(LW - 1, box[2] + 1), Math.min(LH - 1, box[3] + 1)];
    const g = [LW, LH, -1, -1];
    wandle(bild, new Uint32Array(SCHIRM.idW.data.buffer), box, hinten.d, g);
    if (g[2] >= g[0]) cvW.getContext('2d').putImageData(SCHIRM.idW, 0, 0, g[0], g[1], g[2] - g[0] + 1, g[3] - g[1] + 1);
  }
  SCHIRM.altBox = b[2] >= b[0] ? b.slice() : null;
  WELT.letzteBox = SCHIRM.altBox;
}

// ---- LCD overlay

function drawAllLCD() {
  const cv = $('lcd');
  if (!cv.getContext) return;
  const { ctx, w, h } = sizeCanvas(cv);
  ctx.clearRect(0, 0, w, h);
  const zelle = retroPitch(w);
  const tinte = a => `rgba(10,18,26,${a})`;
  ctx.fillStyle = tinte(LCD.zeile);
  for (let y = 0; y < h; y += zelle) ctx.fillRect(0, y + zelle * 0.55, w, zelle * 0.45);
  ctx.strokeStyle = tinte(LCD.grid);
  ctx.lineWidth = Math.max(0.5, 0.22 * zelle);
  ctx.beginPath();
  for (let x = 0; x <= w; x += zelle) { ctx.moveTo(x, 0); ctx.lineTo(x, h); }
  for (let y = 0; y <= h; y += zelle) { ctx.moveTo(0, y); ctx.lineTo(w, y); }
  ctx.stroke();
  const diag = Math.hypot(w, h);
  const rg = ctx.createRadialGradient(w / 2, h / 2, 0.3 * Math.min(w, h), w / 2, h / 2, 0.58 * diag);
  rg.addColorStop(0, tinte(0)); rg.addColorStop(1, tinte(LCD.rand));
  ctx.fillStyle = rg; ctx.fillRect(0, 0, w, h);
  let lg = ctx.createLinearGradient(0, 0, 0, 0.06 * h);
  lg.addColorStop(0, tinte(LCD.kante)); lg.addColorStop(1, tinte(0));
  ctx.fillStyle = lg; ctx.fillRect(0, 0, w, 0.06 * h);
  lg = ctx.createLinearGradient(0, 0, 0.04 * w, 0);
  lg.addColorStop(0, tinte(LCD.kante * 0.6)); lg.addColorStop(1, tinte(0));
  ctx.fillStyle = lg; ctx.fillRect(0, 0, 0.04 * w, h);
  lg = ctx.createLinearGradient(0, 0, 0.45 * w, 0.5 * h);
  lg.addColorStop(0, `rgba(255,255,255,${LCD.glanz})`); lg.addColorStop(1, 'rgba(255,255,255,0)');
  ctx.fillStyle = lg; ctx.fillRect(0, 0, w, h);
  ctx.save();
  ctx.translate(0.62 * w, h / 2); ctx.rotate(0.38);
  lg = ctx.createLinearGradient(-0.09 * w, 0, 0.09 * w, 0);
  lg.addColorStop(0, 'rgba(255,255,255,0)'); lg.addColorStop(0.5, `rgba(255,255,255,${LCD.glanz * 0.7})`); lg.addColorStop(1, 'rgba(255,255,255,0)');
  ctx.fillStyle = lg; ctx.fillRect(-0.09 * w, -diag, 0.18 * w, 2 * diag);
  ctx.restore();
}

// ---- the main screen's frame and the drawing loop

// The main screen's frame step draws through this; `leer` draws the world without the creature.
// During the first half of an EVOLVE spin the creature of the press stays; an open collection shows its pick.
function weltZeichnen(t, leer = false) {
  const r = $('main').getBoundingClientRect();
  if (!(r.width > 0 && r.height > 0)) return null;
  const wesen = leer ? null : SLOT.sammlungWesen() || (S.crHalt && S.crWesen) || KOBBEL.wesen;
  return drawRetro(null, r.width, r.height, state.mode, wesen, S, retroPitch(r.width), true);
}

const SCHLEIFE = { laeuft: false, id: 0, letzt: -Infinity, eingabe: -Infinity, gezeichnet: 0 };
const bewegungAus = wenigBewegung;
// A bubble typed out and standing, not about to close: it keeps no time that a slower frame
// would miss.
const blaseSteht = () => SP.an && SP.n >= SP.txt.length && SP.ende > 0
  && jetzt() < SP.ende + (SP.unter ? BLASE_STEHT_SINGEND : BLASE_STEHT) - 70;
// The creature only rests (breathes, blinks, looks about) and types nothing into a bubble:
// nothing on the screen moves fast or keeps time.
const wesenRuht = () => !S.hop && !S.huepf && !S.evoDreh && !S.wachsenT && !(S.glow > 0.01) && !S.futter && !S.sprung
  && (!SP.an || blaseSteht()) && S.gross === 1 && Math.abs((S.spinZiel || 0) - (S.spinA || 0)) < 0.003 && !(Array.isArray(S.parts) && S.parts.length);
function schleifeTick(t) {
  if (!SCHLEIFE.laeuft) return;
  // Asleep, or resting with nobody at the controls, the screen is drawn half as often.
  const ruhig = (S.schlaeft || wesenRuht()) && jetzt() - SCHLEIFE.eingabe > 1000 && !singt(S, t);
  // At rest the slowly swaying world is recomputed every third frame, not every second.
  HINTERGRUND.abstand = ruhig ? 190 : 80;
  if (t - SCHLEIFE.letzt >= (ruhig ? 64 : 31)) {
    SCHLEIFE.letzt = t;
    SCHLEIFE.gezeichnet++;
    ZAEHLER.bilder++;
    try { SLOT.bild(t); } catch (e) { /* one bad frame must not stop the loop */ }
  }
  SCHLEIFE.id = requestAnimationFrame(schleifeTick);
}
function schleifeStart() {
  if (SCHLEIFE.laeuft || bewegungAus() || !S.sichtbar || document.hidden) return;
  SCHLEIFE.laeuft = true; WELT.schleife = true;
  SCHLEIFE.letzt = -Infinity;
  SCHLEIFE.id = requestAnimationFrame(schleifeTick);
}
function schleifeStopp() {
  SCHLEIFE.laeuft = false; WELT.schleife = false;
  cancelAnimationFrame(SCHLEIFE.id);
}
function vornaSichtbar(an) { if (an) schleifeStart(); else schleifeStopp(); }

for (const art of ['pointerdown', 'pointermove', 'keydown', 'wheel']) window.addEventListener(art, () => { SCHLEIFE.eingabe = jetzt(); }, { capture: true, passive: true });
document.addEventListener('visibilitychange', () => vornaSichtbar(!document.hidden && S.sichtbar));

Object.assign(SLOT, { sichtbar: vornaSichtbar, schleife: schleifeStart, lcd: drawAllLCD, wesen: () => KOBBEL.wesen });
