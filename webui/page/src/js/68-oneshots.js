// The ONE-SHOTS view's frame, the one-shot library (factory by category, the user's own by folder,
// a search over all), the five slots with their waves, dice and BLEND bars, and the folder import.

const KATF = { ACOUSTIC: '#E58E3C', SYNTH: '#7462E8', PLUCK: '#22A893', PIANO: '#E2557E', DRUMS: '#D8A21E', FX: '#3A8FE0',
  USER: '#6B7480', KEYS: '#E2557E', GUITAR: '#E58E3C' };
const KAT_GRAU = '#6B7480';
const AUDIO_ENDUNG = /\.(wav|aif|aiff|flac|mp3|ogg)$/i;
const ORDNER_GRENZE = 64 * 1024 * 1024;
const STILLE = 0.0001;

const LIB = {
  quelle: 'gen', bank: 'factory', kat: null, factory: {}, user: [], userOrdner: null, ordner: null, wunsch: null,
  import: null, suche: '', geladen: null, hoert: null, gezogen: null, rotation: 0,
};
const SLOTS = Array.from({ length: 5 }, () => ({ name: '', voll: false, welle: null }));
const SLOT_AKTIV = { nr: -1, bis: 0 };

const katFarbe = k => KATF[String(k || '').toUpperCase()] || KAT_GRAU;
const ohneEndung = n => String(n || '').replace(/\.[^.]*$/, '');

// The wave colour: the Kobbel family's body colour; GLITCH's blue gives way to magenta.
function welleFarbe() {
  const mi = typeof lookMi === 'function' ? lookMi() : state.mode;
  if (mi === 0) return '#C2307E';
  const c = MODES[mi] ? MODES[mi].body : [22, 32, 42];
  return `rgb(${c[0]},${c[1]},${c[2]})`;
}

// The placeholder picture of a named one-shot, the same for the same name.
function slotHuelle(name, n) {
  const r = mul(H_(String(name || '')));
  const attack = 0.01 + 0.06 * r(), decay = 1.5 + 6 * r(), ton = 4 + 30 * r(), rau = 0.15 + 0.6 * r();
  const w = new Float32Array(Math.max(0, n));
  for (let i = 0; i < n; i++) {
    const x = i / n;
    w[i] = Math.min(1, x / attack) * Math.exp(-x * decay) * (Math.abs(Math.sin(i * ton * 0.05)) * (1 - rau) + rau * r());
  }
  return w;
}

// Largest absolute sample per column; normalised, and flat below -80 dBFS when asked for.
function spalten(werte, n, schwelle = true) {
  const len = werte.length, aus = new Float32Array(n);
  if (!len) return aus;
  let max = 0;
  for (let i = 0; i < n; i++) {
    const a = Math.floor(i * len / n), b = Math.max(a + 1, Math.floor((i + 1) * len / n));
    let m = 0;
    for (let j = a; j < b && j < len; j++) { const v = Math.abs(alsZahl(werte[j]) ?? 0); if (v > m) m = v; }
    aus[i] = m;
    if (m > max) max = m;
  }
  if (schwelle ? max < STILLE : max <= 0) return aus.fill(0);
  for (let i = 0; i < n; i++) aus[i] /= max;
  return aus;
}

// A small wave: bars 1.4 px wide every 2 px, centred.
function miniWelle(cv, werte, name, farbe, schwelle = true) {
  if (!(cv instanceof HTMLCanvasElement)) return;
  const { ctx, w, h } = sizeCanvas(cv);
  ctx.clearRect(0, 0, w, h);
  const n = Math.max(8, Math.round(w / 2));
  const v = Array.isArray(werte) && werte.length ? spalten(werte, n, schwelle) : slotHuelle(name, n);
  ctx.fillStyle = farbe;
  for (let i = 0; i < n; i++) {
    const hoch = Math.max(1, 2 * v[i] * 0.45 * h);
    ctx.fillRect(i * 2, (h - hoch) / 2, 1.4, hoch);
  }
}

