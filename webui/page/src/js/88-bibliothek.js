// The level library of a multilevel track: every level of the user's presets in groups by measured
// character. A click auditions, a second click or leaving takes, ORIGINAL leads back. The editor owns
// the list, the audition and the taking; the page shows, marks and reports.

const BIB_GRUPPEN = [['DARK', '#5A6AD8'], ['BRIGHT', '#FFD21F'], ['PLUCKY', '#FF7A1F'], ['SMOOTH', '#0FC4B8'], ['MOVING', '#9BE01F'],
  ['STEADY', '#8A9AA6'], ['EVEN', '#C2C8BF']];
const BIB_ANDERE = ['OTHER', '#9AA0A6'];
const FORM_NAMEN = { solo: 'SOLO', chor: 'CHOIR', rhythmus: 'RHYTHM', bassglocke: 'BASS+BELL', flaeche: 'PAD', glitch: 'GLITCH',
  ohneGran: 'NO GRAIN', klassisch: 'CLASSIC' };
const FORM_ALT = { SOLO: 'solo', CHOR: 'chor', RHYTHMUS: 'rhythmus', 'BASS+GLOCKE': 'bassglocke', FLAECHE: 'flaeche', GLITCH: 'glitch',
  'OHNE GRANULAR': 'ohneGran', KLASSISCH: 'klassisch' };
const BIB = { liste: null, spur: -1, gruppe: '', vorhoer: -1, genommen: {}, original: false, erste: -1, scroll: 0, originalNr: 0 };

// An older shape text: one word, or one of the 64 pairs (never split at "+": BASS+GLOCKE holds one).
function formName(e) {
  const id = typeof e.bauformId === 'string' && FORM_NAMEN[e.bauformId] ? e.bauformId : null;
  if (id) {
    const id2 = typeof e.bauformId2 === 'string' && FORM_NAMEN[e.bauformId2] ? e.bauformId2 : null;
    return FORM_NAMEN[id] + (id2 ? '+' + FORM_NAMEN[id2] : '');
  }
  const t = typeof e.bauform === 'string' ? e.bauform.trim().toUpperCase() : '';
  if (FORM_ALT[t]) return FORM_NAMEN[FORM_ALT[t]];
  for (const a of Object.keys(FORM_ALT)) for (const b of Object.keys(FORM_ALT)) {
    if (t === a + '+' + b) return FORM_NAMEN[FORM_ALT[a]] + '+' + FORM_NAMEN[FORM_ALT[b]];
  }
  return t;
}

const bibGruppeVon = e => (BIB_GRUPPEN.some(([n]) => n === String(e.gruppe || '').toUpperCase()) ? String(e.gruppe).toUpperCase() : 'OTHER');

function bibEintraege(gruppe) {
  const l = BIB.liste || [];
  if (gruppe === 'ALL') return l.slice().sort((a, b) => SORTIERUNG.compare(String(a.preset || ''), String(b.preset || '')) || (a.nr - b.nr));
  if (gruppe === 'FAVORITES') return l.filter(e => e.favorit === true);
  return l.filter(e => bibGruppeVon(e) === gruppe);
}

function bibliothekSetzen(v) {
  BIB.liste = istObjekt(v) && Array.isArray(v.ebenen) ? v.ebenen.filter(istObjekt).map(e => Object.assign({}, e, {
    i: Math.round(alsZahl(e.i) ?? -1), nr: Math.round(alsZahl(e.nr) ?? 0) })) : [];
  if (BIB.spur >= 0) bibZeichnen();
}

// ---- rows of the tracks: found through the hooks of the track rows

const bibSpurZeilen = () => [...document.querySelectorAll('.zone[data-nr]')];
const spurZeile = t => document.querySelector(`.zone[data-nr="${t}"]`);

function reihenfolge(t) {
  for (const z of bibSpurZeilen()) {
    const i = Number(z.dataset.nr);
    z.style.order = t < 0 ? '' : String(i === t ? 0 : i === 0 ? t : i);
  }
}

