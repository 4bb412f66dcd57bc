// The preset browser: banks, category tabs, favourites, search, rename, delete, category menu and the
// random pick; the save button with UPDATE CAPSULE and catch as new; the preset bar above the screen.
// The files belong to the editor: the page shows the list it gets and reports what the user does.

const KATS = ['pluckskeys', 'pads', 'texture'];
const KAT_NAMEN = { pluckskeys: 'PLUCKS/KEYS', pads: 'PADS', texture: 'TEXTURE' };
const KAT_ALT = { keys: 'pluckskeys', plucks: 'pluckskeys', leads: 'pluckskeys', multi: 'pluckskeys', clean: 'pluckskeys',
  weird: 'pluckskeys', glitch: 'pluckskeys', rand: 'pluckskeys', candy: 'pluckskeys', movement: 'texture', tex: 'texture',
  amb: 'pads', ambient: 'pads' };
const PM_TABS = ['all', 'pluckskeys', 'pads', 'texture', 'fav', 'such'];
const PM_PFEILFOLGE = ['pluckskeys', 'pads', 'texture', 'fav', 'such'];
const PM_FARBE = { all: '#BFD8F2', pluckskeys: '#BFD8F2', pads: '#BFD8F2', texture: '#BFD8F2', fav: '#FFF1A8', such: '#D7F0E8' };
const SORTIERUNG = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });
const leereBank = () => ({ pluckskeys: [], pads: [], texture: [] });

// Shown only in an ordinary browser without the editor.
const BEISPIEL_LISTE = {
  factory: { pluckskeys: [['GLASS PLUCK', 0, 12, 101, false, 0]], pads: [['SLOW CLOUD', 3, 20, 202, false, 0]], texture: [['RUST', 1, 9, 303, false, 0]] },
  user: leereBank(),
};

Object.assign(PM, {
  offen: false, bank: 'factory', tab: 'all', sel: 0, akt: null, name: null, basis: null, umbenennen: false, such: '',
  werkSortieren: false, liste: VORNA.verbunden ? { factory: leereBank(), user: leereBank() } : structuredClone(BEISPIEL_LISTE),
  listeText: '', zeilen: [], refs: [], koll: false, fangBis: 0, wahlOffen: false, menue: null, frage: null, leisteSig: null,
});

// ---- entries and keys

const eintragName = e => String(e[0] == null ? '' : e[0]);
const eintragModus = e => clamp(Math.round(alsZahl(e[1]) ?? 0), 0, 5);
const eintragLevel = e => Math.max(0, Math.round(alsZahl(e[2]) ?? 0));
const eintragSaat = e => Math.round(alsZahl(e[3]) ?? 0);
const schluesselVon = (bank, kat, i) => bank + '/' + kat + '/' + i;

function schluesselAus(p) {
  if (!istObjekt(p)) return null;
  const nr = alsZahl(p.nr);
  if ((p.bank !== 'factory' && p.bank !== 'user') || !KATS.includes(p.kategorie) || nr === null || nr < 1) return null;
  return schluesselVon(p.bank, p.kategorie, Math.round(nr) - 1);
}

function refAus(schluessel) {
  if (typeof schluessel !== 'string') return null;
  const [bank, kat, i] = schluessel.split('/');
  const e = PM.liste[bank] && PM.liste[bank][kat] ? PM.liste[bank][kat][Number(i)] : null;
  return Array.isArray(e) ? { bank, kat, i: Number(i), e, key: schluessel } : null;
}

const geladen = () => refAus(PM.akt);

function zeilenFarbe(e) { return kapselFarbe(eintragModus(e), eintragLevel(e), kapselSaat(e)); }

// ---- the settings snapshot and the changed flag

function presetSchnapp() {
  return JSON.stringify([state.mode, state.form, state.level, state.seed, WERTE.strange, WERTE.glide, WERTE.fx, WERTE.mix,
    WERTE.blend, WERTE.offset]);
}

function istVeraendert() {
  if (typeof WERTE.veraendert === 'boolean') return WERTE.veraendert;
  return PM.basis !== null && presetSchnapp() !== PM.basis;
}

// The loaded name and key follow WERTE.preset; the page sets it itself when the user loads.
function presetNameAbgleich() {
  const p = WERTE.preset;
  let name = null, akt = null;
  if (istObjekt(p)) { name = p.name == null ? null : String(p.name).toUpperCase(); akt = schluesselAus(p); }
  else if (typeof WERTE.presetName === 'string' && WERTE.presetName !== '') name = WERTE.presetName.toUpperCase();
  if (name === PM.name && akt === PM.akt) return;
  PM.name = name;
  PM.akt = akt;
  if (PM.offen && !PM.koll) pmMarken();
}