// ---- the view's frame

function welleAnsichtBauen() {
  const ansicht = element('div', 'ov welleansicht');
  ansicht.id = 'welleansicht';
  ansicht.hidden = true;
  const quellen = element('div', 'quellen');
  quellen.setAttribute('role', 'tablist');
  for (const [id, name, q] of [['q-gen', 'GENERATED', 'gen'], ['q-lib', 'LIBRARY', 'lib']]) {
    const b = element('button', 'quelle', name);
    b.type = 'button';
    b.id = id;
    b.setAttribute('role', 'tab');
    b.addEventListener('click', () => quelleWaehlen(q));
    quellen.append(b);
  }
  const gen = element('div', 'welle-gen');
  gen.id = 'welle-gen';
  const bib = element('div', 'bib');
  bib.id = 'bib';
  bib.hidden = true;
  const slots = element('div', 'slotbereich');
  slots.id = 'slotbereich';
  ansicht.append(quellen, gen, bib, slots);
  $('main').append(ansicht);
  bibliothekBauen(bib);
  quelleZeigen();
}

function quelleZeigen() {
  for (const [id, q] of [['q-gen', 'gen'], ['q-lib', 'lib']]) {
    $(id).classList.toggle('an', LIB.quelle === q);
    $(id).setAttribute('aria-selected', LIB.quelle === q ? 'true' : 'false');
  }
  $('bib').hidden = LIB.quelle !== 'lib';
  $('welle-gen').hidden = LIB.quelle !== 'gen';
  $('welleansicht').dataset.quelle = LIB.quelle;
}

function quelleWaehlen(q) {
  LIB.quelle = q;
  melde('quelle', { name: q === 'lib' ? 'library' : 'generated' });
  quelleZeigen();
  slotZeilenNeu();
  libAufbauen();
}

// ---- the library

function bibliothekBauen(bib) {
  const kopf = element('div', 'bib-kopf');
  for (const [id, name, bank] of [['bib-factory', 'FACTORY', 'factory'], ['bib-user', 'USER', 'user']]) {
    const b = element('button', 'bib-bank', name);
    b.type = 'button';
    b.id = id;
    b.addEventListener('click', () => { LIB.bank = bank; libAufbauen(); });
    kopf.append(b);
  }
  const suche = element('label', 'bib-suche');
  const lupe = element('span', 'bib-lupe');
  lupe.setAttribute('aria-hidden', 'true');
  const feld = element('input', 'bib-feld');
  feld.id = 'bib-feld';
  feld.type = 'text';
  feld.maxLength = 40;
  feld.placeholder = 'SEARCH...';
  feld.setAttribute('aria-label', 'Search one-shots');
  feld.spellcheck = false;
  feld.addEventListener('input', () => { LIB.suche = feld.value; libAufbauen(); });
  // keys stay in the field: the preset browser's keys must not see them
  feld.addEventListener('keydown', e => {
    e.stopPropagation();
    if (e.key === 'Escape') { feld.value = ''; LIB.suche = ''; libAufbauen(); }
  });
  const weg = element('button', 'bib-weg', '×');
  weg.type = 'button';
  weg.id = 'bib-weg';
  weg.setAttribute('aria-label', 'Clear search');
  weg.addEventListener('pointerdown', e => e.preventDefault());
  weg.addEventListener('click', () => { feld.value = ''; LIB.suche = ''; libAufbauen(); feld.focus(); });
  suche.append(lupe, feld, weg);
  kopf.append(suche);
  const kat = element('div', 'bib-kat');
  kat.id = 'bib-kat';
  const info = element('div', 'bib-info');
  info.id = 'bib-info';
  const liste = element('div', 'bib-liste');
  liste.id = 'bib-liste';
  bib.append(kopf, kat, info, liste);
}

