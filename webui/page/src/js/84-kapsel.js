// Presets as caught creatures: the capsule picture, the small flat-shaded creature inside it (also the
// collection's cells), the save button's capsule symbol, the light ball and the catch animation.

const KAPSEL = {
  bilder: new Map(),    // mode|level|seed|open -> 16 x 22 canvas
  minis: new Map(),     // mode|level|seed|silhouette|size -> canvas
  gemalt: 0,            // capsule pictures drawn, for inspection
  miniGemalt: 0,
  bauen: (mi, lv, saat) => build(mi, lv, saat, 0),   // the generator; replaceable for inspection
};
const FANG = { verformen: 0, strahl: 460 };
const GOLD = [236, 180, 40];
const KAPSEL_W = 16, KAPSEL_H = 22;

const rgba = (c, a = 1) => `rgba(${Math.round(c[0])},${Math.round(c[1])},${Math.round(c[2])},${a})`;

function imOval(x, y, k) {
  const dx = (x + 0.5 - 8) / (7.4 - k), dy = (y + 0.5 - 12.5) / (9.2 - k);
  return dx * dx + dy * dy <= 1;
}

// Rarity needs a level: the egg is never gold.
function kapselSelten(level, saat) { return level > 0 && kobbelWahl(Math.round(saat) || 0).selten; }
function kapselFarbe(mode, level, saat) {
  return kapselSelten(level, saat) ? GOLD : MODES[famVon(mode, saat)].body;
}

function kapselMalen(cv, mode, level, seed, offen) {
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, KAPSEL_W, KAPSEL_H);
  ctx.imageSmoothingEnabled = false;
  const lv = istZahl(level) && level > 0 ? Math.round(level) : 0;
  const saat = Math.round(alsZahl(seed) ?? 0);
  const farbe = kapselFarbe(mode, lv, saat);
  const px = (x, y, f) => { if (y < 0) return; ctx.fillStyle = f; ctx.fillRect(x, y, 1, 1); };
  const rand = (x, y) => imOval(x, y, 0) && !imOval(x, y, 1);

  for (let y = 13; y < KAPSEL_H; y++) for (let x = 0; x < KAPSEL_W; x++) {
    if (!imOval(x, y, 0)) continue;
    const schatten = 1 - 0.4 * (y - 13) / 9;
    px(x, y, rand(x, y) ? INK : rgba(farbe.map(c => Math.min(255, c * schatten + 18))));
  }
  px(4, 15, 'rgba(255,255,255,0.55)');
  px(4, 16, 'rgba(255,255,255,0.35)');

  if (!offen && lv > 0) {
    const mini = miniMonster(famVon(mode, saat), lv, saat, false, 24);
    if (mini.width > 1) {
      ctx.save();
      ctx.beginPath();
      for (let y = 0; y < KAPSEL_H; y++) for (let x = 0; x < KAPSEL_W; x++) if (imOval(x, y, 1)) ctx.rect(x, y, 1, 1);
      ctx.clip();
      ctx.drawImage(mini, 1.5, 2.5, 13, 13);
      ctx.restore();
    }
  }

  const hoch = offen ? 4 : 0;
  for (let y = 0; y <= 12; y++) for (let x = 0; x < KAPSEL_W; x++) {
    if (!imOval(x, y, 0)) continue;
    if (y === 12) px(x, y - hoch, offen || rand(x, y) ? INK : 'rgba(22,32,42,0.85)');
    else px(x, y - hoch, rand(x, y) ? INK : 'rgba(214,236,246,0.32)');
  }
  for (const [x, y, a] of [[5, 4, 1], [4, 5, 1], [4, 6, 0.75], [5, 3, 0.6]]) px(x, y - hoch, `rgba(255,255,255,${a})`);

  if (kapselSelten(lv, saat)) {
    [[1, 3], [14, 6], [0, 15], [15, 18], [13, 1]].forEach(([x, y], i) => px(x, y, i % 2 ? '#FFFFFF' : '#FFE27A'));
    px(5, 16, '#FFF4C0');
    px(4, 17, '#FFF4C0');
  }
  KAPSEL.gemalt++;
  return cv;
}

