// The status row (LAYER, CHAOS, MULTILEVEL, GLIDE, VIBRATO), the side icons, and the parts that
// exist but are never shown: the STRANGE bar and the modes menu.

const INK = '#16202A';
const REGLER = [['chaos', 'CHAOS'], ['glide', 'GLIDE'], ['vibrato', 'VIBRATO']];
const LAYER_SPERRE = 500;

Object.assign(S, { layerAn: false, layerT: -Infinity, multilevel: false });

function pixelMaler(cv) {
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, cv.width, cv.height);
  return (x, y, farbe) => { ctx.fillStyle = farbe; ctx.fillRect(x, y, 1, 1); };
}

// A 17 x 17 pixel knob: ink disc, rim, face shifted up-left, three highlights, a two-pixel pointer.
function zeichneDrehknopf(cv, wert) {
  const px = pixelMaler(cv);
  for (let y = 0; y < 17; y++) for (let x = 0; x < 17; x++) {
    const d = Math.hypot(x - 8, y - 8), dFace = Math.hypot(x - 7, y - 7);
    if (d > 8.4) continue;
    px(x, y, dFace <= 6.2 ? '#DCE5EA' : d <= 7.2 ? '#AEBCC6' : INK);
  }
  for (const [x, y] of [[4, 5], [5, 4], [6, 4]]) px(x, y, '#F4F8FA');
  const w = (-135 + 270 * clamp(wert, 0, 100) / 100) * Math.PI / 180;
  for (const r of [3.6, 5]) px(Math.round(7 + Math.sin(w) * r), Math.round(7 - Math.cos(w) * r), INK);
}

// LAYER: off grey with one line, on ink-framed with five keys.
function zeichneLayer() {
  const cv = $('sw-layer');
  if (!(cv instanceof HTMLCanvasElement)) return;
  const an = S.layerAn, px = pixelMaler(cv);
  for (let y = 0; y < 17; y++) for (let x = 0; x < 17; x++) {
    const rand = Math.min(x, y, 16 - x, 16 - y);
    if (rand === 0 && (x === 0 || x === 16) && (y === 0 || y === 16)) continue;
    px(x, y, rand === 0 ? (an ? INK : '#7D8790') : rand === 1 ? (an ? '#AEBCC6' : '#A4ACB1') : (an ? '#DCE5EA' : '#BFC6CA'));
  }
  if (an) {
    for (let x = 3; x <= 13; x++) px(x, 2, '#F4F8FA');
    for (const x of [4, 6, 8, 10, 12]) for (let y = 5; y <= 12; y++) px(x, y, INK);
  } else for (let y = 5; y <= 12; y++) px(8, y, '#7D8790');
  const knopf = $('st-layer');
  knopf.setAttribute('aria-pressed', an ? 'true' : 'false');
}

function zeichneMultilevel() {
  $('st-multilevel').setAttribute('aria-pressed', S.multilevel ? 'true' : 'false');
  $('st-multilevel').classList.toggle('an', S.multilevel);
}

function zeichneRegler(k) {
  const cv = $('kn-' + k);
  if (cv instanceof HTMLCanvasElement) zeichneDrehknopf(cv, WERTE[k]);
  $('st-' + k).setAttribute('aria-valuenow', String(WERTE[k]));
}

function reglerSetzen(k, v) {
  const n = clamp(Math.round(v), 0, 100);
  if (n === WERTE[k]) return;
  WERTE[k] = n;
  zeichneRegler(k);
  melde('param', { id: k, wert: n });
}

