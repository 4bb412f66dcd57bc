// The MIX view: the amplitude envelope and the EQ (high-pass, two bells, low-pass) over the live
// spectrum, with three flat knobs for the selected band. Only keys that changed are sent.

const MIX_START = { a: 120, d: 450, s: 0.65, r: 900, hp: 80, hpq: 0.707, lp: 12000, lpq: 0.707, b1f: 250, b1g: 0, b1q: 1.2,
  b2f: 3000, b2g: 0, b2q: 1.2, thr: -18, ratio: 4 };
const MIX_GESENDET = {};
const MIX_FARBEN = { grund: '#ECEDE7', gitter: '#D6D9D2', stark: '#BEC4BC', text: '#6E7782', wertText: '#3E4650',
  huelle: '#2E9E80', huelleFuell: 'rgba(46, 158, 128, 0.18)', eq: '#C2860F', eqFuell: 'rgba(194, 134, 15, 0.16)' };
const MIX_SCHRIFT = '"Silkscreen", "Chakra Petch", monospace';

// The envelope's limits follow the parameters: attack and decay 0..5000 ms, release 2..5000 ms.
const ZEIT_MAX = 5000;
const RELEASE_MIN = 2;
const ADSR_TEILE = [0.28, 0.28, 0.13, 0.31];

const EQ_F = [20, 20000];
const EQ_DB = 18;
const RES_GRENZEN = [0.707, 6];
const Q_GRENZEN = [0.3, 8];
const EQ_RATE = 48000;
const EQ_BAENDER = {
  hp: { name: 'HIGH-PASS', f: 'hp', q: 'hpq', g: null, grenzen: RES_GRENZEN },
  b1: { name: 'BELL 1', f: 'b1f', q: 'b1q', g: 'b1g', grenzen: Q_GRENZEN },
  b2: { name: 'BELL 2', f: 'b2f', q: 'b2q', g: 'b2g', grenzen: Q_GRENZEN },
  lp: { name: 'LOW-PASS', f: 'lp', q: 'lpq', g: null, grenzen: RES_GRENZEN },
};

const MIXZ = { band: 'b1', huelleZug: null, zieht: false, radUhr: 0, reiheKennung: null };

// ---- shared frame and handle

// Sized canvas and plot margins; null for a canvas that is not shown (it draws nothing).
function mixFeld(cv) {
  const F = mixFeldMass(cv);
  if (!F) return null;
  const { ctx, w, h } = sizeCanvas(cv);
  F.ctx = ctx;
  ctx.clearRect(0, 0, w, h);
  ctx.fillStyle = MIX_FARBEN.grund;
  ctx.fillRect(0, 0, w, h);
  ctx.font = F.fs + 'px ' + MIX_SCHRIFT;
  return F;
}

function griff(ctx, x, y, farbe, aktiv, ring) {
  const r = aktiv ? 5.5 : 4.2;
  ctx.fillStyle = MIX_FARBEN.grund;
  ctx.beginPath(); ctx.arc(x, y, r + 1.6, 0, 2 * Math.PI); ctx.fill();
  ctx.fillStyle = farbe;
  ctx.beginPath(); ctx.arc(x, y, r, 0, 2 * Math.PI); ctx.fill();
  if (aktiv && ring) {
    ctx.save();
    ctx.globalAlpha = 0.45;
    ctx.strokeStyle = farbe;
    ctx.lineWidth = 1.5;
    ctx.beginPath(); ctx.arc(x, y, r + 4, 0, 2 * Math.PI); ctx.stroke();
    ctx.restore();
  }
}

// A curve filled towards a base line and stroked 2 px.
function kurveZeichnen(ctx, punkte, basis, fuell, linie) {
  ctx.beginPath();
  ctx.moveTo(punkte[0][0], basis);
  for (const [x, y] of punkte) ctx.lineTo(x, y);
  ctx.lineTo(punkte[punkte.length - 1][0], basis);
  ctx.closePath();
  ctx.fillStyle = fuell;
  ctx.fill();
  ctx.beginPath();
  punkte.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
  ctx.strokeStyle = linie;
  ctx.lineWidth = 2;
  ctx.lineJoin = 'round';
  ctx.stroke();
}

// ---- envelope

const uVon = t => Math.log(1 + Math.max(0, t) / 8) / Math.log(1 + ZEIT_MAX / 8);
const zeitVon = u => 8 * (Math.pow(1 + ZEIT_MAX / 8, clamp(u)) - 1);