function userGruppen() {
  if (Array.isArray(LIB.userOrdner) && LIB.userOrdner.length) {
    return LIB.userOrdner.filter(istObjekt).map(o => ({ name: String(o.name ?? ''), liste: Array.isArray(o.liste) ? o.liste.map(String) : [] }));
  }
  return [{ name: 'SINGLES', liste: LIB.user.slice() }];
}

function suchtreffer(text) {
  const s = text.trim().toLowerCase();
  const aus = [];
  if (LIB.bank === 'factory') {
    for (const [kat, namen] of Object.entries(LIB.factory)) for (const n of namen) if (n.toLowerCase().includes(s)) aus.push({ name: n, kategorie: kat, quelle: 'factory' });
  } else {
    for (const g of userGruppen()) for (const n of g.liste) if (n.toLowerCase().includes(s)) aus.push({ name: n, kategorie: 'USER', quelle: 'user' });
  }
  return aus;
}

function libAufbauen() {
  for (const [id, bank] of [['bib-factory', 'factory'], ['bib-user', 'user']]) {
    $(id).classList.toggle('an', LIB.bank === bank);
    $(id).setAttribute('aria-pressed', LIB.bank === bank ? 'true' : 'false');
  }
  const gruppen = userGruppen();
  if (!gruppen.some(g => g.name === LIB.ordner)) LIB.ordner = gruppen[0].name;
  const kats = Object.keys(LIB.factory);
  if (!kats.includes(LIB.kat)) LIB.kat = kats[0] ?? null;
  const suche = LIB.suche.trim();
  const kat = $('bib-kat'), info = $('bib-info'), liste = $('bib-liste');
  const knopf = (name, an, farbe, klick) => {
    const b = element('button', 'bib-katknopf' + (an ? ' an' : ''), name);
    b.type = 'button';
    b.setAttribute('aria-pressed', an ? 'true' : 'false');
    if (farbe) b.style.setProperty('--kat', farbe);
    b.addEventListener('click', klick);
    return b;
  };
  const wahlLeeren = () => { LIB.suche = ''; $('bib-feld').value = ''; };
  kat.replaceChildren();
  if (LIB.bank === 'factory') {
    for (const k of kats) kat.append(knopf(k, !suche && k === LIB.kat, katFarbe(k), () => { LIB.kat = k; wahlLeeren(); libAufbauen(); liste.scrollTop = 0; }));
  } else if (gruppen.length > 1 || gruppen[0].name !== 'SINGLES') {
    for (const g of gruppen) kat.append(knopf(g.name, !suche && g.name === LIB.ordner, null, () => { LIB.ordner = g.name; wahlLeeren(); libAufbauen(); liste.scrollTop = 0; }));
  }
  $('bib').style.setProperty('--kat', LIB.bank === 'factory' ? katFarbe(LIB.kat) : KAT_GRAU);
  $('bib-weg').hidden = !LIB.suche;

  let eintraege;
  if (suche) {
    eintraege = suchtreffer(suche);
    text(info, eintraege.length === 0 ? 'NO ONE-SHOTS FOUND' : eintraege.length + (eintraege.length === 1 ? ' ONE-SHOT' : ' ONE-SHOTS') + ' · ALL TYPES');
    info.hidden = false;
  } else {
    info.hidden = true;
    text(info, '');
    if (LIB.bank === 'factory') eintraege = (LIB.factory[LIB.kat] || []).map(n => ({ name: n, kategorie: LIB.kat, quelle: 'factory' }));
    else eintraege = ((gruppen.find(g => g.name === LIB.ordner) || gruppen[0]).liste).map(n => ({ name: n, kategorie: 'USER', quelle: 'user' }));
  }
  const oben = liste.scrollTop;
  liste.replaceChildren(...eintraege.map(eintragBauen));
  if (LIB.bank === 'user') liste.append(ablageFlaeche());
  liste.scrollTop = oben;
  requestAnimationFrame(bibBilder);
}