function kapselBild(mode, level, seed, offen) {
  const schluessel = [mode, level, seed, offen ? 1 : 0].join('|');
  let cv = KAPSEL.bilder.get(schluessel);
  if (!cv) {
    cv = document.createElement('canvas');
    cv.width = KAPSEL_W; cv.height = KAPSEL_H;
    kapselMalen(cv, mode, level, seed, offen);
    KAPSEL.bilder.set(schluessel, cv);
  }
  return cv;
}

// Copies a cached capsule onto a row's own canvas (an element can stand in one place only).
function kapselAuf(cv, mode, level, seed, offen) {
  cv.width = KAPSEL_W; cv.height = KAPSEL_H;
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, KAPSEL_W, KAPSEL_H);
  ctx.drawImage(kapselBild(mode, level, seed, offen), 0, 0);
  return cv;
}

const MINI_LICHT = norm([-0.45, 0.6, -0.66]);
const SILHUETTE = 'rgba(22,32,42,0.82)';

function miniMalen(cv, wesen, silhouette, groesse) {
  const ctx = cv.getContext('2d');
  const c = Math.cos(0.5), s = Math.sin(0.5);
  const drehe = p => [p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c];
  const tris = wesen.tris.map(t => ({ p: t.p.map(drehe), c: t.c }));
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  for (const t of tris) for (const p of t.p) {
    if (p[0] < x0) x0 = p[0]; if (p[0] > x1) x1 = p[0];
    if (p[1] < y0) y0 = p[1]; if (p[1] > y1) y1 = p[1];
  }
  if (!(x1 >= x0)) return;
  const mass = 0.9 * groesse / Math.max(1e-6, x1 - x0, y1 - y0);
  const mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  const bild = p => [groesse / 2 + (p[0] - mx) * mass, groesse / 2 - (p[1] - my) * mass];
  tris.sort((a, b) => (b.p[0][2] + b.p[1][2] + b.p[2][2]) - (a.p[0][2] + a.p[1][2] + a.p[2][2]));
  ctx.lineWidth = 0.6;
  ctx.lineJoin = 'round';
  for (const t of tris) {
    let farbe = SILHUETTE;
    if (!silhouette) {
      let n = norm(kreuz(minus(t.p[1], t.p[0]), minus(t.p[2], t.p[0])));
      if (n[2] > 0) n = mal(n, -1);
      const licht = 0.55 + 0.45 * Math.max(0, punkt(n, MINI_LICHT));
      farbe = rgba((Array.isArray(t.c) ? t.c : [180, 180, 180]).map(k => clamp(k * licht, 0, 255)));
    }
    const [a, b, d] = t.p.map(bild);
    ctx.beginPath();
    ctx.moveTo(a[0], a[1]); ctx.lineTo(b[0], b[1]); ctx.lineTo(d[0], d[1]); ctx.closePath();
    ctx.fillStyle = farbe; ctx.strokeStyle = farbe;
    ctx.fill(); ctx.stroke();
  }
  if (silhouette) return;
  for (const e of wesen.eyes || []) {
    const p = drehe(e.p);
    if (p[2] > 0.2) continue;
    const [x, y] = bild(p);
    const r = Math.max(1.2, e.size * mass * 0.5);
    ctx.fillStyle = '#14181F';
    ctx.beginPath(); ctx.arc(x, y, r, 0, 2 * Math.PI); ctx.fill();
    const seite = Math.max(1, 0.4 * r);
    ctx.fillStyle = '#FFFFFF';
    ctx.fillRect(x - 0.45 * r, y - 0.55 * r, seite, seite);
  }
}

function miniMonster(mode, level, seed, silhouette, groesse = 24) {
  const schluessel = [mode, level, seed, silhouette ? 1 : 0, groesse].join('|');
  let cv = KAPSEL.minis.get(schluessel);
  if (cv) return cv;
  cv = document.createElement('canvas');
  let wesen = null;
  try { wesen = KAPSEL.bauen(mode, level, seed); } catch (e) { wesen = null; }
  if (wesen && Array.isArray(wesen.tris)) {
    cv.width = cv.height = groesse;
    try { miniMalen(cv, wesen, silhouette, groesse); } catch (e) { cv.width = cv.height = 1; }
  } else cv.width = cv.height = 1;   // the empty picture
  KAPSEL.miniGemalt++;
  KAPSEL.minis.set(schluessel, cv);
  return cv;
}