function zeitRunden(t) {
  if (t < 1) return 0;
  if (t < 100) return Math.round(t);
  if (t < 1000) return Math.round(t / 5) * 5;
  return Math.round(t / 10) * 10;
}

function zeitText(ms) {
  if (ms < 1) return '0 MS';
  if (ms < 1000) return Math.round(ms) + ' MS';
  const s = ms / 1000;
  return (s < 2 ? s.toFixed(2) : s < 10 ? s.toFixed(1) : s.toFixed(0)) + ' S';
}

function huellePunkte(F, M) {
  const [wa, wd, ws, wr] = ADSR_TEILE.map(a => a * F.pw);
  const spitze = [F.x0 + uVon(M.a) * wa, F.y0];
  const abfall = [spitze[0] + uVon(M.d) * wd, F.y1 - clamp(M.s) * F.ph];
  const halten = [abfall[0] + ws, abfall[1]];
  const ende = [halten[0] + uVon(M.r) * wr, F.y1];
  return { spitze, abfall, halten, ende, wa, wd, ws, wr };
}

function zeichneHuelle() {
  const cv = $('cv-adsr');
  if (!(cv instanceof HTMLCanvasElement)) return;
  const F = mixFeld(cv);
  if (!F) return;
  const { ctx } = F, M = WERTE.mix, P = huellePunkte(F, M);
  ctx.strokeStyle = MIX_FARBEN.gitter;
  ctx.lineWidth = 1;
  for (const l of [0.25, 0.5, 0.75]) { const y = Math.round(F.y1 - l * F.ph) + 0.5; ctx.beginPath(); ctx.moveTo(F.x0, y); ctx.lineTo(F.x1, y); ctx.stroke(); }
  ctx.strokeStyle = MIX_FARBEN.stark;
  ctx.strokeRect(F.x0 + 0.5, F.y0 + 0.5, F.pw - 1, F.ph - 1);
  const zug = MIXZ.huelleZug && MIXZ.huelleZug.was;
  if (zug) {
    const [start, breite] = zug === 'a' ? [F.x0, P.wa] : zug === 'd' ? [P.spitze[0], P.wd] : [P.halten[0], P.wr];
    ctx.setLineDash([2, 3]);
    for (const t of [10, 100, 1000, 10000]) {
      if (t > ZEIT_MAX) continue;
      const x = Math.round(start + uVon(t) * breite) + 0.5;
      if (x > F.x1) continue;
      ctx.beginPath(); ctx.moveTo(x, F.y0); ctx.lineTo(x, F.y1); ctx.stroke();
    }
  }
  ctx.setLineDash([3, 3]);
  ctx.beginPath(); ctx.moveTo(P.halten[0] + 0.5, F.y0); ctx.lineTo(P.halten[0] + 0.5, F.y1); ctx.stroke();
  ctx.setLineDash([]);

  const pfad = [[F.x0, F.y1]];
  const ease = t => 1 - Math.pow(1 - t, 3);
  for (let i = 1; i <= 40; i++) { const t = i / 40; pfad.push([F.x0 + (P.spitze[0] - F.x0) * t, F.y1 + (P.spitze[1] - F.y1) * t]); }
  for (let i = 1; i <= 40; i++) { const t = i / 40; pfad.push([P.spitze[0] + (P.abfall[0] - P.spitze[0]) * t, P.spitze[1] + (P.abfall[1] - P.spitze[1]) * ease(t)]); }
  for (let i = 1; i <= 2; i++) { const t = i / 2; pfad.push([P.abfall[0] + (P.halten[0] - P.abfall[0]) * t, P.abfall[1]]); }
  for (let i = 1; i <= 40; i++) { const t = i / 40; pfad.push([P.halten[0] + (P.ende[0] - P.halten[0]) * t, P.halten[1] + (P.ende[1] - P.halten[1]) * ease(t)]); }
  kurveZeichnen(ctx, pfad, F.y1, MIX_FARBEN.huelleFuell, MIX_FARBEN.huelle);
  for (const [was, p] of [['a', P.spitze], ['d', P.abfall], ['r', P.ende]]) griff(ctx, p[0], p[1], MIX_FARBEN.huelle, zug === was, true);

  ctx.fillStyle = MIX_FARBEN.wertText;
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  ctx.fillText(huelleZeile(M), F.x0, F.y1 + (F.h - F.y1) / 2);
}