function eintragBauen(e) {
  const el = element('div', 'bib-eintrag');
  el.setAttribute('role', 'button');
  el.draggable = true;
  el.dataset.name = e.name;
  el.style.setProperty('--kat', e.quelle === 'user' ? KAT_GRAU : katFarbe(e.kategorie));
  if (LIB.geladen === e.name) el.classList.add('gewaehlt');
  if (LIB.hoert && LIB.hoert.name === e.name && LIB.hoert.quelle === e.quelle) el.classList.add('hoert');
  const cv = element('canvas', 'bib-welle');
  el.append(cv, element('span', 'bib-name', e.name), element('span', 'bib-katname', e.quelle === 'user' ? 'USER' : e.kategorie),
    element('span', 'bib-laut'));
  el._eintrag = e;
  el.addEventListener('click', () => eintragKlick(e));
  el.addEventListener('dragstart', d => {
    LIB.gezogen = e;
    try { d.dataTransfer.setData('text/plain', e.name); d.dataTransfer.effectAllowed = 'copy'; } catch (x) { /* some drags carry no data */ }
  });
  el.addEventListener('dragend', () => { setTimeout(() => { LIB.gezogen = null; }, 0); });
  return el;
}

const gleich = (a, b) => !!a && !!b && a.name === b.name && a.quelle === b.quelle && a.kategorie === b.kategorie;

function eintragKlick(e) {
  if (gleich(LIB.hoert, e)) {
    LIB.hoert = null;
    melde('oneShotVorhoeren');
    LIB.geladen = e.name;
    libLaden(e);
  } else {
    LIB.hoert = e;
    melde('oneShotVorhoeren', { name: e.name, quelle: e.quelle, kategorie: e.kategorie });
  }
  libAufbauen();
}

// Mini waves only for entries that are wide enough to be seen.
function bibBilder() {
  if (LIB.quelle !== 'lib' || S.ansicht !== 'welle') return;
  for (const el of $('bib-liste').querySelectorAll('.bib-eintrag')) {
    const cv = el.querySelector('canvas');
    if (!cv || cv.getBoundingClientRect().width < 2) continue;
    miniWelle(cv, null, el.dataset.name, '#4A525C');
  }
}

// Into the slot it was dropped on, else the first empty one, else the rotating target.
function libLaden(e, platz) {
  let i = platz != null ? platz : SLOTS.findIndex(s => !s.voll);
  if (i < 0) { i = LIB.rotation; LIB.rotation = (LIB.rotation + 1) % 5; }
  melde('oneShotLaden', { platz: i + 1, name: e.name, quelle: e.quelle, kategorie: e.kategorie });
  SLOTS[i] = { name: String(e.name).toUpperCase(), voll: true, welle: null };
  slotAktiv(i);
  SLOT.futterMerken();
  slotZeilenNeu();
}

function slotAktiv(i) {
  SLOT_AKTIV.nr = i;
  SLOT_AKTIV.bis = jetzt() + 500;
  setTimeout(() => { if (jetzt() >= SLOT_AKTIV.bis) { SLOT_AKTIV.nr = -1; slotZeilenNeu(); } }, 510);
}

function ablageFlaeche() {
  const el = element('div', 'bib-ablage');
  el.id = 'bib-ablage';
  el.setAttribute('role', 'button');
  const imp = LIB.import;
  el.append(element('span', 'bib-ablage-text', imp ? `IMPORTING ${imp.ordner} · ${imp.fertig}/${imp.von}` : '+ DROP YOUR ONE-SHOTS OR FOLDERS HERE'));
  const ordner = element('button', 'bib-ordnerknopf', 'FOLDER…');
  ordner.type = 'button';
  ordner.addEventListener('click', e => { e.stopPropagation(); melde('oneShotOrdnerDialog'); });
  el.append(ordner);
  el.addEventListener('click', () => melde('oneShotDateiDialog'));
  el.addEventListener('dragover', e => e.preventDefault());
  el.addEventListener('drop', e => { e.preventDefault(); e.stopPropagation(); ablageAufBibliothek(e.dataTransfer); });
  return el;
}