function geladenSetzen(ref) {
  WERTE.preset = ref ? { name: eintragName(ref.e).toUpperCase(), bank: ref.bank, kategorie: ref.kat, nr: ref.i + 1 } : null;
  WERTE.presetName = null;
  WERTE.veraendert = ref ? false : null;
  presetNameAbgleich();
}

// ---- list intake

function bankAus(obj) {
  const b = leereBank();
  if (!istObjekt(obj)) return b;
  for (const k of Object.keys(obj)) {
    const ziel = KATS.includes(k) ? k : KAT_ALT[k];
    if (ziel && Array.isArray(obj[k])) b[ziel].push(...obj[k].filter(Array.isArray).map(e => e.slice()));
  }
  return b;
}

function presetsSetzen(v) {
  if (!istObjekt(v)) return;
  if ('factory' in v || 'user' in v) {
    for (const bank of ['factory', 'user']) if (bank in v) PM.liste[bank] = bankAus(v[bank]);
    PM.werkSortieren = v.werkSortieren === true;
  } else PM.liste.factory = bankAus(v);
  const neu = JSON.stringify(PM.liste);
  if (!PM.offen || PM.koll) { PM.listeText = neu; return; }
  if (neu !== PM.listeText) { PM.listeText = neu; pmZeigeKat(); } else pmMarken();
}

// ---- rows of a tab

function pmRefs(tab = PM.tab, bank = PM.bank) {
  const b = PM.liste[bank] || leereBank();
  const alle = [];
  for (const kat of KATS) b[kat].forEach((e, i) => alle.push({ bank, kat, i, e, key: schluesselVon(bank, kat, i) }));
  if (KATS.includes(tab)) return alle.filter(r => r.kat === tab);
  if (tab === 'all') return alle.sort((a, c) => SORTIERUNG.compare(eintragName(a.e), eintragName(c.e)));
  if (tab === 'fav') return alle.filter(r => r.e[4] === true);
  if (tab === 'such') {
    const s = PM.such.trim().toLowerCase();
    return s ? alle.filter(r => eintragName(r.e).toLowerCase().includes(s)) : alle;
  }
  return [];
}

function pixelEi(cv) {
  cv.width = KAPSEL_W; cv.height = KAPSEL_H;
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, KAPSEL_W, KAPSEL_H);
  for (let y = 0; y < KAPSEL_H; y++) for (let x = 0; x < KAPSEL_W; x++) {
    const dx = (x + 0.5 - 8) / 6, dy = (y + 0.5 - 13) / (y < 13 ? 9 : 7);
    const d = dx * dx + dy * dy;
    if (d > 1) continue;
    ctx.fillStyle = d > 0.72 ? '#7D8790' : '#C9CED2';
    ctx.fillRect(x, y, 1, 1);
  }
  return cv;
}

function pmKnopf(klasse, inhalt, name) {
  const b = element('button', klasse, inhalt);
  b.type = 'button';
  if (name) b.setAttribute('aria-label', name);
  return b;
}

function initZeile() {
  const z = element('div', 'pm-zeile pm-init');
  z.setAttribute('role', 'option');
  z.append(pixelEi(element('canvas', 'pm-kapsel')), element('span', 'pm-name', 'INIT'), element('span', 'pm-lv', 'LV0'));
  z.addEventListener('click', () => {
    if (PM.umbenennen) return;
    melde('presetInit');
    geladenSetzen(null);
    SLOT.bibVergessen();
    SLOT.wachsenStopp();
    plZeigen(true);
    pmAuf(false);
  });
  return z;
}