function huelleZeile(M) {
  return 'A ' + zeitText(M.a) + '   D ' + zeitText(M.d) + '   S ' + Math.round(clamp(M.s) * 100) + '%   R ' + zeitText(M.r);
}

function huelleGreifen(F, x, y) {
  const P = huellePunkte(F, WERTE.mix);
  let bester = null, abstand = Infinity;
  for (const [was, p] of [['r', P.ende], ['d', P.abfall], ['a', P.spitze]]) {
    const d = Math.hypot(x - p[0], y - p[1]);
    if (d < abstand) { abstand = d; bester = was; }
  }
  return bester;
}

function huelleZiehen(F, was, x, y) {
  const M = WERTE.mix, P = huellePunkte(F, M);
  if (was === 'a') M.a = clamp(zeitRunden(zeitVon((x - F.x0) / P.wa)), 0, ZEIT_MAX);
  else if (was === 'd') {
    M.d = clamp(zeitRunden(zeitVon((x - P.spitze[0]) / P.wd)), 0, ZEIT_MAX);
    M.s = Math.round(clamp((F.y1 - y) / F.ph) * 100) / 100;
  } else M.r = clamp(zeitRunden(zeitVon((x - P.halten[0]) / P.wr)), RELEASE_MIN, ZEIT_MAX);
}

// ---- EQ

const fText = f => f < 1000 ? String(Math.round(f))
  : (f % 1000 === 0 || f >= 10000 ? String(Math.round(f / 1000)) : (f / 1000).toFixed(1)) + 'K';

function filterDb(f, fc, q, hoch) {
  const w = hoch ? fc / f : f / fc;
  return 20 * Math.log10(1 / Math.sqrt((1 - w * w) ** 2 + (w / q) ** 2));
}

function glockeDb(f, fc, g, q) {
  if (!g) return 0;
  const A = Math.pow(10, g / 40), w0 = 2 * Math.PI * fc / EQ_RATE, al = Math.sin(w0) / (2 * q), c = Math.cos(w0);
  const w = 2 * Math.PI * f / EQ_RATE;
  const betrag = (a0, a1, a2) => {
    const re = a0 + a1 * Math.cos(w) + a2 * Math.cos(2 * w), im = -(a1 * Math.sin(w) + a2 * Math.sin(2 * w));
    return re * re + im * im;
  };
  return 10 * Math.log10(betrag(1 + al * A, -2 * c, 1 - al * A) / betrag(1 + al / A, -2 * c, 1 - al / A));
}

// Frequencies and Q as the editor may send them (a switched-off high-pass reads 0) stay in range here.
function bandDb(band, f, M) {
  const b = EQ_BAENDER[band];
  const fc = imBereich(M[b.f], EQ_F[0], EQ_F[1], 1000), q = imBereich(M[b.q], 0.1, 20, 1);
  if (!b.g) return filterDb(f, fc, q, band === 'hp');
  return glockeDb(f, fc, alsZahl(M[b.g]) ?? 0, q);
}

// The response at f in dB, of all bands or of all but one.
function eqAntwort(f, M = WERTE.mix, ohne = null) {
  let db = 0;
  for (const band of ['hp', 'lp', 'b1', 'b2']) if (band !== ohne) db += bandDb(band, f, M);
  return db;
}

const eqX = (F, f) => F.x0 + Math.log(f / 20) / Math.log(1000) * F.pw;
const eqF = (F, x) => 20 * Math.pow(1000, (x - F.x0) / F.pw);
const eqY = (F, db) => F.y0 + F.ph / 2 - db / EQ_DB * (F.ph / 2);
const eqDb = (F, y) => (F.y0 + F.ph / 2 - y) / (F.ph / 2) * EQ_DB;

const imBereich = (v, a, b, sonst) => clamp(alsZahl(v) ?? sonst, a, b);

function eqGriffe(F, M = WERTE.mix) {
  const f = k => imBereich(M[k], EQ_F[0], EQ_F[1], 1000);
  const glocke = k => [eqX(F, f(k)), eqY(F, clamp(eqAntwort(f(k), M), -EQ_DB, EQ_DB))];
  const filter = (k, q) => [eqX(F, f(k)), eqY(F, 20 * Math.log10(imBereich(M[q], RES_GRENZEN[0], RES_GRENZEN[1], 0.707)))];
  return { b1: glocke('b1f'), b2: glocke('b2f'), hp: filter('hp', 'hpq'), lp: filter('lp', 'lpq') };
}

