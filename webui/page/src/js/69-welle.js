// The GENERATED side of the ONE-SHOTS view: the big wave with its START and END flags, the
// transport (LOOP, MULTIPOINT, REVERSE, PRINT and its undo, export), GAIN, OCT, SYNC and tempo,
// hold-to-repeat for the small arrows, and the row of the level's layers.

const WV = { start: 0.04, ende: 0.86, loop: true, reverse: false, multi: false, prints: [], blitz: -Infinity, druckT: -Infinity };
const TEMPO = { sync: true, bpm: 120, jetzt: 120, vomWirt: false, ebene: 0, gedehnt: false };
const SCHICHTEN = [];
const FIGUR = '\u2007';
const GRAU_WELLE = 'rgba(30,35,41,0.16)';

const gainText = n => (n > 0 ? '+' + n : n === 0 ? FIGUR + '0' : String(n)) + ' DB';
const oktText = n => (n > 0 ? '+' + n : String(n));
const bpmText = x => String(Math.round(x * 10) / 10);

// ---- wave data

// The level's placeholder when the editor sent no wave: the filled slots' name envelopes, then a
// few cuts that are reversed or smeared, the same for the same slots, seed, level and mode.
function platzhalter(n) {
  const aus = new Float32Array(n);
  const voll = SLOTS.filter(s => s.voll);
  const teile = voll.length ? voll : [{ name: '' }];
  teile.forEach((s, k) => {
    const a = Math.floor(k * n / teile.length), b = Math.floor((k + 1) * n / teile.length);
    aus.set(slotHuelle(s.name, b - a), a);
  });
  const r = mul(state.seed * 7919 + state.level * 31 + state.mode);
  const schritte = Math.min(14, 2 + Math.floor(Math.log2(1 + Math.max(0, state.level))));
  for (let s = 0; s < schritte; s++) {
    const a = Math.floor(r() * n * 0.85), len = Math.floor(n * (0.04 + 0.1 * r()));
    const ende = Math.min(n, a + len);
    if (r() < 0.5) aus.set(aus.slice(a, ende).reverse(), a);
    else { const alt = aus.slice(); for (let j = a; j < ende; j++) aus[j] = 0.6 * alt[j] + 0.4 * (j >= 6 ? alt[j - 6] : 0); }
  }
  let max = 0;
  for (const x of aus) if (x > max) max = x;
  if (max > 0) for (let i = 0; i < n; i++) aus[i] /= max;
  return aus;
}

function welleDaten(n) {
  if (VORNA_IN.welle && VORNA_IN.welle.length) return spalten(VORNA_IN.welle, n, true);
  if (istObjekt(WERTE.tasten) && WERTE.tasten.klingt === false) return new Float32Array(n);
  return platzhalter(n);
}

// ---- the big wave, every frame while it is shown