function presetZeile(ref, index) {
  const { e, bank, kat } = ref;
  const z = element('div', 'pm-zeile');
  z.setAttribute('role', 'option');
  z.tabIndex = -1;
  z.dataset.key = ref.key;
  const cv = element('canvas', 'pm-kapsel');
  cv.width = KAPSEL_W; cv.height = KAPSEL_H;
  const name = element('span', 'pm-name', eintragName(e).toUpperCase());
  const sortierbar = bank === 'user' || PM.werkSortieren;
  const katEl = sortierbar ? pmKnopf('pm-kat', KAT_NAMEN[kat] + ' ▾', 'Category') : element('span', 'pm-kat', KAT_NAMEN[kat]);
  if (sortierbar) katEl.addEventListener('click', ev => { ev.stopPropagation(); katMenue(ref, katEl, index); });
  const stern = pmKnopf('pm-stern', e[4] === true ? '★' : '☆', 'Favorite');
  stern.setAttribute('aria-pressed', e[4] === true ? 'true' : 'false');
  stern.addEventListener('click', ev => { ev.stopPropagation(); sternKlick(ref, stern); });
  z.append(cv, name, katEl, element('span', 'pm-lv', 'LV' + eintragLevel(e)), stern);
  if (bank === 'user') {
    const stift = pmKnopf('pm-stift', null, 'Rename');
    stift.append(pixelSymbol(STIFT_ZEILEN));
    stift.addEventListener('pointerdown', ev => {
      if (ev.button !== 0) return;
      ev.preventDefault();
      ev.stopPropagation();
      umbenennenStart(ref, name);
    });
    stift.addEventListener('click', ev => ev.stopPropagation());
    const eimer = pmKnopf('pm-eimer', null, 'Delete');
    eimer.append(pixelSymbol(EIMER_ZEILEN));
    eimer.addEventListener('click', ev => { ev.stopPropagation(); loeschFrage(ref); });
    z.append(stift, eimer);
  }
  z.addEventListener('pointerenter', () => { if (!PM.umbenennen) pmSel(index); });
  z.addEventListener('click', () => {
    if (PM.umbenennen) return;
    pmSel(index);
    pmLaden(ref, cv);
  });
  return z;
}

function leerText(tab) {
  if (tab === 'such') return ['NO MATCH.'];
  if (tab === 'fav') return ['NO FAVORITES YET.', 'TAP THE STAR NEXT TO A PRESET.'];
  if (PM.bank === 'user') return ['NO KOBBELS CAUGHT YET.', 'USE THE CAPSULE TO SAVE ONE.'];
  return ['EMPTY'];
}

function pmZeigeKat() {
  for (const t of PM_TABS) {
    const b = $('pm-tab-' + t);
    b.classList.toggle('an', t === PM.tab);
    b.setAttribute('aria-selected', t === PM.tab ? 'true' : 'false');
  }
  for (const b of ['factory', 'user']) $('pm-bank-' + b).classList.toggle('an', b === PM.bank);
  const liste = $('pm-liste');
  liste.style.setProperty('--pm-farbe', PM_FARBE[PM.tab]);
  $('pm-suche').hidden = PM.tab !== 'such' || PM.koll;
  PM.listeText = JSON.stringify(PM.liste);
  PM.refs = pmRefs();
  const kinder = [initZeile()];
  PM.zeilen = PM.refs.map((r, i) => presetZeile(r, i));
  if (PM.refs.length) kinder.push(...PM.zeilen);
  else {
    const leer = element('div', 'pm-leer');
    for (const zeile of leerText(PM.tab)) leer.append(element('div', null, zeile));
    kinder.push(leer);
  }
  const oben = liste.scrollTop;
  liste.replaceChildren(...kinder);
  liste.scrollTop = oben;
  pmMarken();
  pmSel(Math.min(PM.sel, PM.zeilen.length - 1));
}

function pmMarken() {
  PM.zeilen.forEach((z, i) => {
    const ref = PM.refs[i];
    if (!ref) return;
    const an = ref.key === PM.akt;
    z.classList.toggle('geladen', an);
    z.style.background = an ? rgba(fMisch(zeilenFarbe(ref.e), [255, 255, 255], 0.55)) : '';
    const e = ref.e;
    kapselAuf(z.querySelector('.pm-kapsel'), eintragModus(e), eintragLevel(e), kapselSaat(e), an);
  });
}

function pmSel(i, fokus = false) {
  const n = PM.zeilen.length;
  if (!n) { PM.sel = 0; return; }
  PM.sel = ((Math.round(i) % n) + n) % n;
  PM.zeilen.forEach((z, k) => { z.classList.toggle('gewaehlt', k === PM.sel); z.setAttribute('aria-selected', k === PM.sel ? 'true' : 'false'); });
  const z = PM.zeilen[PM.sel];
  if (fokus) { z.focus({ preventScroll: true }); z.scrollIntoView({ block: 'nearest' }); }
}

// ---- loading