function zeichneEq() {
  const cv = $('cv-eq');
  if (!(cv instanceof HTMLCanvasElement)) return;
  const F = mixFeld(cv);
  if (!F) return;
  const { ctx, fs } = F, M = WERTE.mix;
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(30, 35, 41, 0.08)';
  for (const f of [30, 40, 60, 70, 80, 90, 300, 400, 600, 700, 800, 900, 3000, 4000, 6000, 7000, 8000, 9000]) {
    const x = Math.round(eqX(F, f)) + 0.5;
    ctx.beginPath(); ctx.moveTo(x, F.y0); ctx.lineTo(x, F.y1); ctx.stroke();
  }
  ctx.fillStyle = MIX_FARBEN.text;
  ctx.textBaseline = 'top';
  for (const f of [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]) {
    const x = Math.round(eqX(F, f)) + 0.5;
    ctx.strokeStyle = f === 100 || f === 1000 || f === 10000 ? MIX_FARBEN.stark : MIX_FARBEN.gitter;
    ctx.beginPath(); ctx.moveTo(x, F.y0); ctx.lineTo(x, F.y1); ctx.stroke();
    if (f === 10000) continue;   // its label would touch 20K
    ctx.textAlign = f === 20 ? 'left' : f === 20000 ? 'right' : 'center';
    ctx.fillText(fText(f), f === 20 ? F.x0 : f === 20000 ? F.x1 : x, F.y1 + 0.3 * fs);
  }
  ctx.textAlign = 'left';
  ctx.textBaseline = 'bottom';
  for (const db of [-12, -6, 0, 6, 12]) {
    const y = Math.round(eqY(F, db)) + 0.5;
    ctx.strokeStyle = db === 0 ? MIX_FARBEN.stark : MIX_FARBEN.gitter;
    ctx.beginPath(); ctx.moveTo(F.x0, y); ctx.lineTo(F.x1, y); ctx.stroke();
    if (db) ctx.fillText((db > 0 ? '+' : '') + db, F.x0 + 2, y - 1);
  }
  ctx.strokeStyle = MIX_FARBEN.stark;
  ctx.strokeRect(F.x0 + 0.5, F.y0 + 0.5, F.pw - 1, F.ph - 1);

  ctx.save();
  ctx.beginPath(); ctx.rect(F.x0, F.y0, F.pw, F.ph); ctx.clip();
  const sp = WERTE.spektrum;
  if (Array.isArray(sp) && sp.length >= 2) {
    ctx.beginPath();
    ctx.moveTo(F.x0, F.y1);
    for (let x = 0; x <= F.pw; x++) {
      const u = x / F.pw * (sp.length - 1), i = Math.min(sp.length - 2, Math.floor(u)), k = u - i;
      const a = alsZahl(sp[i]) ?? -72, b = alsZahl(sp[i + 1]) ?? -72;
      const db = clamp(a + (b - a) * k, -72, 0);
      ctx.lineTo(F.x0 + x, F.y1 - (db + 72) / 72 * 0.92 * F.ph);
    }
    ctx.lineTo(F.x1, F.y1);
    ctx.closePath();
    ctx.fillStyle = 'rgba(30, 35, 41, 0.13)';
    ctx.fill();
    ctx.strokeStyle = 'rgba(30, 35, 41, 0.32)';
    ctx.stroke();
  }
  const null0 = eqY(F, 0);
  const kurve = [];
  for (let x = 0; x <= F.pw; x++) kurve.push([F.x0 + x, eqY(F, clamp(eqAntwort(eqF(F, F.x0 + x), M), -EQ_DB, EQ_DB))]);
  kurveZeichnen(ctx, kurve, null0, MIX_FARBEN.eqFuell, MIX_FARBEN.eq);
  ctx.restore();

  const G = eqGriffe(F, M);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  ctx.fillStyle = MIX_FARBEN.text;
  for (const band of ['hp', 'lp']) {
    const [x, y] = G[band];
    ctx.fillText(band.toUpperCase(), x, Math.min(y + 1.4 * fs, F.y1 - 0.8 * fs - fs));
  }
  for (const band of ['b1', 'b2', 'hp', 'lp']) griff(ctx, G[band][0], G[band][1], MIX_FARBEN.eq, MIXZ.band === band, false);
  bandReihe();
}