function welleBild(t) {
  const cv = $('grosswelle');
  if (!(cv instanceof HTMLCanvasElement) || LIB.quelle !== 'gen' || S.ansicht !== 'welle') return;
  const q = cv.getBoundingClientRect();
  if (!(q.width > 0 && q.height > 0)) return;
  const pitch = retroPitch($('main').getBoundingClientRect().width);
  const W = Math.max(8, Math.round(q.width / pitch)), Hh = Math.max(8, Math.round(q.height / pitch));
  if (cv.width !== W) cv.width = W;
  if (cv.height !== Hh) cv.height = Hh;
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, W, Hh);
  const b0 = Math.round(0.14 * Hh), b1 = Math.round(0.8 * Hh), mitte = (b0 + b1) / 2, halb = (b1 - b0) / 2;
  const sx = Math.min(W - 2, Math.round(WV.start * W)), ex = Math.min(W - 1, Math.max(sx + 1, Math.round(WV.ende * W)));
  ctx.fillStyle = 'rgba(30,35,41,0.07)';
  for (let k = 1; k < 8; k++) ctx.fillRect(Math.round(k * W / 8), b0, 1, b1 - b0);
  ctx.fillRect(0, Math.round(mitte), W, 1);
  if (WV.loop) {
    ctx.fillStyle = 'rgba(194,134,15,0.10)'; ctx.fillRect(sx, b0, ex - sx + 1, b1 - b0);
    ctx.fillStyle = '#C2860F'; ctx.fillRect(sx, b1, ex - sx + 1, 1);
  }
  const werte = welleDaten(W), farbe = welleFarbe();
  for (let x = 0; x < W; x++) {
    const h = Math.max(1, Math.round(2 * werte[x] * halb));
    ctx.fillStyle = x >= sx && x <= ex ? farbe : GRAU_WELLE;
    ctx.fillRect(x, Math.round(mitte - h / 2), 1, h);
  }
  ctx.fillStyle = 'rgba(30,35,41,0.62)';
  for (const p of WERTE.playheads || []) { const n = alsZahl(p); if (n !== null) ctx.fillRect(Math.round(clamp(n) * (W - 1)), b0, 1, b1 - b0); }
  const fahne = (x, farbe, rechts, name) => {
    const oben = Math.round(b0 - 0.02 * Hh), bw = 0.07 * W, bh = 0.06 * Hh;
    ctx.fillStyle = farbe;
    ctx.fillRect(x, oben, 1, b1 - oben);
    ctx.beginPath();
    ctx.moveTo(x + 0.5, oben); ctx.lineTo(x + 0.5 + (rechts ? bw : -bw), oben + bh / 2); ctx.lineTo(x + 0.5, oben + bh); ctx.fill();
    ctx.font = `${Math.max(4, 0.027 * W)}px Silkscreen`;
    ctx.textAlign = rechts ? 'left' : 'right';
    ctx.fillText(name, x + (rechts ? 0.085 : -0.085) * W, b0 - 0.03 * Hh);
  };
  fahne(sx, '#2E9E80', true, 'START');
  fahne(ex, '#D0583F', false, 'END');
  const blitz = (t - WV.blitz) / 350;
  if (blitz >= 0 && blitz < 1) { ctx.fillStyle = `rgba(255,255,255,${0.8 * (1 - blitz)})`; ctx.fillRect(0, 0, W, Hh); }
  WV.gezeichnet = { W, sx, ex, b0, b1 };
}

// START and END: the press grabs the nearer flag (END on a tie), END right of the end, START left
// of the start; moving sets it.
function flaggenGriff(cv) {
  let welche = null;
  const x = e => { const q = cv.getBoundingClientRect(); return clamp((e.clientX - q.left) / Math.max(1, q.width)); };
  const setze = f => {
    if (welche === 'start') WV.start = Math.max(0, Math.min(f, WV.ende - 0.03));
    else WV.ende = Math.min(1, Math.max(f, WV.start + 0.03));
    const k = welche === 'start' ? 'welleStart' : 'welleEnde';
    WERTE[k] = WV[welche];
    melde('param', { id: welche === 'start' ? 'welle.start' : 'welle.ende', wert: Math.round(WV[welche] * 10000) / 10000 });
  };
  ziehbar(cv, {
    an: e => {
      const f = x(e);
      welche = f > WV.ende ? 'ende' : f < WV.start ? 'start' : Math.abs(f - WV.start) < Math.abs(f - WV.ende) ? 'start' : 'ende';
      gesteAn('welle');
    },
    zieh: e => setze(x(e)),
    aus: () => gesteAus('welle'),
  });
}

// ---- buttons that repeat while held, and the export grip