function pmLaden(ref, quelle) {
  const e = ref.e;
  melde('presetLaden', { bank: ref.bank, kategorie: ref.kat, nr: ref.i + 1, name: eintragName(e) });
  const neu = ref.key !== PM.akt;
  const bewegt = !wenigBewegung();
  if (neu) { SLOT.bibVergessen(); if (bewegt && !S.crHalt) { S.crHalt = true; S.crWesen = KOBBEL.wesen; } }
  SLOT.wachsenStopp();
  state.mode = eintragModus(e);
  state.level = eintragLevel(e);
  state.seed = eintragSaat(e);
  state.hseed = state.seed;
  S.saatFestBis = jetzt() + 2000;
  S.letztesLevel = state.level;
  PM.erwartet && clearTimeout(PM.erwartet.timer);
  PM.erwartet = { m: state.mode, lv: state.level, bis: jetzt() + 3000, puffer: null, timer: 0 };
  geladenSetzen(ref);
  if (PM.offen && !PM.koll) pmMarken();
  if (!neu) { S.gebaut = null; update(); S.hop = 1; }
  else {
    update();
    const tausch = () => {
      clearTimeout(PM.tauschUhr);
      S.crHalt = false; S.crWesen = null; S.gebaut = null; update();
    };
    if (!bewegt) tausch();
    else {
      const drehen = () => {
        if (PM.tauschOffen) PM.tauschOffen();
        S.spinZiel += VOLLE_DREHUNG;
        S.hop = 1;
        PM.tauschOffen = () => { PM.tauschOffen = null; tausch(); };
        PM.tauschUhr = setTimeout(() => { if (PM.tauschOffen) PM.tauschOffen(); }, 700);
      };
      const von = PM.offen ? quelle : (!$('pleiste').hidden ? $('pl-kapsel') : null);
      if (von) lichtFlug(von, drehen); else drehen();
    }
  }
  PM.basis = presetSchnapp();
  plZeigen(true);
}

// The editor's announcement of a load: nothing when it names what is loaded already.
function presetIstGeladen(p) {
  if (!istObjekt(p) || PM.akt === null || PM.name === null) return false;
  return schluesselAus(p) === PM.akt && String(p.name == null ? '' : p.name).toUpperCase() === PM.name;
}

function presetLaedtTeil() {
  SLOT.wuerfelVerlaufLeeren();
  SLOT.bibVergessen();
}

// ---- stars, rename, delete, category menu

function sternKlick(ref, stern) {
  const an = ref.e[4] !== true;
  ref.e[4] = an;
  melde('presetFavorit', { bank: ref.bank, kategorie: ref.kat, nr: ref.i + 1, name: eintragName(ref.e), an });
  if (PM.tab === 'fav' && !an) { pmZeigeKat(); return; }
  text(stern, an ? '★' : '☆');
  stern.setAttribute('aria-pressed', an ? 'true' : 'false');
}

function nameAufbereiten(s) { return String(s).toUpperCase().replace(/\s+/g, ' ').trim().slice(0, 16).trim(); }

function umbenennenStart(ref, nameEl) {
  if (PM.umbenennen) return;
  PM.umbenennen = true;
  const alt = nameEl.textContent;
  let fertig = false;
  const ende = annehmen => {
    if (fertig) return;
    fertig = true;
    nameEl.removeEventListener('keydown', taste);
    nameEl.removeEventListener('blur', weg);
    nameEl.contentEditable = 'false';
    PM.umbenennen = false;
    const neu = annehmen ? nameAufbereiten(nameEl.textContent) : '';
    text(nameEl, neu || alt);
    if (!neu || neu === alt) return;
    ref.e[0] = neu;
    PM.listeText = JSON.stringify(PM.liste);
    melde('presetUmbenennen', { bank: 'user', kategorie: ref.kat, nr: ref.i + 1, name: neu });
    if (ref.key === PM.akt) { WERTE.preset = Object.assign({}, WERTE.preset, { name: neu }); presetNameAbgleich(); plZeigen(true); }
  };
  const taste = ev => {
    if (ev.key === 'Enter') { ev.preventDefault(); ende(true); nameEl.blur(); }
    else if (ev.key === 'Escape') { ev.preventDefault(); ende(false); nameEl.blur(); }
  };
  const weg = () => ende(true);
  nameEl.contentEditable = 'true';
  nameEl.addEventListener('keydown', taste);
  nameEl.focus();
  melde('fokusHolen', {});
  const r = document.createRange();
  r.selectNodeContents(nameEl);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(r);
  nameEl.addEventListener('blur', weg);
}

function loeschFrage(ref) {
  frageZu();
  const veil = element('div', 'pm-frage');
  const box = element('div', 'pm-frage-box');
  const ja = pmKnopf('pm-ja', 'YES'), nein = pmKnopf('pm-nein', 'NO');
  box.append(element('div', 'pm-frage-text', 'DELETE THIS KOBBEL?'), element('div', 'pm-frage-name', eintragName(ref.e).toUpperCase()), ja, nein);
  veil.append(box);
  veil.addEventListener('click', ev => { if (ev.target === veil) frageZu(); });
  nein.addEventListener('click', frageZu);
  ja.addEventListener('click', () => {
    frageZu();
    melde('presetLoeschen', { bank: 'user', kategorie: ref.kat, nr: ref.i + 1 });
  });
  $('pm').append(veil);
  PM.frage = veil;
  nein.focus();
}