function bibSchliessen() {
  const alt = document.getElementById('lbib');
  if (alt) alt.remove();
  for (const b of document.querySelectorAll('.zone-buch.offen')) b.classList.remove('offen');
  BIB.spur = -1;
  BIB.vorhoer = -1;
  BIB.original = false;
  reihenfolge(BIB.erste);
}

// The one exit every way out uses.
function bibVerlassen(nehmen) {
  const t = BIB.spur;
  if (t < 0) return;
  if (nehmen && BIB.original) {
    bibSchliessen();
    BIB.erste = t;
    reihenfolge(t);
    melde('bibliothekOriginalNehmen', { spur: t });
    return;
  }
  if (nehmen && BIB.vorhoer >= 0) {
    const index = BIB.vorhoer;
    BIB.genommen[t] = index;
    bibSchliessen();
    BIB.erste = t;
    reihenfolge(t);
    melde('bibliothekNehmen', { spur: t, index });
    return;
  }
  const hoerte = BIB.vorhoer >= 0;
  if (hoerte) melde('bibliothekVorhoer', { spur: t, index: -1 });
  bibSchliessen();
}

function bibOeffnen(t) {
  if (BIB.spur === t) { bibVerlassen(true); return; }
  bibVerlassen(true);
  const zonen = Array.isArray(WERTE.zonen) ? WERTE.zonen : [];
  BIB.spur = t;
  BIB.vorhoer = -1;
  BIB.original = false;
  BIB.scroll = 0;
  BIB.gruppe = '';
  BIB.originalNr = istObjekt(zonen[t]) ? Math.round(alsZahl(zonen[t].originalNr) ?? 0) : 0;
  melde('bibliothekHolen');
  bibZeichnen();
}

function bibMarken() {
  const panel = document.getElementById('lbib');
  if (!panel) return;
  for (const z of panel.querySelectorAll('.lbib-zeile[data-index]')) {
    const i = Number(z.dataset.index);
    z.classList.toggle('hoert', i === BIB.vorhoer);
  }
  const o = panel.querySelector('.lbib-original');
  if (o) o.classList.toggle('hoert', BIB.vorhoer < 0);
}