// A held button acts at once and then after each pause(n) (n actions so far) until released,
// left, cancelled, disabled or gone. The browser's own click after the release is swallowed.
function wiederholen(el, fn, pause) {
  let uhr = 0, n = 0, los = -Infinity;
  const stopp = () => { clearTimeout(uhr); uhr = 0; };
  const schritt = () => {
    if (!el.isConnected || el.disabled) { stopp(); return; }
    fn(n++);
    uhr = setTimeout(schritt, pause(n));
  };
  el.addEventListener('pointerdown', e => {
    if (el.disabled || e.button !== 0) return;
    e.preventDefault();
    try { el.setPointerCapture(e.pointerId); } catch (x) { /* synthetic pointer */ }
    n = 0;
    schritt();
  });
  for (const art of ['pointerup', 'pointercancel', 'pointerleave', 'lostpointercapture']) el.addEventListener(art, () => { if (uhr) los = jetzt(); stopp(); });
  el.addEventListener('click', e => { if (jetzt() - los < 60 || e.detail > 0) { e.preventDefault(); e.stopImmediatePropagation(); } });
}

// Small arrows: first repeat at 380 ms, six repeats 110 ms apart (to 930 ms), then every 55 ms.
const halten = (el, fn) => wiederholen(el, fn, n => (n === 1 ? 380 : n <= 6 ? 110 : 55));

// Tempo arrows: 320 ms apart for the first four steps, then every 70 ms; 5 BPM from the 14th step.
const tempoHalten = (el, richtung) => wiederholen(el, i => tempoSchritt(richtung * (i + 1 >= 14 ? 5 : 1)), n => (n < 4 ? 320 : 70));

// Click, or a drag of more than 6 px that hands the file to the host.
function exportGriff(el, klick, ziehen) {
  let von = null, gezogen = false, gezogenT = -Infinity;
  el.addEventListener('pointerdown', e => {
    if (e.button !== 0) return;
    von = { x: e.clientX, y: e.clientY, id: e.pointerId };
    gezogen = false;
    try { el.setPointerCapture(e.pointerId); } catch (x) { /* synthetic pointer */ }
  });
  el.addEventListener('pointermove', e => {
    if (!von || gezogen) return;
    if (Math.hypot(e.clientX - von.x, e.clientY - von.y) > 6) {
      gezogen = true;
      gezogenT = jetzt();
      try { el.releasePointerCapture(von.id); } catch (x) { /* already released */ }
      ziehen();
    }
  });
  // a click right after a drag is part of it
  el.addEventListener('pointerup', () => { if (von && !gezogen && jetzt() - gezogenT > 400) el.dataset.klick = '1'; von = null; });
  el.addEventListener('click', e => {
    e.stopPropagation();
    if (el.dataset.klick === '1' && klick) klick();
    el.dataset.klick = '';
  });
}

// ---- GAIN, OCT, tempo

function gainZeigen() {
  const n = WERTE.gain;
  text($('gain-wert'), gainText(n));
  $('gain-ab').disabled = n <= -24;
  $('gain-auf').disabled = n >= 24;
}
function gainSchritt(d) {
  const n = clamp(WERTE.gain + d, -24, 24);
  if (n === WERTE.gain) return;
  WERTE.gain = n;
  gainZeigen();
  melde('gain', { db: n });
}

function oktZeigen() {
  const n = WERTE.oct || 0;
  text($('okt-wert'), oktText(n));
  $('okt').classList.toggle('an', n !== 0);
  $('okt-ab').disabled = n <= -3;
  $('okt-auf').disabled = n >= 3;
}
function oktSchritt(d) {
  const n = clamp((WERTE.oct || 0) + d, -3, 3);
  if (n === (WERTE.oct || 0)) return;
  WERTE.oct = n;
  oktZeigen();
  melde('param', { id: 'oct', wert: n });
}

function tempoZeigen() {
  const jetztBpm = TEMPO.vomWirt ? TEMPO.jetzt : TEMPO.bpm;
  const gedehnt = TEMPO.sync && TEMPO.gedehnt && TEMPO.ebene > 0 && TEMPO.ebene !== jetztBpm;
  text($('tempo-wert'), (gedehnt ? bpmText(TEMPO.ebene) + '→' : '') + bpmText(jetztBpm) + ' BPM');
  $('tempo').classList.toggle('wirt', TEMPO.vomWirt);
  $('tempo-ab').disabled = TEMPO.vomWirt || TEMPO.bpm <= 40;
  $('tempo-auf').disabled = TEMPO.vomWirt || TEMPO.bpm >= 240;
  $('sync').classList.toggle('an', TEMPO.sync);
  $('sync').setAttribute('aria-pressed', TEMPO.sync ? 'true' : 'false');
}
function tempoSchritt(d) {
  if (TEMPO.vomWirt) return;
  const n = clamp(Math.round(TEMPO.bpm + d), 40, 240);
  if (n === TEMPO.bpm) return;
  TEMPO.bpm = n;
  TEMPO.jetzt = n;
  tempoZeigen();
  melde('param', { id: 'tempo', wert: n });
}