function frageZu() { if (PM.frage) { PM.frage.remove(); PM.frage = null; } }

function katMenue(ref, knopfEl, index) {
  const war = PM.menue && PM.menue.knopf === knopfEl;
  menueZu();
  if (war) return;
  const m = element('div', 'pm-katmenue');
  m.setAttribute('role', 'menu');
  for (const kat of KATS) {
    const b = pmKnopf('pm-katwahl' + (kat === ref.kat ? ' an' : ''), KAT_NAMEN[kat]);
    b.setAttribute('role', 'menuitemradio');
    b.setAttribute('aria-checked', kat === ref.kat ? 'true' : 'false');
    b.addEventListener('click', ev => { ev.stopPropagation(); menueZu(); if (kat !== ref.kat) katWechsel(ref, kat, index); });
    m.append(b);
  }
  const pm = $('pm').getBoundingClientRect(), k = knopfEl.getBoundingClientRect();
  m.style.left = (k.left - pm.left) + 'px';
  m.style.top = (k.bottom - pm.top) + 'px';
  $('pm').append(m);
  PM.menue = { el: m, knopf: knopfEl };
}

function menueZu() { if (PM.menue) { PM.menue.el.remove(); PM.menue = null; } }

function katWechsel(ref, neu, index) {
  const b = PM.liste[ref.bank];
  const [e] = b[ref.kat].splice(ref.i, 1);
  b[neu].push(e);
  const neuerSchluessel = schluesselVon(ref.bank, neu, b[neu].length - 1);
  const akt = refAus(PM.akt) ? PM.akt : null;
  if (akt === ref.key) geladenSetzen({ bank: ref.bank, kat: neu, i: b[neu].length - 1, e });
  else if (akt) {
    const [ab, ak, ai] = akt.split('/');
    if (ab === ref.bank && ak === ref.kat && Number(ai) > ref.i) geladenSetzen(refAus(schluesselVon(ab, ak, Number(ai) - 1)));
  }
  melde('presetKategorie', { bank: ref.bank, kategorie: ref.kat, nr: ref.i + 1, name: eintragName(e), neu });
  if (ref.bank === 'user') {
    PM.tab = neu;
    PM.sel = b[neu].length - 1;
  } else PM.sel = index;
  pmZeigeKat();
  if (ref.bank === 'user') pmSel(PM.sel, true);
  void neuerSchluessel;
}

// ---- random pick

function zufallsWahl() {
  const b = PM.liste[PM.bank];
  const volle = KATS.filter(k => b[k].length);
  if (!volle.length) return;
  let kat, i;
  for (let n = 0; n < 20; n++) {
    kat = volle[Math.floor(Math.random() * volle.length)];
    i = Math.floor(Math.random() * b[kat].length);
    if (schluesselVon(PM.bank, kat, i) !== PM.akt) break;
  }
  melde('presetZufall');
  PM.tab = kat;
  PM.sel = i;
  pmZeigeKat();
  pmSel(i, true);
  pmLaden(PM.refs[i], PM.zeilen[i].querySelector('.pm-kapsel'));
}

// ---- keys (before the keyboard guard)

function pmTaste(ev) {
  if (!PM.offen || PM.umbenennen || ev.type !== 'keydown') return;
  const k = ev.key;
  const schlucken = () => { ev.preventDefault(); ev.stopImmediatePropagation(); };
  if (k === 'Escape') {
    schlucken();
    if (PM.frage) frageZu();
    else if (PM.menue) menueZu();
    else pmAuf(false);
    return;
  }
  if (PM.koll || PM.frage) return;
  if (istTextfeld(ev.target) && !['Enter', 'ArrowDown', 'ArrowUp'].includes(k)) return;
  if (k === 'ArrowDown' || k === 'ArrowUp') { schlucken(); pmSel(PM.sel + (k === 'ArrowDown' ? 1 : -1), true); return; }
  if (k === 'ArrowRight' || k === 'ArrowLeft') {
    schlucken();
    const i = PM_PFEILFOLGE.indexOf(PM.tab), n = PM_PFEILFOLGE.length;
    const j = i < 0 ? (k === 'ArrowRight' ? 0 : 3) : (i + (k === 'ArrowRight' ? 1 : -1) + n) % n;
    tabWahl(PM_PFEILFOLGE[j]);
    return;
  }
  if (k === 'Enter' || k === ' ') {
    schlucken();
    const ref = PM.refs[PM.sel];
    if (ref) pmLaden(ref, PM.zeilen[PM.sel].querySelector('.pm-kapsel'));
  }
}