function eqGreifen(F, x, y) {
  const G = eqGriffe(F);
  let bester = null, abstand = Infinity;
  for (const band of ['b1', 'b2', 'hp', 'lp']) {
    const d = Math.hypot(x - G[band][0], y - G[band][1]);
    if (d < abstand) { abstand = d; bester = band; }
  }
  return bester;
}

const resRunden = q => Math.round(clamp(q, RES_GRENZEN[0], RES_GRENZEN[1]) * 100) / 100;
const gainRunden = g => Math.round(clamp(g, -EQ_DB, EQ_DB) * 10) / 10;
const hpGrenze = (f, M) => Math.min(f, Math.round(M.lp / 1.25));
const lpGrenze = (f, M) => Math.max(f, Math.round(M.hp * 1.25));

function eqZiehen(F, band, x, y) {
  const M = WERTE.mix, b = EQ_BAENDER[band];
  let f = Math.round(clamp(eqF(F, x), EQ_F[0], EQ_F[1]));
  if (band === 'hp') f = hpGrenze(f, M);
  if (band === 'lp') f = lpGrenze(f, M);
  M[b.f] = f;
  if (!b.g) M[b.q] = resRunden(Math.pow(10, eqDb(F, y) / 20));
  else M[b.g] = gainRunden(eqDb(F, y) - eqAntwort(f, M, band));
}

function eqRad(auf) {
  const b = EQ_BAENDER[MIXZ.band], M = WERTE.mix;
  const q = auf ? M[b.q] * 1.12 : M[b.q] / 1.12;
  M[b.q] = Math.round(clamp(q, b.grenzen[0], b.grenzen[1]) * 100) / 100;
}

// ---- band row: three knobs for the selected band

const logPos = (v, a, b) => clamp(Math.log(v / a) / Math.log(b / a)) * 100;

function knopfPosition(band, was, M = WERTE.mix) {
  const b = EQ_BAENDER[band];
  if (was === 'f') return logPos(M[b.f], EQ_F[0], EQ_F[1]);
  if (was === 'g') return b.g ? (M[b.g] + EQ_DB) / (2 * EQ_DB) * 100 : 50;
  return logPos(M[b.q], b.grenzen[0], b.grenzen[1]);
}

function knopfSetzen(band, was, t, M = WERTE.mix) {
  const b = EQ_BAENDER[band];
  t = clamp(t, 0, 100);
  if (was === 'f') {
    let f = Math.round(20 * Math.pow(1000, t / 100));
    if (band === 'hp') f = hpGrenze(f, M);
    if (band === 'lp') f = lpGrenze(f, M);
    M[b.f] = f;
  } else if (was === 'g') {
    if (b.g) M[b.g] = gainRunden(t / 100 * 2 * EQ_DB - EQ_DB);
  } else {
    const [q0, q1] = b.grenzen;
    M[b.q] = Math.round(q0 * Math.pow(q1 / q0, t / 100) * 100) / 100;
  }
}

function zeichneFlachknopf(cv, pos, aktiv) {
  const px = pixelMaler(cv), r = 7.3;
  for (let y = 0; y < 15; y++) for (let x = 0; x < 15; x++) {
    const d = Math.hypot(x - 7, y - 7);
    if (d >= r) continue;
    px(x, y, d > r - 1.1 ? '#16202A' : y < 7 ? '#F4F5F0' : '#D3D6CF');
  }
  if (!aktiv) return;
  const w = (-135 + 270 * pos / 100) * Math.PI / 180;
  for (let s = 0; s <= r - 1.6; s += 0.4) px(Math.round(7 + Math.sin(w) * s), Math.round(7 - Math.cos(w) * s), '#16202A');
}