// ---- transport

function schalterZeigen() {
  for (const [id, an] of [['t-loop', WV.loop], ['t-multi', WV.multi], ['t-rueck', WV.reverse]]) {
    $(id).classList.toggle('an', an);
    $(id).setAttribute('aria-pressed', an ? 'true' : 'false');
  }
  const zurueck = $('t-zurueck');
  zurueck.hidden = !(WV.prints.length > 0);
  zurueck.disabled = WERTE.kannUndoPrint === false;
}

function transport(was) {
  const feld = { loop: 'loop', multi: 'multi', rueck: 'reverse' }[was];
  WV[feld] = !WV[feld];
  if (feld === 'loop') WERTE.loop = WV.loop;
  if (feld === 'reverse') WERTE.reverse = WV.reverse;
  melde({ loop: 'loop', multi: 'multiPoint', rueck: 'reverse' }[was], { an: WV[feld] });
  schalterZeigen();
  SLOT.alleSchalter(was);
}

function drucken() {
  melde('print');
  WV.prints.push(1);
  WV.blitz = jetzt();
  const b = $('t-print');
  b.classList.remove('stoss'); void b.offsetWidth; b.classList.add('stoss');
  schalterZeigen();
}

function druckZurueck() {
  if ($('t-zurueck').disabled) return;
  melde('zurueck');
  WV.prints.pop();
  schalterZeigen();
}

// ---- the layer row

const hoerbar = (l, liste) => (liste.some(x => x.solo) ? !!l.solo : !l.mute);

function schichtReihe(bereich) {
  bereich.replaceChildren();
  const reihe = element('div', 'schichten');
  reihe.id = 'schichten';
  SCHICHTEN.forEach((l, i) => reihe.append(schichtKachel(l, i)));
  bereich.append(reihe);
  for (const cv of reihe.querySelectorAll('canvas')) {
    const l = SCHICHTEN[Number(cv.dataset.nr)];
    miniWelle(cv, l.welle, l.name, hoerbar(l, SCHICHTEN) ? welleFarbe() : 'rgba(30,35,41,0.25)', false);
  }
}

function wackeln(el) { el.classList.remove('wackel'); void el.offsetWidth; el.classList.add('wackel'); setTimeout(() => el.classList.remove('wackel'), 350); }

function schichtKachel(l, i) {
  const nr = i + 1;
  const el = element('div', 'schicht' + (hoerbar(l, SCHICHTEN) ? '' : ' still') + (l.pin ? ' gehalten' : ''));
  el.dataset.nr = String(nr);
  const cv = element('canvas', 'schicht-welle');
  cv.dataset.nr = String(i);
  const knoepfe = element('div', 'schicht-knoepfe');
  const schalter = (feld, inhalt, name, typ) => {
    const b = element('button', 'schicht-' + feld + (l[feld] ? ' an' : ''), inhalt);
    b.type = 'button';
    b.setAttribute('aria-label', name + ' layer ' + nr);
    b.setAttribute('aria-pressed', l[feld] ? 'true' : 'false');
    b.addEventListener('click', () => {
      const probe = SCHICHTEN.map((x, k) => (k === i ? Object.assign({}, x, { [feld]: !x[feld] }) : x));
      if (feld !== 'pin' && !probe.some(x => hoerbar(x, probe))) { wackeln(el); return; }
      if (feld === 'pin' && !l.pin && SCHICHTEN.filter(x => x.pin).length >= 3) { wackeln(el); return; }
      l[feld] = !l[feld];
      melde(typ, { nr, an: l[feld] });
      slotZeilenNeu();
    });
    return b;
  };
  const ausfuhr = element('button', 'schicht-export');
  ausfuhr.type = 'button';
  ausfuhr.setAttribute('aria-label', 'Export layer ' + nr);
  const hin = ziehen => melde('schichtExport', { nr, ziehen });
  exportGriff(ausfuhr, () => hin(false), () => hin(true));
  exportGriff(cv, null, () => hin(true));
  const stern = schalter('pin', '★', 'Keep', 'schichtPin');
  stern.addEventListener('pointerenter', () => SLOT.erklaere('pin'));
  knoepfe.append(schalter('mute', 'M', 'Mute', 'schichtMute'), schalter('solo', 'S', 'Solo', 'schichtSolo'), stern, ausfuhr);
  el.append(element('span', 'schicht-name', l.name), cv, knoepfe);
  return el;
}