// ---- the save button's symbol: lid (rows 0..5) and base (rows 6..11), so that the lid can swing

const SPEICHER_ZEILEN = ['....####....', '...#wggg#...', '..#wggggg#..', '..#wggggg#..', '..#gggggg#..', '..#gggggg#..',
  '..########..', '..#nnnnnn#..', '..#nLLLLn#..', '..#nLLLLn#..', '...#nnnn#...', '....####....'];
const SPEICHER_FARBEN = { '#': '#16202A', g: '#CFE7F2', w: '#FFFFFF', n: '#2D3F66', L: '#F6F8FC' };
const SVG_NS = 'http://www.w3.org/2000/svg';

// A small icon drawn in the page from pixel rows ('#' set, in the text colour): no font needed.
function pixelSymbol(zeilen, klasse) {
  const svg = document.createElementNS(SVG_NS, 'svg');
  const w = zeilen[0].length, h = zeilen.length;
  svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('pixel-symbol');
  if (klasse) svg.classList.add(klasse);
  zeilen.forEach((zeile, y) => [...zeile].forEach((z, x) => {
    if (z !== '#') return;
    const r = document.createElementNS(SVG_NS, 'rect');
    for (const [k, v] of [['x', x], ['y', y], ['width', 1], ['height', 1], ['fill', 'currentColor']]) r.setAttribute(k, String(v));
    svg.append(r);
  }));
  return svg;
}
const EIMER_ZEILEN = ['..###..', '#######', '.......', '.#####.', '.#.#.#.', '.#.#.#.', '.#.#.#.', '.#####.'];
const STIFT_ZEILEN = ['.....##.', '....#.##', '...#.##.', '..#.##..', '.#.##...', '#.##....', '##......', '#.......'];

function speicherSymbol() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 12 12');
  svg.setAttribute('width', '12');
  svg.setAttribute('height', '12');
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.classList.add('speicher-symbol');
  for (const [name, von, bis] of [['deckel', 0, 6], ['boden', 6, 12]]) {
    const g = document.createElementNS(SVG_NS, 'g');
    g.classList.add('sp-' + name);
    for (let y = von; y < bis; y++) [...SPEICHER_ZEILEN[y]].forEach((z, x) => {
      if (!SPEICHER_FARBEN[z]) return;
      const r = document.createElementNS(SVG_NS, 'rect');
      for (const [k, v] of [['x', x], ['y', y], ['width', 1], ['height', 1], ['fill', SPEICHER_FARBEN[z]]]) r.setAttribute(k, String(v));
      g.append(r);
    });
    svg.append(g);
  }
  return svg;
}

// ---- light ball from a capsule to the creature

function wesenKasten() {
  const main = $('main').getBoundingClientRect();
  const b = S.box;
  if (b && b.x1 > b.x0) return { x: main.left + b.x0 * main.width, y: main.top + b.y0 * main.height, w: (b.x1 - b.x0) * main.width, h: (b.y1 - b.y0) * main.height };
  return { x: main.left + 0.35 * main.width, y: main.top + 0.35 * main.height, w: 0.3 * main.width, h: 0.3 * main.height };
}