function tabWahl(t) {
  PM.tab = t;
  PM.sel = 0;
  pmZeigeKat();
  if (t === 'such') $('pm-suche-feld').focus();
  else pmSel(0, true);
}

// ---- open and close

function pmAuf(auf) {
  auf = !!auf;
  if (auf === PM.offen) return;
  PM.offen = auf;
  S.hop = 1;
  S.huepf = 1;
  SLOT.blaseZu();
  menueZu();
  frageZu();
  const pm = $('pm');
  pm.hidden = !auf;
  if (auf) {
    modiMenueZu();
    wahlZu();
    pmZeigeKat();
    if (!wenigBewegung()) { pm.classList.remove('aufpoppen'); void pm.offsetWidth; pm.classList.add('aufpoppen'); }
    pmSel(PM.sel, true);
  } else {
    if (PM.koll) SLOT.pmReiter('presets');
    const ic = $('ic-presets');
    if (typeof ic.focus === 'function') ic.focus({ preventScroll: true });
  }
  plZeigen(true);
}

// ---- save button

function wahlAuf() {
  const w = $('pm-wahl');
  const main = $('main').getBoundingClientRect(), ic = $('ic-kapsel').getBoundingClientRect();
  w.style.left = (ic.right + 8 - main.left) + 'px';
  w.style.top = (ic.top - main.top) + 'px';
  text($('pm-wahl-name'), PM.name || '');
  w.hidden = false;
  PM.wahlOffen = true;
}

function wahlZu() { $('pm-wahl').hidden = true; PM.wahlOffen = false; }

function funkenNach(n, farbe) {
  setTimeout(() => { for (const [k, f] of n) SLOT.funken(k, f, 'stern'); }, wenigBewegung() ? 150 : 800);
  void farbe;
}

function speichernKnopf() {
  if (PM.wahlOffen) { wahlZu(); return; }
  if (WERTE.kannUpdate === true) { wahlAuf(); return; }
  const g = geladen();
  if (g && g.bank === 'user') {
    SLOT.sprich('ALREADY SAVED!');
    melde('presetSpeichern');
    return;
  }
  fangNeu();
}

function fangNeu() {
  wahlZu();
  melde('presetSpeichern', { modus: state.mode, level: state.level, seed: state.seed, kobbelSaat: hSaat(), bauform: 'RANDOM' });
  SLOT.blaseZu();
  einfangen();
  PM.basis = presetSchnapp();
  WERTE.veraendert = false;
  PM.fangBis = jetzt() + (wenigBewegung() ? 150 : 800);
  funkenNach([[12, [255, 238, 150]], [6, [255, 255, 255]]]);
  plZeigen(true);
}

function kapselAktualisieren() {
  wahlZu();
  SLOT.blaseZu();
  einfangen();
  melde('presetAktualisieren', { bauform: 'RANDOM' });
  PM.basis = presetSchnapp();
  WERTE.veraendert = false;
  funkenNach([[10, [255, 238, 150]]]);
  if (PM.offen && !PM.koll) pmZeigeKat();
  plZeigen(true);
}

// The preset just caught: shown once the catch is over, in rename with a blinking category.
function presetNeuZeigen(v) {
  if (!istObjekt(v) || !KATS.includes(v.kategorie)) return;
  const nr = alsZahl(v.nr);
  if (nr === null || nr < 1) return;
  clearTimeout(PM.neuUhr);
  PM.neuUhr = setTimeout(() => {
    const ref = refAus(schluesselVon('user', v.kategorie, Math.round(nr) - 1));
    if (!ref) return;
    PM.bank = 'user';
    PM.tab = v.kategorie;
    PM.sel = ref.i;
    geladenSetzen(ref);
    if (PM.offen) { if (PM.koll) SLOT.pmReiter('presets'); pmZeigeKat(); } else pmAuf(true);
    pmSel(ref.i, true);
    setTimeout(() => {
      const z = PM.zeilen[ref.i];
      if (!z || !PM.offen) return;
      umbenennenStart(PM.refs[ref.i], z.querySelector('.pm-name'));
      const kat = z.querySelector('.pm-kat');
      if (kat) { kat.classList.remove('blinken'); void kat.offsetWidth; kat.classList.add('blinken'); }
    }, 60);
  }, Math.max(0, PM.fangBis - jetzt()));
}

// ---- preset bar

function plSignatur() {
  const g = geladen();
  const teile = [PM.name, istVeraendert()];
  if (g) teile.push(eintragName(g.e), eintragModus(g.e), eintragLevel(g.e), kapselSaat(g.e));
  else teile.push(hSaat(), state.mode, state.level);
  return JSON.stringify(teile);
}