// ---- build

function welleGenBauen() {
  const gen = $('welle-gen');
  const knopf = (id, inhalt, name, klasse = 'wk') => {
    const b = element('button', klasse, inhalt);
    b.type = 'button';
    b.id = id;
    if (name) b.setAttribute('aria-label', name);
    return b;
  };
  const kopf = element('div', 'welle-kopf');
  const gruppe = (id, ab, wert, auf, erklaerung) => {
    const g = element('div', 'wk-gruppe');
    g.id = id;
    g.append(ab, wert, auf);
    g.addEventListener('pointerenter', () => SLOT.erklaere(erklaerung));
    return g;
  };
  const gainAb = knopf('gain-ab', null, 'Gain down', 'pfeilchen ab'), gainAuf = knopf('gain-auf', null, 'Gain up', 'pfeilchen auf');
  const gainWert = element('span', 'wk-wert gain-wert');
  gainWert.id = 'gain-wert';
  halten(gainAb, () => gainSchritt(-1));
  halten(gainAuf, () => gainSchritt(1));
  const oktAb = knopf('okt-ab', null, 'Octave down', 'pfeilchen ab'), oktAuf = knopf('okt-auf', null, 'Octave up', 'pfeilchen auf');
  const oktWert = element('span', 'wk-wert okt-wert');
  oktWert.id = 'okt-wert';
  halten(oktAb, () => oktSchritt(-1));
  halten(oktAuf, () => oktSchritt(1));
  const tempoAb = knopf('tempo-ab', null, 'Slower', 'pfeilchen ab'), tempoAuf = knopf('tempo-auf', null, 'Faster', 'pfeilchen auf');
  const tempoWert = element('span', 'wk-wert tempo-wert');
  tempoWert.id = 'tempo-wert';
  tempoHalten(tempoAb, -1);
  tempoHalten(tempoAuf, 1);
  const sync = knopf('sync', 'SYNC', null, 'wk schalter');
  sync.addEventListener('click', () => { TEMPO.sync = !TEMPO.sync; tempoZeigen(); melde('sync', { an: TEMPO.sync }); });
  sync.addEventListener('pointerenter', () => SLOT.erklaere('sync'));
  const tempo = gruppe('tempo', tempoAb, tempoWert, tempoAuf, 'tempo');
  const synczeile = element('div', 'wk-sync');
  synczeile.append(sync, tempo);
  kopf.append(gruppe('gain', gainAb, gainWert, gainAuf, 'gain'), gruppe('okt', oktAb, oktWert, oktAuf, 'oct'), synczeile);

  const cv = element('canvas', 'grosswelle');
  cv.id = 'grosswelle';
  flaggenGriff(cv);

  const leiste = element('div', 'welle-leiste');
  const schalter = [['t-loop', 'LOOP', 'loop'], ['t-multi', 'MULTIPOINT', 'multi'], ['t-rueck', 'REVERSE', 'rueck']].map(([id, name, was]) => {
    const b = knopf(id, name, null, 'wk schalter');
    b.addEventListener('click', () => transport(was));
    return b;
  });
  const print = knopf('t-print', 'PRINT', null, 'wk');
  print.addEventListener('click', drucken);
  const zurueck = knopf('t-zurueck', 'UNDO PRINT', null, 'wk');
  zurueck.addEventListener('click', druckZurueck);
  const ausfuhr = knopf('t-export', null, 'Export', 'wk export');
  exportGriff(ausfuhr, () => melde('export', {}), () => melde('exportZiehen', {}));
  ausfuhr.addEventListener('pointerenter', () => SLOT.erklaere('export'));
  leiste.append(...schalter, print, zurueck, ausfuhr);
  gen.append(kopf, cv, leiste);
  gainZeigen(); oktZeigen(); tempoZeigen(); schalterZeigen();
}