function lichtFlug(kapselEl, dann) {
  const weiter = typeof dann === 'function' ? dann : () => {};
  if (!kapselEl || wenigBewegung()) { weiter(); return; }
  const k = kapselEl.getBoundingClientRect(), box = wesenKasten();
  const main = $('main').getBoundingClientRect();
  const von = [k.left + k.width / 2, k.top + 0.3 * k.height], nach = [box.x + box.w / 2, box.y + 0.45 * box.h];
  const apex = [(von[0] + nach[0]) / 2, Math.min(von[1], nach[1]) - 0.25 * box.h];
  const steuer = [2 * apex[0] - (von[0] + nach[0]) / 2, 2 * apex[1] - (von[1] + nach[1]) / 2];
  const auf = t => [0, 1].map(i => (1 - t) * (1 - t) * von[i] + 2 * (1 - t) * t * steuer[i] + t * t * nach[i]);
  const groesse = Math.max(22, 0.32 * box.w);
  const ball = element('div', 'lichtball');
  Object.assign(ball.style, { width: groesse + 'px', height: groesse + 'px', left: -groesse / 2 - main.left + 'px', top: -groesse / 2 - main.top + 'px' });
  $('main').append(ball);
  const stufen = [[0, 0.4, 0.6], [0.55, 1, 1], [0.85, 1.2, 1], [1, 4, 0]];
  const skala = t => { for (let i = 1; i < stufen.length; i++) if (t <= stufen[i][0]) { const [a, sa, oa] = stufen[i - 1], [b, sb, ob] = stufen[i]; const u = (t - a) / (b - a); return [sa + (sb - sa) * u, oa + (ob - oa) * u]; } return [4, 0]; };
  const bilder = [];
  for (let i = 0; i <= 12; i++) {
    const t = i / 12, [x, y] = auf(t), [sk, op] = skala(t);
    bilder.push({ offset: t, transform: `translate(${x}px, ${y}px) scale(${sk})`, opacity: op });
  }
  let fertig = false;
  const ankunft = () => {
    if (fertig) return;
    fertig = true;
    SLOT.funken(10, [255, 255, 255]);
    weiter();
  };
  try { ball.animate(bilder, { duration: 520, easing: 'ease-in-out', fill: 'forwards' }); } catch (e) { /* no animation: the steps still follow */ }
  setTimeout(ankunft, 440);
  setTimeout(() => ball.remove(), 540);
}

// ---- catch: the creature flows as a stream of pixels into the save symbol

const FANGLAUF = { laeuft: false, teilchen: 0, glitzer: 0 };

function einfangenSymbol() { return document.querySelector('#ic-kapsel .speicher-symbol'); }

function deckel(svg, auf, ms, ease) {
  const d = svg && svg.querySelector('.sp-deckel');
  if (!d) return;
  d.style.transformOrigin = '10px 6px';
  d.style.transformBox = 'view-box';
  d.style.transition = `transform ${ms}ms ${ease}`;
  d.style.transform = auf ? 'translate(1.5px, 0) rotate(20deg)' : 'none';
}

function gluehen(svg, an) {
  if (!svg) return;
  svg.style.transition = 'filter 220ms ease';
  svg.style.filter = an ? 'drop-shadow(0 0 2px rgba(255,248,220,0.9)) drop-shadow(0 0 1px #FFFFFF)' : 'none';
}