function plZeigen(sofort = false) {
  const leiste = $('pleiste');
  leiste.hidden = !(S.ansicht === 'wesen' && !PM.offen && $('modi-liste').hidden);
  const sig = plSignatur();
  if (!sofort && sig === PM.leisteSig) return;
  PM.leisteSig = sig;
  const g = geladen();
  text($('pl-name'), PM.name || (g ? eintragName(g.e).toUpperCase() : '') || 'UNTITLED');
  text($('pl-stern'), PM.name && istVeraendert() ? '*' : '');
  const cv = $('pl-kapsel');
  if (cv instanceof HTMLCanvasElement) {
    if (g) kapselAuf(cv, eintragModus(g.e), eintragLevel(g.e), kapselSaat(g.e), true);
    else kapselAuf(cv, state.mode, state.level, hSaat(), true);
  }
}

function plBlaettern(schritt) {
  const g = geladen();
  let refs;
  if (PM.tab === 'all') {
    if (g) PM.bank = g.bank;
    refs = pmRefs('all');
  } else {
    const b = PM.liste[PM.bank];
    let kat = g && g.bank === PM.bank ? g.kat : KATS.includes(PM.tab) ? PM.tab : 'pluckskeys';
    if (!b[kat].length) kat = KATS.find(k => b[k].length);
    if (!kat) return;
    refs = pmRefs(kat);
    if (KATS.includes(PM.tab) || PM.offen) PM.tab = kat;
  }
  if (!refs.length) return;
  const hier = g ? refs.findIndex(r => r.key === g.key) : -1;
  const n = refs.length;
  const i = hier < 0 ? (schritt > 0 ? 0 : n - 1) : ((hier + schritt) % n + n) % n;
  const ref = refs[i];
  if (PM.offen && !PM.koll) { PM.sel = PM.tab === 'all' ? i : ref.i; pmZeigeKat(); }
  pmLaden(ref, $('pl-kapsel'));
  plZeigen(true);
}

// ---- build