function bibZeichnen() {
  const t = BIB.spur;
  const alt = document.getElementById('lbib');
  if (alt) { const l = alt.querySelector('.lbib-liste'); if (l) BIB.scroll = l.scrollTop; alt.remove(); }
  const zeile = spurZeile(t);
  const zonen = Array.isArray(WERTE.zonen) ? WERTE.zonen : [];
  const spur = zonen[t];
  const r = zeile ? zeile.getBoundingClientRect() : null;
  if (!zeile || !istObjekt(spur) || spur.leer === true || S.ansicht !== 'welle' || SLOT.bibliothekQuelle() || !r || !(r.width > 0 && r.height > 0)) {
    if (BIB.vorhoer >= 0) melde('bibliothekVorhoer', { spur: t, index: -1 });
    bibSchliessen();
    return;
  }
  const buch = zeile.querySelector('.zone-buch');
  if (buch) buch.classList.add('offen');
  reihenfolge(t);

  const liste = BIB.liste || [];
  const andere = liste.some(e => bibGruppeVon(e) === 'OTHER');
  const gruppen = andere ? BIB_GRUPPEN.concat([BIB_ANDERE]) : BIB_GRUPPEN;
  if (!BIB.gruppe) {
    const g = liste.find(e => e.i === BIB.genommen[t]);
    BIB.gruppe = g ? bibGruppeVon(g) : 'BRIGHT';
  }

  const panel = element('div', 'ov lbib');
  panel.id = 'lbib';
  const links = element('div', 'lbib-links');
  const zufall = knopf('lbib-zufall', 'RANDOM', 'Random level from the library for track ' + (t + 1));
  zufall.prepend(seitenBild('wuerfel'));
  zufall.addEventListener('click', () => {
    delete BIB.genommen[t];
    balkenStart();
    melde('bibliothekNehmen', { spur: t, index: -1 });
  });
  links.append(zufall, element('div', 'lbib-trenner'));
  const gruppeKnopf = (name, farbe, zahl) => {
    const b = knopf('lbib-gruppe' + (BIB.gruppe === name ? ' an' : ''), null);
    b.dataset.gruppe = name;
    if (farbe) { const k = element('span', 'lbib-farbe'); k.style.background = farbe; b.append(k); }
    if (name === 'FAVORITES') b.append(element('span', 'lbib-stern', '★'));
    b.append(element('span', 'lbib-gname', name));
    if (zahl != null) b.append(element('span', 'lbib-zahl', String(zahl)));
    b.addEventListener('click', () => { BIB.gruppe = name; BIB.scroll = 0; bibZeichnen(); });
    return b;
  };
  links.append(gruppeKnopf('ALL'), gruppeKnopf('FAVORITES'));
  for (const [name, farbe] of gruppen) links.append(gruppeKnopf(name, farbe, bibEintraege(name).length));

  const rechts = element('div', 'lbib-rechts');
  const eintraege = bibEintraege(BIB.gruppe);
  const kopf = element('div', 'lbib-kopf');
  kopf.append(element('span', 'lbib-titel', `${BIB.gruppe} · ${eintraege.length} LEVELS` + (BIB.gruppe === 'ALL' ? ' · A–Z' : '')),
    element('span', 'lbib-herkunft', 'FROM YOUR PRESETS'));
  const box = element('div', 'lbib-liste');
  box.addEventListener('scroll', () => { BIB.scroll = box.scrollTop; });
  const original = element('div', 'lbib-zeile lbib-original');
  original.append(element('span', 'lbib-lv', 'ORIGINAL'), element('span', 'lbib-name', BIB.originalNr > 0 ? 'LV' + BIB.originalNr : 'FROM YOUR PRESET'),
    element('span', 'lbib-merkmal', 'BACK TO THIS'));
  original.addEventListener('click', () => {
    delete BIB.genommen[t];
    BIB.vorhoer = -1;
    BIB.original = true;
    melde('bibliothekOriginalVorhoer', { spur: t });
    bibMarken();
  });
  box.append(original);
  if (BIB.liste === null) box.append(element('div', 'lbib-leer', 'LOADING...'));
  else if (!eintraege.length) {
    const leer = element('div', 'lbib-leer');
    if (BIB.gruppe === 'FAVORITES') leer.append(element('b', null, 'NO FAVORITES YET'), element('div', null, 'CLICK THE STAR'), element('div', null, 'NEXT TO A LEVEL'));
    else text(leer, 'NO LEVELS HERE YET');
    box.append(leer);
  }
  const farbeVon = e => (gruppen.find(([n]) => n === bibGruppeVon(e)) || BIB_ANDERE)[1];
  for (const e of eintraege) {
    const z = element('div', 'lbib-zeile');
    z.dataset.index = String(e.i);
    if (BIB.genommen[t] === e.i) { z.classList.add('genommen'); z.style.background = farbeVon(e); }
    const merkmal = typeof e.merkmal === 'string' && e.merkmal ? e.merkmal.toUpperCase() : formName(e);
    const stern = knopf('lbib-stern' + (e.favorit === true ? ' an' : ''), e.favorit === true ? '★' : '☆', 'Favorite');
    stern.addEventListener('click', ev => {
      ev.stopPropagation();
      e.favorit = e.favorit !== true;
      melde('bibliothekFavorit', { index: e.i, an: e.favorit });
      bibZeichnen();
    });
    z.append(element('span', 'lbib-lv', 'LV' + e.nr), element('span', 'lbib-name', String(e.preset == null ? '' : e.preset).toUpperCase()),
      element('span', 'lbib-merkmal', merkmal), element('span', 'lbib-laut', '♪'), stern);
    z.addEventListener('click', () => {
      if (BIB.vorhoer === e.i) { bibVerlassen(true); return; }
      BIB.vorhoer = e.i;
      BIB.original = false;
      melde('bibliothekVorhoer', { spur: t, index: e.i });
      bibMarken();
    });
    box.append(z);
  }
  rechts.append(kopf, box);
  panel.append(links, rechts, element('div', 'lbib-zeiger'));
  $('main').append(panel);

  // across the row, below it (or above when there is more room there)
  const main = $('main').getBoundingClientRect();
  const bereich = (zeile.parentElement || zeile).getBoundingClientRect();
  const spalt = 0.014 * bereich.width;
  const leiste = $('statusreihe').getBoundingClientRect();
  const unten = Math.min(bereich.bottom, leiste.height ? leiste.top - spalt : bereich.bottom);
  const platzUnten = unten - (r.bottom + spalt), platzOben = r.top - spalt - bereich.top;
  const [y0, y1] = platzOben > platzUnten ? [bereich.top, r.top - spalt] : [r.bottom + spalt, unten];
  Object.assign(panel.style, { left: (r.left - main.left) + 'px', width: r.width + 'px', top: (y0 - main.top) + 'px', height: Math.max(0, y1 - y0) + 'px' });
  panel.classList.toggle('oben', platzOben > platzUnten);
  box.scrollTop = BIB.scroll;
  bibMarken();
  const genommen = box.querySelector('.lbib-zeile.genommen');
  if (genommen && BIB.zeigeGenommen) { BIB.zeigeGenommen = false; genommen.scrollIntoView({ block: 'nearest' }); }
}