function ablageAufBibliothek(dt) {
  const { ordner, dateien } = ablageTeile(dt);
  for (const d of dateien) {
    melde('bibliothekHinzufuegen', { datei: String(d.name) });
    LIB.user.unshift(ohneEndung(d.name).toUpperCase().slice(0, 14));
  }
  if (dateien.length) { LIB.ordner = 'SINGLES'; LIB.wunsch = 'SINGLES'; }
  if (ordner.length && !LIB.import) ordnerImport(ordner[0]);
  libAufbauen();
}

// ---- folder import, one file after another

function eintraegeLesen(ordner) {
  return new Promise(gut => {
    const leser = ordner.createReader(), alle = [];
    const weiter = () => leser.readEntries(teil => { if (!teil.length) gut(alle); else { alle.push(...teil); weiter(); } }, () => gut(alle));
    weiter();
  });
}

async function audioSammeln(ordner, pfad = '', aus = []) {
  for (const e of await eintraegeLesen(ordner)) {
    if (e.isDirectory) await audioSammeln(e, pfad + e.name + '/', aus);
    else if (e.isFile && !e.name.startsWith('.') && AUDIO_ENDUNG.test(e.name)) aus.push({ eintrag: e, pfad: pfad + e.name });
  }
  return aus;
}

const ordnerAnzeige = name => String(name).trim().replace(/["#@,;:<>*^|?\\/]/g, '').toUpperCase();

function base64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

async function ordnerImport(ordner) {
  const anzeige = ordnerAnzeige(ordner.name);
  LIB.import = { ordner: anzeige, fertig: 0, von: 0 };
  try {
    const dateien = await audioSammeln(ordner);
    if (!dateien.length) return;
    LIB.import.von = dateien.length;
    ablageNeu();
    for (const d of dateien) {
      try {
        const f = await new Promise((gut, schlecht) => d.eintrag.file(gut, schlecht));
        if (f.size > 0 && f.size <= ORDNER_GRENZE) {
          const bytes = new Uint8Array(await f.arrayBuffer());
          melde('bibliothekOrdnerDatei', { ordner: ordner.name, pfad: d.pfad, daten: base64(bytes) });
        }
      } catch (x) { /* an unreadable file is left out */ }
      LIB.import.fertig++;
      ablageNeu();
    }
    melde('bibliothekOrdnerFertig', { ordner: ordner.name });
    LIB.wunsch = anzeige;
  } catch (x) { /* an unreadable folder imports nothing */ } finally {
    LIB.import = null;
    if (LIB.bank === 'user') libAufbauen();
  }
}

function ablageNeu() {
  const imp = LIB.import, el = $('bib-ablage').querySelector('.bib-ablage-text');
  if (el && imp) text(el, `IMPORTING ${imp.ordner} · ${imp.fertig}/${imp.von}`);
}

// ---- the five slots

function zeichneSlots() {
  const bereich = $('slotbereich');
  bereich.dataset.quelle = LIB.quelle;
  if (LIB.quelle !== 'lib') {
    if (Array.isArray(WERTE.zonen) && WERTE.zonen.length) SLOT.spurZeilen(bereich);
    else SLOT.schichtReihe(bereich);
    return;
  }
  bereich.replaceChildren(...SLOTS.map((s, i) => slotKachel(s, i)));
  for (const cv of bereich.querySelectorAll('canvas.slot-welle')) {
    const i = Number(cv.dataset.platz);
    miniWelle(cv, SLOTS[i].welle, SLOTS[i].name, welleFarbe());
  }
}

function knopf(klasse, inhalt, name, klick) {
  const b = element('button', klasse, inhalt);
  b.type = 'button';
  if (name) b.setAttribute('aria-label', name);
  b.addEventListener('click', e => { e.stopPropagation(); if (klick) klick(e); });
  return b;
}

function slotKachel(s, i) {
  const el = element('div', 'slot ' + (s.voll ? 'voll' : 'leer') + (SLOT_AKTIV.nr === i && jetzt() < SLOT_AKTIV.bis ? ' aktiv' : ''));
  el.dataset.platz = String(i + 1);
  if (s.voll) {
    const kopf = element('div', 'slot-kopf');
    const an = (alsZahl(WERTE.slotWuerfel[i]) || 0) > 0;
    const wuerfel = knopf('slot-wuerfel' + (an ? ' an' : ''), null, 'Dice slot ' + (i + 1), () => {
      WERTE.slotWuerfel[i] = an ? 0 : 1;
      melde('slotWuerfel', { platz: i + 1, an: an ? 0 : 1 });
      slotZeilenNeu();
    });
    wuerfel.setAttribute('aria-pressed', an ? 'true' : 'false');
    const weg = knopf('slot-weg', '×', 'Remove ' + s.name, () => {
      melde('oneShotEntfernen', { platz: i + 1 });
      SLOTS[i] = { name: '', voll: false, welle: null };
      slotZeilenNeu();
    });
    kopf.append(element('span', 'slot-nr', 'SLOT ' + (i + 1)), wuerfel, weg);
    const cv = element('canvas', 'slot-welle');
    cv.dataset.platz = String(i);
    const blend = clamp(Math.round(alsZahl(WERTE.blend[i]) ?? 0), 0, 100);
    const zeile = element('div', 'slot-blendzeile');
    const wert = element('span', 'slot-blendwert', String(blend));
    zeile.append(element('span', 'slot-blendname', 'BLEND'), wert);
    const balken = element('div', 'slot-balken');
    balken.setAttribute('role', 'slider');
    balken.setAttribute('aria-label', 'Blend slot ' + (i + 1));
    balken.setAttribute('aria-valuemin', '0');
    balken.setAttribute('aria-valuemax', '100');
    for (let z = 0; z < 10; z++) balken.append(element('span', 'zelle'));
    blendZeigen(balken, wert, blend);
    let zieht = null;
    const ausZeiger = e => { const q = balken.getBoundingClientRect(); return clamp(Math.round((e.clientX - q.left) / Math.max(1, q.width) * 100), 0, 100); };
    ziehbar(balken, {
      an: e => { zieht = ausZeiger(e); blendZeigen(balken, wert, zieht); },
      zieh: e => { zieht = ausZeiger(e); blendZeigen(balken, wert, zieht); },
      aus: () => { if (zieht === null) return; WERTE.blend[i] = zieht; melde('blend', { platz: i + 1, wert: zieht }); zieht = null; },
    });
    balken.addEventListener('click', e => e.stopPropagation());
    balken.addEventListener('pointerenter', () => SLOT.erklaere('blend'));
    el.append(kopf, element('span', 'slot-name', s.name), cv, zeile, balken);
  } else {
    el.append(element('span', 'slot-leer1', '+ DROP'), element('span', 'slot-leer2', 'ONE-SHOT'));
  }
  el.addEventListener('click', () => { melde('platzGewaehlt', { platz: i + 1, leer: !s.voll }); slotAktiv(i); el.classList.add('aktiv'); });
  el.addEventListener('dragover', e => e.preventDefault());
  el.addEventListener('drop', e => { e.preventDefault(); e.stopPropagation(); ablageAufSlot(e.dataTransfer, i); });
  return el;
}

function blendZeigen(balken, wert, v) {
  const ganz = Math.floor(v / 10), rest = (v - ganz * 10) / 10;
  [...balken.children].forEach((z, k) => { z.style.setProperty('--fuell', k < ganz ? '100%' : k === ganz ? (rest * 100).toFixed(1) + '%' : '0%'); });
  balken.setAttribute('aria-valuenow', String(v));
  text(wert, String(v));
}

function ablageAufSlot(dt, i) {
  const { ordner, dateien } = ablageTeile(dt);
  if (dateien.length) {
    const name = String(dateien[0].name);
    melde('oneShotLaden', { platz: i + 1, datei: name, quelle: 'datei' });
    SLOTS[i] = { name: ohneEndung(name).toUpperCase().slice(0, 12), voll: true, welle: null };
    SLOT.futterMerken();
    slotZeilenNeu();
    return;
  }
  if (ordner.length) { SLOT.hinweisSagen(HOVER_TEXTE.ordnerLib); return; }
  const e = LIB.gezogen;
  if (!e || LIB.quelle !== 'lib') return;
  if (gleich(LIB.hoert, e)) { LIB.hoert = null; melde('oneShotVorhoeren'); }
  LIB.geladen = e.name;
  libLaden(e, i);
  libAufbauen();
}

// ---- intake

const runde = (v, a, b) => { const n = alsZahl(v); return n === null ? a : clamp(Math.round(n), a, b); };
AUFNAHME.slots = v => {
  if (!Array.isArray(v)) return;
  for (let i = 0; i < 5; i++) {
    const e = v[i];
    const name = istObjekt(e) && e.name != null && String(e.name) !== '' ? String(e.name) : '';
    SLOTS[i] = { name: name.toUpperCase(), voll: !!name, welle: istObjekt(e) && Array.isArray(e.welle) ? e.welle : null };
  }
  WERTE.slots = v;
  if (LIB.quelle === 'lib') slotZeilenNeu();
};
for (const [k, b] of [['blend', 100], ['offset', 500]]) {
  AUFNAHME[k] = v => {
    if (!Array.isArray(v)) return;
    WERTE[k] = Array.from({ length: 5 }, (_, i) => runde(v[i], 0, b));
    if (LIB.quelle === 'lib') slotZeilenNeu();
  };
}
AUFNAHME.slotWuerfel = v => {
  if (!Array.isArray(v)) return;
  WERTE.slotWuerfel = Array.from({ length: 5 }, (_, i) => ((alsZahl(v[i]) || 0) > 0 ? 1 : 0));
  if (LIB.quelle === 'lib') slotZeilenNeu();
};
AUFNAHME.bibliothek = v => {
  if (!istObjekt(v)) return;
  if (istObjekt(v.factory)) {
    LIB.factory = {};
    for (const [k, l] of Object.entries(v.factory)) if (Array.isArray(l)) LIB.factory[k] = l.map(String);
  }
  if (Array.isArray(v.user)) LIB.user = v.user.map(String);
  if ('userOrdner' in v) LIB.userOrdner = Array.isArray(v.userOrdner) ? v.userOrdner : null;
  if (LIB.wunsch && userGruppen().some(g => g.name === LIB.wunsch)) { LIB.ordner = LIB.wunsch; LIB.wunsch = null; }
  WERTE.bibliothek = v;
  if (LIB.quelle === 'lib') libAufbauen();
};

Object.assign(SLOT, {
  slotZeilen: zeichneSlots, bibBilder, bibBilderBald: () => requestAnimationFrame(bibBilder),
  slotsVoll: () => SLOTS.every(s => s.voll),
  bibliothekQuelle: () => LIB.quelle === 'lib',
});
for (const name of ['spurZeilen', 'schichtReihe']) if (!SLOT[name]) SLOT[name] = () => {};
BAUEN.push(welleAnsichtBauen);

Object.assign(PRUEFEN, { LIB, SLOTS, KATF, slotHuelle, spalten, welleFarbe, libLaden, zeichneSlots, ordnerAnzeige });