function presetsBauen() {
  const main = $('main');
  const pm = element('div', 'ov pm');
  pm.id = 'pm';
  pm.hidden = true;
  pm.setAttribute('role', 'dialog');
  pm.setAttribute('aria-label', 'Presets');

  const kopf = element('div', 'pm-kopf');
  const reiterP = pmKnopf('pm-reiter an', 'PRESETS');
  reiterP.id = 'pm-reiter-presets';
  const reiterK = pmKnopf('pm-reiter', 'COLLECTION');
  reiterK.id = 'pm-reiter-koll';
  reiterK.prepend(element('span', 'pm-nest'));
  reiterP.addEventListener('click', () => SLOT.pmReiter('presets'));
  reiterK.addEventListener('click', () => SLOT.pmReiter('koll'));
  const banken = element('div', 'pm-banken');
  banken.id = 'pm-banken';
  for (const [b, name] of [['factory', 'FACTORY'], ['user', 'USER']]) {
    const k = pmKnopf('pm-bank', name);
    k.id = 'pm-bank-' + b;
    k.addEventListener('click', () => { PM.bank = b; PM.sel = 0; pmZeigeKat(); pmSel(0, true); });
    banken.append(k);
  }
  const zufall = pmKnopf('pm-zufall', null, 'Random preset');
  zufall.id = 'pm-zufall';
  zufall.append(seitenBild('wuerfel'));
  zufall.addEventListener('click', zufallsWahl);
  kopf.append(reiterP, reiterK, banken, zufall);

  const tabs = element('div', 'pm-tabs');
  tabs.id = 'pm-tabs';
  tabs.setAttribute('role', 'tablist');
  for (const [t, name] of [['all', 'ALL'], ['pluckskeys', 'PLUCKS/KEYS'], ['pads', 'PADS'], ['texture', 'TEXTURE'], ['fav', 'FAVORITES'], ['such', 'SEARCH']]) {
    const k = pmKnopf('pm-tab', name);
    k.id = 'pm-tab-' + t;
    k.setAttribute('role', 'tab');
    k.style.setProperty('--pm-farbe', PM_FARBE[t]);
    if (t === 'fav') k.prepend(element('span', 'pm-tabstern', '★'));
    if (t === 'such') k.prepend(element('span', 'pm-lupe'));
    k.addEventListener('click', () => tabWahl(t));
    tabs.append(k);
  }

  const suche = element('div', 'pm-suche');
  suche.id = 'pm-suche';
  suche.hidden = true;
  const feld = element('input', 'pm-suche-feld');
  feld.id = 'pm-suche-feld';
  feld.type = 'text';
  feld.maxLength = 40;
  feld.placeholder = 'NAME ...';
  feld.setAttribute('aria-label', 'Search');
  feld.addEventListener('input', () => { PM.such = feld.value; PM.sel = 0; pmZeigeKat(); });
  const loesch = pmKnopf('pm-suche-weg', '×', 'Clear search');
  loesch.addEventListener('pointerdown', ev => ev.preventDefault());
  loesch.addEventListener('click', () => { feld.value = ''; PM.such = ''; PM.sel = 0; pmZeigeKat(); feld.focus(); });
  suche.append(feld, loesch);

  const liste = element('div', 'pm-liste');
  liste.id = 'pm-liste';
  liste.setAttribute('role', 'listbox');

  const fuss = element('div', 'pm-fuss');
  fuss.id = 'pm-fuss';
  for (const [zeichen, was] of [['▲▼', 'SELECT'], ['◀▶', 'TYPE'], ['ESC', 'CLOSE']]) fuss.append(element('b', null, zeichen), element('span', null, was));

  const koll = element('div', 'pm-koll');
  koll.id = 'pm-koll';
  koll.hidden = true;

  pm.append(kopf, tabs, suche, liste, fuss, koll);
  main.append(pm);

  const wahl = element('div', 'ov pm-wahl');
  wahl.id = 'pm-wahl';
  wahl.hidden = true;
  const upd = pmKnopf('pm-wahl-update', 'UPDATE CAPSULE');
  upd.id = 'pm-wahl-update';
  const updName = element('span', 'pm-wahl-name');
  updName.id = 'pm-wahl-name';
  upd.append(updName);
  upd.addEventListener('click', kapselAktualisieren);
  const neu = pmKnopf('pm-wahl-neu', 'CATCH AS NEW');
  neu.id = 'pm-wahl-neu';
  neu.addEventListener('click', fangNeu);
  wahl.append(upd, neu);
  main.append(wahl);

  const leiste = element('div', 'ov pleiste');
  leiste.id = 'pleiste';
  const zur = pmKnopf('pl-pfeil', '◀', 'Previous preset');
  zur.id = 'pl-zurueck';
  zur.addEventListener('click', () => plBlaettern(-1));
  const mitte = pmKnopf('pl-mitte', null, 'Presets');
  mitte.id = 'pl-mitte';
  const cv = element('canvas', 'pl-kapsel');
  cv.id = 'pl-kapsel';
  cv.width = KAPSEL_W; cv.height = KAPSEL_H;
  const nm = element('span', 'pl-name');
  nm.id = 'pl-name';
  const st = element('span', 'pl-stern');
  st.id = 'pl-stern';
  mitte.append(cv, nm, st);
  mitte.addEventListener('click', () => pmAuf(!PM.offen));
  const vor = pmKnopf('pl-pfeil', '▶', 'Next preset');
  vor.id = 'pl-vor';
  vor.addEventListener('click', () => plBlaettern(1));
  leiste.append(zur, mitte, vor);
  main.append(leiste);

  // a click elsewhere closes the category menu and the save choice
  document.addEventListener('pointerdown', ev => {
    if (PM.menue && !PM.menue.el.contains(ev.target) && ev.target !== PM.menue.knopf) menueZu();
    if (PM.wahlOffen && !$('pm-wahl').contains(ev.target) && !$('ic-kapsel').contains(ev.target)) wahlZu();
  }, true);
  window.addEventListener('keydown', pmTaste, true);
  setInterval(() => plZeigen(false), 200);
  plZeigen(true);
}

AUFNAHME.presets = v => { WERTE.presets = v; presetsSetzen(v); };
AUFNAHME.presetNeu = v => { WERTE.presetNeu = v; presetNeuZeigen(v); };
AUFNAHME.kannUpdate = v => { WERTE.kannUpdate = v; };

Object.assign(SLOT, {
  presetName: presetNameAbgleich,
  presetReferenz: () => { PM.basis = presetSchnapp(); },
  presetLaedt: presetLaedtTeil,
  presetIstGeladen,
  presetDialogOffen: () => PM.offen,
  presetDialogZu: () => pmAuf(false),
  presetLeiste: () => plZeigen(true),
  sidePresets: () => pmAuf(!PM.offen),
  sideKapsel: speichernKnopf,
});
for (const name of ['wuerfelVerlaufLeeren', 'bibVergessen', 'pmReiter']) if (!SLOT[name]) SLOT[name] = () => {};
BAUEN.push(presetsBauen);
Object.assign(PRUEFEN, { PM, KATS, presetsSetzen, pmRefs, pmZeigeKat, pmSel, pmLaden, pmAuf, plZeigen, plBlaettern, presetSchnapp,
  istVeraendert, nameAufbereiten, zufallsWahl });