function bandReihe() {
  const band = MIXZ.band, b = EQ_BAENDER[band], M = WERTE.mix;
  const kennung = [band, M[b.f], b.g ? M[b.g] : '', M[b.q]].join('|');
  if (kennung === MIXZ.reiheKennung) return;
  MIXZ.reiheKennung = kennung;
  text($('eq-name'), b.name);
  const g = b.g ? M[b.g] : null;
  const werte = {
    f: fText(M[b.f]) + ' HZ',
    g: g === null ? '—' : (g > 0 ? '+' : '') + g.toFixed(1) + ' DB',
    q: M[b.q].toFixed(1),
  };
  text($('eqk-q-name'), b.g ? 'Q' : 'RES');
  for (const was of ['f', 'g', 'q']) {
    text($('eqk-' + was + '-wert'), werte[was]);
    const aktiv = was !== 'g' || !!b.g;
    $('eqk-' + was).classList.toggle('blass', !aktiv);
    const cv = $('eqk-' + was + '-bild');
    if (cv instanceof HTMLCanvasElement) zeichneFlachknopf(cv, knopfPosition(band, was), aktiv);
  }
}

// ---- sending and redrawing

function mixSenden() {
  for (const k of Object.keys(MIX_START)) {
    const v = WERTE.mix[k];
    if (v === MIX_GESENDET[k]) continue;
    MIX_GESENDET[k] = v;
    melde('param', { id: 'mix.' + k, wert: v });
  }
}

function zeichneMix() { zeichneHuelle(); zeichneEq(); }

function mixAenderung() { zeichneMix(); mixSenden(); }

function radGeste() {
  gesteAn('mix');
  clearTimeout(MIXZ.radUhr);
  // a drag that began meanwhile keeps the gesture open until its own end
  MIXZ.radUhr = setTimeout(() => { if (!MIXZ.zieht) gesteAus('mix'); }, 700);
}

// A drag on a canvas: grab on pointer down, move while the button is held, end cleanly otherwise.
function mixZiehbar(cv, greifen, ziehen, ende) {
  let zug = null;
  const ort = e => { const r = cv.getBoundingClientRect(); return [e.clientX - r.left, e.clientY - r.top]; };
  ziehbar(cv, {
    an: e => {
      const F = mixFeldMass(cv);
      if (!F) return false;
      gesteAn('mix');
      MIXZ.zieht = true;
      // a press only takes the handle, so a click leaves its values as they are
      zug = greifen(F, ...ort(e));
      zeichneMix();
      return true;
    },
    zieh: e => {
      const F = mixFeldMass(cv);
      if (!F) return;
      ziehen(F, zug, ...ort(e));
      mixAenderung();
    },
    aus: () => { zug = null; MIXZ.zieht = false; ende(); gesteAus('mix'); zeichneMix(); },
  });
}

// The frame's measures without drawing (for pointer input).
function mixFeldMass(cv) {
  const r = cv.getBoundingClientRect();
  if (!(r.width > 0) || !(r.height > 0)) return null;
  const w = r.width, h = r.height, fs = Math.max(7, Math.round(w * 0.03));
  const l = Math.round(0.8 * fs), u = Math.round(1.9 * fs);
  const F = { w, h, fs, x0: l, x1: w - l, y0: l, y1: h - u };
  F.pw = Math.max(1, F.x1 - F.x0);
  F.ph = Math.max(1, F.y1 - F.y0);
  return F;
}

function flachknopfBauen(was, name) {
  const g = element('div', 'eq-knopf');
  g.id = 'eqk-' + was;
  const cv = element('canvas', 'pixelknopf');
  cv.id = 'eqk-' + was + '-bild';
  cv.width = cv.height = 15;
  const n = element('span', 'eq-knopf-name', name);
  n.id = 'eqk-' + was + '-name';
  const w = element('span', 'eq-knopf-wert');
  w.id = 'eqk-' + was + '-wert';
  g.append(cv, n, w);
  const tot = () => was === 'g' && !EQ_BAENDER[MIXZ.band].g;
  let zug = null;
  ziehbar(cv, {
    an: e => {
      if (tot()) return false;
      zug = { y: e.clientY, pos: knopfPosition(MIXZ.band, was) };
      gesteAn('mix');
      MIXZ.zieht = true;
      return true;
    },
    zieh: e => { knopfSetzen(MIXZ.band, was, zug.pos + (zug.y - e.clientY) / 60 * 100); mixAenderung(); },
    aus: () => { MIXZ.zieht = false; gesteAus('mix'); },
  });
  cv.addEventListener('wheel', e => {
    e.preventDefault();
    if (tot() || !e.deltaY) return;
    radGeste();
    knopfSetzen(MIXZ.band, was, knopfPosition(MIXZ.band, was) + (e.deltaY < 0 ? 2 : -2));
    mixAenderung();
  }, { passive: false });
  cv.addEventListener('dblclick', () => {
    if (was !== 'g' || tot()) return;
    WERTE.mix[EQ_BAENDER[MIXZ.band].g] = 0;
    mixAenderung();
  });
  return g;
}