function einfangen() {
  const svg = einfangenSymbol();
  const schicht = $('cvW');
  if (wenigBewegung() || !(schicht instanceof HTMLCanvasElement) || !schicht.width) { S.hop = 1; return false; }
  deckel(svg, true, 160, 'ease-out');
  gluehen(svg, true);
  const schliessen = () => { deckel(svg, false, 120, 'ease-in'); gluehen(svg, false); };
  setTimeout(() => {
    const LW = schicht.width, LH = schicht.height, b = S.box;
    let daten = null;
    if (b && b.x1 > b.x0) {
      try { daten = schicht.getContext('2d').getImageData(0, 0, LW, LH).data; } catch (e) { daten = null; }
    }
    if (!daten) { schliessen(); return; }
    const main = $('main').getBoundingClientRect();
    const ic = svg ? svg.getBoundingClientRect() : { left: main.left, top: main.top, width: 0, height: 0 };
    const ziel = [(ic.left + ic.width / 2 - main.left) / main.width * LW, (ic.top + 0.4 * ic.height - main.top) / main.height * LH];
    const teile = [];
    const xa = Math.max(0, Math.floor(b.x0 * LW)), xb = Math.min(LW - 1, Math.ceil(b.x1 * LW));
    const ya = Math.max(0, Math.floor(b.y0 * LH)), yb = Math.min(LH - 1, Math.ceil(b.y1 * LH));
    for (let y = ya; y <= yb; y += 2) for (let x = xa; x <= xb; x += 2) {
      const i = (y * LW + x) * 4;
      if (daten[i + 3] < 200) continue;
      teile.push({ x, y, f: `rgb(${daten[i]},${daten[i + 1]},${daten[i + 2]})`, d: Math.hypot(x - ziel[0], y - ziel[1]), s: Math.random() * 14 - 7 });
    }
    if (!teile.length) { schliessen(); return; }
    let nah = Infinity, fern = -Infinity;
    for (const t of teile) { nah = Math.min(nah, t.d); fern = Math.max(fern, t.d); }
    for (const t of teile) t.v = 0.16 * (t.d - nah) / Math.max(1, fern - nah) + Math.random() * 0.04;
    const decke = element('canvas', 'fang-decke');
    decke.width = LW; decke.height = LH;
    schicht.after(decke);
    schicht.style.visibility = 'hidden';
    const ctx = decke.getContext('2d');
    const glitzer = [];
    const t0 = jetzt();
    FANGLAUF.laeuft = true;
    const schritt = () => {
      const e = (jetzt() - t0) / FANG.strahl;
      ctx.clearRect(0, 0, LW, LH);
      let leben = 0;
      for (const t of teile) {
        const roh = (e - t.v) / 0.78;
        if (roh >= 1) continue;
        leben++;
        ctx.fillStyle = t.f;
        if (roh <= 0) { ctx.fillRect(t.x, t.y, 2, 2); continue; }
        const k = [(t.x + ziel[0]) / 2 + t.s, Math.min(t.y, ziel[1]) - 18 + 0.4 * t.s];
        const an = u => [0, 1].map(i => (1 - u) * (1 - u) * [t.x, t.y][i] + 2 * (1 - u) * u * k[i] + u * u * ziel[i]);
        const u = roh * roh, kopf = an(u);
        for (let w = Math.max(0, u - 0.12); w < u; w += 0.02) { const p = an(w); ctx.fillRect(p[0], p[1], 1, 1); }
        ctx.fillRect(kopf[0], kopf[1], 2, 2);
        if (Math.random() < 0.012) glitzer.push({ x: kopf[0], y: kopf[1], t: jetzt(), f: Math.random() < 0.5 ? '#FFFFFF' : '#FFE27A' });
      }
      for (let i = glitzer.length - 1; i >= 0; i--) {
        const g = glitzer[i], alt = jetzt() - g.t;
        if (alt >= 260) { glitzer.splice(i, 1); continue; }
        const arm = alt < 130 ? 2 : 1;
        ctx.fillStyle = g.f;
        ctx.fillRect(g.x - arm, g.y, 2 * arm + 1, 1);
        ctx.fillRect(g.x, g.y - arm, 1, 2 * arm + 1);
      }
      FANGLAUF.teilchen = leben; FANGLAUF.glitzer = glitzer.length;
      if (leben || glitzer.length) { requestAnimationFrame(schritt); return; }
      FANGLAUF.laeuft = false;
      decke.remove();
      deckel(svg, false, 120, 'ease-in');
      if (svg) {
        try {
          svg.animate([{ transform: 'scale(1)' }, { transform: 'translateY(-0.6cqw) scale(1.18)' }, { transform: 'scale(0.95)' }, { transform: 'scale(1)' }],
            { duration: 360, easing: 'ease-out' });
        } catch (x) { /* the bounce is decoration */ }
      }
      setTimeout(() => gluehen(svg, false), 260);
      setTimeout(() => { schicht.style.visibility = ''; S.hop = 1; plopp(); }, 560);
    };
    requestAnimationFrame(schritt);
  }, FANG.verformen);
  return true;
}

function kapselBauen() {
  const knopf = $('ic-kapsel');
  knopf.replaceChildren(speicherSymbol());
}

BAUEN.push(kapselBauen);
Object.assign(PRUEFEN, { KAPSEL, FANG, FANGLAUF, kapselBild, kapselMalen, miniMonster, speicherSymbol, lichtFlug, einfangen,
  kapselFarbe, kapselSelten, SPEICHER_ZEILEN });