// ---- intake

for (const k of ['welleStart', 'welleEnde']) {
  const vorher = AUFNAHME[k];
  AUFNAHME[k] = (v, z) => {
    vorher(v, z);
    const s = alsZahl(WERTE.welleStart), e = alsZahl(WERTE.welleEnde);
    if (s !== null) WV.start = clamp(s, 0, 0.97);
    if (e !== null) WV.ende = clamp(e, WV.start + 0.03, 1);
  };
}
AUFNAHME.loop = v => { WV.loop = !!v; WERTE.loop = WV.loop; schalterZeigen(); };
AUFNAHME.reverse = v => { WV.reverse = !!v; WERTE.reverse = WV.reverse; schalterZeigen(); };
AUFNAHME.multiPoint = v => { WV.multi = !!v; WERTE.multiPoint = WV.multi; schalterZeigen(); };
AUFNAHME.prints = v => { const n = alsZahl(v); WV.prints = Array.from({ length: n === null ? 0 : Math.max(0, Math.round(n)) }, () => 1); schalterZeigen(); };
AUFNAHME.kannUndoPrint = v => { WERTE.kannUndoPrint = v; schalterZeigen(); };
AUFNAHME.gain = v => { const n = alsZahl(v); if (n !== null) WERTE.gain = clamp(Math.round(n), -24, 24); gainZeigen(); };
AUFNAHME.oct = v => { const n = alsZahl(v); if (n !== null) WERTE.oct = clamp(Math.round(n), -3, 3); oktZeigen(); };
for (const [k, feld, art] of [['sync', 'sync', 'bool'], ['tempo', 'bpm', 'zahl'], ['tempoJetzt', 'jetzt', 'zahl'], ['tempoVomWirt', 'vomWirt', 'bool'],
  ['tempoEbene', 'ebene', 'zahl'], ['syncGedehnt', 'gedehnt', 'bool']]) {
  AUFNAHME[k] = v => {
    WERTE[k] = v;
    if (art === 'bool') TEMPO[feld] = v === true;
    else { const n = alsZahl(v); if (n !== null) TEMPO[feld] = feld === 'bpm' ? clamp(n, 40, 240) : n; }
    tempoZeigen();
  };
}
AUFNAHME.schichten = v => {
  WERTE.schichten = v;
  SCHICHTEN.length = 0;
  if (Array.isArray(v)) v.slice(0, 5).forEach((l, i) => {
    const o = istObjekt(l) ? l : {};
    SCHICHTEN.push({ name: o.name != null && String(o.name) !== '' ? String(o.name) : 'LAYER ' + (i + 1), welle: Array.isArray(o.welle) ? o.welle : null,
      mute: !!o.mute, solo: !!o.solo, pin: !!o.pin });
  });
  slotZeilenNeu();
};

Object.assign(SLOT, { welleBild, schichtReihe, welleStart: () => {} });
if (!SLOT.alleSchalter) SLOT.alleSchalter = () => {};
BAUEN.push(welleGenBauen);

Object.assign(PRUEFEN, { WV, TEMPO, SCHICHTEN, welleDaten, platzhalter, gainText, halten });