function mixBauen() {
  WERTE.mix = Object.assign({}, MIX_START, WERTE.mix);
  Object.assign(MIX_GESENDET, WERTE.mix);
  const ansicht = element('div', 'ov mixansicht');
  ansicht.id = 'mixansicht';
  ansicht.hidden = true;
  const adsr = element('canvas', 'mix-feld adsr');
  adsr.id = 'cv-adsr';
  adsr.setAttribute('aria-label', 'ADSR');
  const eq = element('canvas', 'mix-feld eq');
  eq.id = 'cv-eq';
  eq.setAttribute('aria-label', 'EQ');
  const reihe = element('div', 'eq-reihe');
  reihe.id = 'eq-reihe';
  const name = element('span', 'eq-name');
  name.id = 'eq-name';
  reihe.append(name, flachknopfBauen('f', 'FREQ'), flachknopfBauen('g', 'GAIN'), flachknopfBauen('q', 'Q'));
  ansicht.append(element('span', 'mix-titel', 'ADSR'), adsr, element('span', 'mix-titel', 'EQ'), eq, reihe);
  $('main').append(ansicht);

  mixZiehbar(adsr, (F, x, y) => { const was = huelleGreifen(F, x, y); MIXZ.huelleZug = { was }; return was; },
    huelleZiehen, () => { MIXZ.huelleZug = null; });
  mixZiehbar(eq, (F, x, y) => { const band = eqGreifen(F, x, y); MIXZ.band = band; return band; }, eqZiehen, () => {});
  eq.addEventListener('wheel', e => {
    e.preventDefault();
    if (!e.deltaY) return;
    radGeste();
    eqRad(e.deltaY < 0);
    mixAenderung();
  }, { passive: false });
  eq.addEventListener('dblclick', () => {
    const b = EQ_BAENDER[MIXZ.band];
    if (!b.g) return;
    WERTE.mix[b.g] = 0;
    mixAenderung();
  });
}

// Editor values: held while the MIX view is dragged; what arrives is what was sent, so it is not sent back.
AUFNAHME.mix = v => {
  if (!istObjekt(v)) return;
  for (const [k, w] of Object.entries(v)) {
    geschuetzt('mix', k, w, x => {
      const n = alsZahl(x);
      if (n === null) return;
      WERTE.mix[k] = n;
      MIX_GESENDET[k] = n;
    });
  }
  if (S.mixOffen) zeichneMix();
};

SLOT.mix = zeichneMix;
SLOT.spektrum = () => { if (S.mixOffen) zeichneEq(); };
const vollNeuVorher = SLOT.vollNeu;
SLOT.vollNeu = () => {
  vollNeuVorher();
  for (const [k] of FX_BALKEN) zeichneBar(k);
  ppZeigen();
  for (const [k] of REGLER) zeichneRegler(k);
  if (S.mixOffen) zeichneMix();
};
BAUEN.push(mixBauen);

Object.assign(PRUEFEN, {
  MIXZ, MIX_GESENDET, zeitText, zeitRunden, fText, eqAntwort, knopfPosition, knopfSetzen, huelleZeile,
  // where a handle or a value lies on the page, in client pixels
  mixOrt(feld, was) {
    const cv = $(feld === 'eq' ? 'cv-eq' : 'cv-adsr'), r = cv.getBoundingClientRect(), F = mixFeldMass(cv);
    if (!F) return null;
    let p;
    if (feld === 'eq') p = eqGriffe(F)[was];
    else { const P = huellePunkte(F, WERTE.mix); p = { a: P.spitze, d: P.abfall, r: P.ende }[was]; }
    return [r.left + p[0], r.top + p[1]];
  },
  eqOrt(f, db) {
    const cv = $('cv-eq'), r = cv.getBoundingClientRect(), F = mixFeldMass(cv);
    return [r.left + eqX(F, f), r.top + eqY(F, db)];
  },
  mixRahmen(feld) {
    const cv = $(feld === 'eq' ? 'cv-eq' : 'cv-adsr'), r = cv.getBoundingClientRect(), F = mixFeldMass(cv);
    return { left: r.left + F.x0, right: r.left + F.x1, top: r.top + F.y0, bottom: r.top + F.y1 };
  },
});