function bibGezogen(v) {
  WERTE.bibliothekGezogen = v;
  if (!istObjekt(v)) return;
  const t = Math.round(alsZahl(v.spur) ?? -1), i = Math.round(alsZahl(v.index) ?? -1);
  if (t < 0 || i < 0) return;
  BIB.genommen[t] = i;
  if (BIB.spur !== t) return;
  const e = (BIB.liste || []).find(x => x.i === i);
  if (e && BIB.gruppe !== 'ALL' && BIB.gruppe !== 'FAVORITES' && bibGruppeVon(e) !== BIB.gruppe) BIB.gruppe = bibGruppeVon(e);
  BIB.zeigeGenommen = true;
  bibZeichnen();
}

function bibVergessen() {
  BIB.genommen = {};
  BIB.original = false;
  BIB.erste = -1;
  if (BIB.spur < 0) reihenfolge(-1);
}

function bibPanelBauen() {
  document.addEventListener('pointerdown', ev => {
    if (BIB.spur < 0) return;
    const panel = document.getElementById('lbib');
    const t = ev.target;
    if ((panel && panel.contains(t)) || (t.closest && t.closest('.zone-buch'))) return;
    const abbrechen = $('hw-vorna').contains(t) || $('pm').contains(t);
    bibVerlassen(!abbrechen);
  }, true);
  window.addEventListener('resize', () => { if (BIB.spur >= 0) bibZeichnen(); });
}

AUFNAHME.bibliothekGezogen = bibGezogen;
// a preset from the editor ends the page's audition mark
const presetNameVorBib = SLOT.presetName;
SLOT.presetName = () => {
  const p = WERTE.preset;
  if (p !== BIB.letztesPreset) { BIB.letztesPreset = p; if (BIB.vorhoer >= 0) { BIB.vorhoer = -1; bibMarken(); } }
  presetNameVorBib();
};
// the track rows call this after they were rebuilt
Object.assign(SLOT, { bibliothek: bibliothekSetzen, bibVergessen, bibOeffnen, bibZeichnen, bibReihenfolge: () => reihenfolge(BIB.spur >= 0 ? BIB.spur : BIB.erste) });
if (!SLOT.bibliothekQuelle) SLOT.bibliothekQuelle = () => false;
// The track rows' book buttons and rebuilds reach the panel through these.
SLOT.spurBuch = bibOeffnen;
SLOT.spurBibliothekNeu = SLOT.bibReihenfolge;
BAUEN.push(bibPanelBauen);
Object.assign(PRUEFEN, { BIB, formName, bibOeffnen, bibVerlassen, bibZeichnen, bibVergessen, bibEintraege });
