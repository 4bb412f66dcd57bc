// The FX view: five stepped pixel bars and the delay's PING-PONG switch.

const FX_START = { dlw: 30, dlt: 45, sat: 35, rev: 40, cho: 15, pp: 0 };
const FX_BALKEN = [
  ['dlw', 'DRY/WET', '#7FE0C2', 'DELAY DRY/WET'],
  ['dlt', 'TIME', '#4FB497', 'DELAY TIME'],
  ['sat', 'SATURATION', '#F07F6B', 'SATURATION'],
  ['rev', 'REVERB', '#8FC4E4', 'REVERB'],
  ['cho', 'CHORUS', '#B7A2EA', 'CHORUS'],
];
const FX_FARBE = Object.fromEntries(FX_BALKEN.map(([k, , farbe]) => [k, farbe]));
const NOTENWERTE = ['1/16', '1/8', '1/4', '1/2', '1/1'];
const SEGMENTE = 16;

// The delay runs in tempo-synced steps: its value shows as the note value it selects.
function fxText(k, v) {
  if (k === 'dlt') return NOTENWERTE[clamp(Math.round(v / 25), 0, 4)];
  return String(Math.round(v));
}

// Redraws one bar and sends its value (muted while the editor's values are applied).
function zeichneBar(k) {
  const v = clamp(alsZahl(WERTE.fx[k]) ?? 0, 0, 100);
  const voll = Math.round(v / 100 * SEGMENTE);
  const balken = $('fx-' + k);
  [...balken.children].forEach((seg, i) => {
    const an = i < voll;
    seg.classList.toggle('an', an);
    seg.style.background = an ? FX_FARBE[k] : '';
    seg.style.opacity = an ? (0.45 + 0.55 * i / (SEGMENTE - 1)).toFixed(3) : '';
  });
  const t = fxText(k, v);
  text($('fxw-' + k), t);
  balken.setAttribute('aria-valuenow', String(v));
  balken.setAttribute('aria-valuetext', t);
  melde('param', { id: 'fx.' + k, wert: v });
}

function ppZeigen() {
  const an = alsZahl(WERTE.fx.pp) >= 0.5;
  $('fx-pp').classList.toggle('an', an);
  $('fx-pp').setAttribute('aria-pressed', an ? 'true' : 'false');
}

function fxSetzen(k, v) {
  WERTE.fx[k] = clamp(Math.round(v), 0, 100);
  zeichneBar(k);
}

function fxBalkenBauen(k, name, zugang) {
  const zeile = element('div', 'fx-zeile');
  const balken = element('div', 'fx-balken');
  balken.id = 'fx-' + k;
  balken.tabIndex = 0;
  balken.setAttribute('role', 'slider');
  balken.setAttribute('aria-label', zugang);
  balken.setAttribute('aria-valuemin', '0');
  balken.setAttribute('aria-valuemax', '100');
  for (let i = 0; i < SEGMENTE; i++) {
    const seg = element('span', 'fx-seg');
    seg.style.height = (34 + 66 * i / (SEGMENTE - 1)).toFixed(2) + '%';
    balken.append(seg);
  }
  const wert = element('span', 'fx-wert');
  wert.id = 'fxw-' + k;
  zeile.append(element('span', 'fx-name', name), balken, wert);

  const ausX = e => {
    const r = balken.getBoundingClientRect();
    return clamp((e.clientX - r.left) / (r.width || 1), 0, 1) * 100;
  };
  ziehbar(balken, {
    an: e => { gesteAn('fx'); fxSetzen(k, ausX(e)); },
    zieh: e => { const v = Math.round(ausX(e)); if (v !== WERTE.fx[k]) fxSetzen(k, v); },
    aus: () => gesteAus('fx'),
  });
  balken.addEventListener('keydown', e => {
    const schritt = { ArrowRight: 5, ArrowUp: 5, ArrowLeft: -5, ArrowDown: -5 }[e.key];
    if (!schritt) return;
    e.preventDefault();
    fxSetzen(k, (alsZahl(WERTE.fx[k]) ?? 0) + schritt);
  });
  return zeile;
}

function fxBauen() {
  WERTE.fx = Object.assign({}, FX_START, WERTE.fx);
  const ansicht = element('div', 'ov fxansicht');
  ansicht.id = 'fxansicht';
  ansicht.hidden = true;
  const delay = element('div', 'fx-gruppe');
  const kopf = element('div', 'fx-kopf');
  const pp = element('button', 'fx-pp', 'PING-PONG');
  pp.type = 'button';
  pp.id = 'fx-pp';
  pp.addEventListener('click', () => {
    WERTE.fx.pp = alsZahl(WERTE.fx.pp) >= 0.5 ? 0 : 1;
    ppZeigen();
    melde('param', { id: 'fx.pp', wert: WERTE.fx.pp });
  });
  kopf.append(element('span', 'fx-titel', 'DELAY'), pp);
  delay.append(kopf);
  ansicht.append(delay);
  for (const [k, name, , zugang] of FX_BALKEN) {
    const zeile = fxBalkenBauen(k, name, zugang);
    if (k === 'dlw' || k === 'dlt') delay.append(zeile);
    else { const g = element('div', 'fx-gruppe'); g.append(zeile); ansicht.append(g); }
  }
  $('main').append(ansicht);
  for (const [k] of FX_BALKEN) zeichneBar(k);
  ppZeigen();
}

// Editor values: held while a bar is dragged; fx.col is kept without a control.
AUFNAHME.fx = v => {
  if (!istObjekt(v)) return;
  for (const [k, w] of Object.entries(v)) {
    if (!(k in FX_FARBE) && k !== 'pp') { WERTE.fx[k] = w; continue; }
    geschuetzt('fx', k, w, x => {
      const n = alsZahl(x);
      if (n === null) return;
      WERTE.fx[k] = k === 'pp' ? n : clamp(n, 0, 100);
      if (k === 'pp') ppZeigen(); else zeichneBar(k);
    });
  }
};

BAUEN.push(fxBauen);
Object.assign(PRUEFEN, { zeichneBar, ppZeigen, fxText });