function reglerBauen(k, name) {
  const gruppe = element('div', 'st-gruppe st-regler');
  gruppe.id = 'st-' + k;
  gruppe.setAttribute('role', 'slider');
  gruppe.setAttribute('aria-label', name);
  gruppe.setAttribute('aria-valuemin', '0');
  gruppe.setAttribute('aria-valuemax', '100');
  const cv = element('canvas', 'pixelknopf');
  cv.id = 'kn-' + k;
  cv.width = cv.height = 17;
  gruppe.append(cv, element('span', 'st-name', name));
  let zug = null;
  ziehbar(cv, {
    an: e => {
      zug = { wert: WERTE[k], x: e.clientX, y: e.clientY, h: cv.getBoundingClientRect().height || 1 };
      gesteAn('sbar');
    },
    zieh: e => reglerSetzen(k, zug.wert + ((zug.y - e.clientY) + (e.clientX - zug.x)) / (2.4 * zug.h) * 100),
    aus: () => gesteAus('sbar'),
  });
  cv.addEventListener('wheel', e => {
    e.preventDefault();
    if (e.deltaY) reglerSetzen(k, WERTE[k] + (e.deltaY < 0 ? 4 : -4));
  }, { passive: false });
  gruppe.addEventListener('pointerenter', () => SLOT.erklaere(k));
  return gruppe;
}

function schalterBauen(id, name, klick, bild) {
  const b = element('button', 'st-gruppe st-schalter');
  b.type = 'button';
  b.id = id;
  b.setAttribute('aria-pressed', 'false');
  b.append(bild, element('span', 'st-name', name));
  b.addEventListener('click', klick);
  b.addEventListener('pointerenter', () => SLOT.erklaere(name.toLowerCase()));
  return b;
}

// ---- side icons: 16 x 16 pixel art

const SEITEN_BILDER = {
  presets: ['................', '................', '.#####..........', '#ooooo#.........', '#oooooo#######..', '#oooooooooooo#..',
    '#############...', '#ooooooooooooo#.', '#ooooooooooooo#.', '#ooooooooooooo#.', '#ooooooooooooo#.', '#ooooooooooooo#.',
    '#ooooooooooooo#.', '###############.', '................', '................'],
  kapsel: ['................', '.....######.....', '....#oooooo#....', '...#oo####oo#...', '..#oo#....#oo#..', '..#o#......#o#..',
    '..############..', '..#xxxxxxxxxx#..', '..#xxxx##xxxx#..', '..#xxx####xxx#..', '..#xxxx##xxxx#..', '...#xxxxxxxx#...',
    '....#xxxxxx#....', '.....######.....', '................', '................'],
  wuerfel: ['................', '..############..', '.#oooooooooooo#.', '.#o##oooooo##o#.', '.#o##oooooo##o#.', '.#oooooooooooo#.',
    '.#oooooooooooo#.', '.#oooooo##ooooo#', '.#oooooo##ooooo#', '.#oooooooooooo#.', '.#oooooooooooo#.', '.#o##oooooo##o#.',
    '.#o##oooooo##o#.', '.#oooooooooooo#.', '..############..', '................'],
  zurueck: ['................', '..############..', '.#oooooooooooo#.', '.#oooo#ooooooo#.', '.#ooo##ooooooo#.', '.#oo#######ooo#.',
    '.#ooo##oooo#oo#.', '.#oooo#ooooo#o#.', '.#oooooooooo#o#.', '.#oooooooooo#o#.', '.#ooooooooo#oo#.', '.#ooo######ooo#.',
    '.#oooooooooooo#.', '.#oooooooooooo#.', '..############..', '................'],
};
const SEITEN_FARBEN = { '#': INK, o: '#ECEDE7', x: '#7FE0C2' };

function seitenBild(name) {
  const cv = element('canvas', 'seiten-bild');
  cv.width = cv.height = 16;
  const px = pixelMaler(cv);
  SEITEN_BILDER[name].forEach((zeile, y) => [...zeile].forEach((c, x) => { if (SEITEN_FARBEN[c]) px(x, y, SEITEN_FARBEN[c]); }));
  return cv;
}

function modiMenueZu() { $('modi-liste').hidden = true; }

function statusreiheBauen() {
  const main = $('main');
  WERTE.strange = 50;

  const reihe = element('div', 'ov statusreihe');
  reihe.id = 'statusreihe';
  const layerBild = element('canvas', 'pixelknopf');
  layerBild.id = 'sw-layer';
  layerBild.width = layerBild.height = 17;
  const multiBild = element('span', 'ml-kasten');
  reihe.append(
    schalterBauen('st-layer', 'LAYER', () => {
      S.layerAn = !S.layerAn;
      S.layerT = jetzt();
      zeichneLayer();
      melde('layer', { an: S.layerAn });
    }, layerBild),
    reglerBauen('chaos', 'CHAOS'),
    schalterBauen('st-multilevel', 'MULTILEVEL', () => {
      S.multilevel = !S.multilevel;
      zeichneMultilevel();
      melde('multilevel', { an: S.multilevel });
    }, multiBild),
    reglerBauen('glide', 'GLIDE'),
    reglerBauen('vibrato', 'VIBRATO'));
  main.append(reihe);

  const seiten = element('div', 'ov seiten');
  seiten.id = 'seiten';
  for (const [id, bild, name, fn] of [
    ['ic-presets', 'presets', 'Presets', () => SLOT.sidePresets()],
    ['ic-kapsel', 'kapsel', 'Capture', () => SLOT.sideKapsel()],
    ['ic-wuerfel', 'wuerfel', 'Randomize', () => SLOT.sideWuerfel()],
    ['ic-wuerfelZurueck', 'zurueck', 'Undo randomize', () => SLOT.sideWuerfelZurueck()],
  ]) {
    const b = element('button', 'seiten-knopf');
    b.type = 'button';
    b.id = id;
    b.setAttribute('aria-label', name);
    b.append(seitenBild(bild));
    b.addEventListener('click', fn);
    seiten.append(b);
  }
  $('ic-wuerfelZurueck').hidden = true;
  main.append(seiten);

  // Exists, never shown: the STRANGE bar (value 50, never sent) with the next-level mark, and the modes menu.
  const strange = element('div', 'ov strangebar');
  strange.id = 'strangebar';
  strange.hidden = true;
  const marke = element('span', 'naechst-marke');
  marke.id = 'naechst-marke';
  strange.append(element('span', 'st-name', 'STRANGE'), marke);
  const modi = element('div', 'ov modi');
  modi.id = 'modi';
  modi.hidden = true;
  const modiIcon = element('button', 'modi-icon');
  modiIcon.type = 'button';
  modiIcon.id = 'modi-icon';
  modiIcon.setAttribute('aria-label', 'Modes');
  const liste = element('div', 'modi-liste');
  liste.id = 'modi-liste';
  liste.hidden = true;
  modi.append(modiIcon, liste);
  main.append(strange, modi);

  for (const [k] of REGLER) zeichneRegler(k);
  zeichneLayer();
  zeichneMultilevel();
}

// ---- intake: knob values wait while one of them is dragged; LAYER keeps a fresh click

for (const [k] of REGLER) {
  AUFNAHME[k] = v => geschuetzt('sbar', k, v, w => {
    const n = alsZahl(w);
    if (n === null) return;
    WERTE[k] = clamp(Math.round(n), 0, 100);
    zeichneRegler(k);
  });
}
AUFNAHME.strange = () => {};   // its control is never shown
AUFNAHME.layer = v => {
  const an = v === true;
  if (an !== S.layerAn && jetzt() - S.layerT < LAYER_SPERRE) return;
  S.layerAn = an;
  zeichneLayer();
};
AUFNAHME.multilevel = v => { S.multilevel = v === true; zeichneMultilevel(); };
AUFNAHME.hinweis = v => { WERTE.hinweis = v; text($('naechst-marke'), typeof v === 'string' ? v : ''); };
AUFNAHME.kannWuerfelZurueck = v => { WERTE.kannWuerfelZurueck = v; $('ic-wuerfelZurueck').hidden = v !== true; };

BAUEN.push(statusreiheBauen);
Object.assign(PRUEFEN, { zeichneDrehknopf });
