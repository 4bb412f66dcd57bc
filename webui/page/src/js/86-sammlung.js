// The collection: every Kobbel seen or caught, as a grid of 216 regular and 36 rare cells in the
// preset dialog's second tab. The editor keeps the file; the page shows the list it gets.

const KOLL = {
  eintraege: new Map(),   // family|kind|0|stage|rare -> {modus, art, stufe, selten, gesehen, gefangen}
  wahl: null,             // {fam, art, stufe, selten}
  zeigen: null,           // the creature the main screen shows while the collection is open
  saaten: null,           // representative seeds {regulaer: [6], selten: [6]}
  lauf: 0,                // the slice run that may draw
  gezeichnet: 0,          // cell pictures handed out, for inspection
  rest: 0,                // pictures the running slices still owe
};
const STUFEN_NAMEN = ['', 'BABY', 'KID', 'TEEN', 'UNC', 'GROWN', 'GRAMPS'];
const SILHUETTE_FARBE = [30, 36, 46];

function kollSchluessel(fam, art, stufe, selten) { return [fam, art, 0, stufe, selten ? 1 : 0].join('|'); }
const datum = v => (typeof v === 'string' && v !== '' ? v : null);

function kollGanz(v, bis) {
  const n = alsZahl(v);
  return n !== null && Number.isInteger(n) && n >= 0 && n <= bis ? n : null;
}

function kollSetzen(liste) {
  KOLL.eintraege = new Map();
  for (const e of Array.isArray(liste) ? liste : []) {
    if (!istObjekt(e)) continue;
    const fam = kollGanz(e.modus, 5), art = kollGanz(e.art, 5), stufe = kollGanz(e.stufe, 6);
    if (fam === null || art === null || !stufe) continue;
    const selten = e.selten === true || e.selten === 1;
    const k = kollSchluessel(fam, art, stufe, selten);
    const alt = KOLL.eintraege.get(k);
    if (alt) {
      alt.gesehen = alt.gesehen || datum(e.gesehen);
      alt.gefangen = alt.gefangen || datum(e.gefangen);
    } else KOLL.eintraege.set(k, { modus: fam, art, stufe, selten, gesehen: datum(e.gesehen), gefangen: datum(e.gefangen) });
  }
}

// Caught beats seen, the higher stage breaks a tie; the rare cell ignores the stage.
function kollStatus(fam, art, stufe, selten) {
  let best = null;
  for (const e of KOLL.eintraege.values()) {
    if (e.modus !== fam || e.art !== art || e.selten !== !!selten || (!selten && e.stufe !== stufe)) continue;
    const wert = e.gefangen ? 2 : e.gesehen ? 1 : 0;
    if (!wert) continue;
    if (!best || wert > best.wert || (wert === best.wert && e.stufe > best.e.stufe)) best = { wert, e };
  }
  return best ? { gefangen: best.wert === 2, stufe: best.e.stufe, gesehen: best.e.gesehen, gefangenAm: best.e.gefangen } : null;
}

function kollZahlen() {
  let gesehen = 0, gefangen = 0;
  const selten = new Set();
  for (const e of KOLL.eintraege.values()) {
    if (e.selten) { if (e.gesehen) selten.add(e.modus + '|' + e.art); continue; }
    if (e.gesehen) gesehen++;
    if (e.gefangen) gefangen++;
  }
  return { gesehen, gefangen, selten: selten.size };
}

// Lowest seeds that give each kind: regular with variant 0, and rare.
function kollSaaten() {
  if (KOLL.saaten) return KOLL.saaten;
  const paare = new Map();
  for (let s = 1; s <= 39999 && paare.size < 48; s++) {
    const w = kobbelWahl(s);
    if (w.selten) continue;
    const k = w.art + '|' + w.variante;
    if (!paare.has(k)) paare.set(k, s);
  }
  const selten = Array(6).fill(0);
  let offen = 6;
  for (let s = 1; s <= 399999 && offen; s++) {
    const w = kobbelWahl(s);
    if (w.selten && !selten[w.art]) { selten[w.art] = s; offen--; }
  }
  KOLL.saaten = { regulaer: ART_NAMEN.map((_, a) => paare.get(a + '|0') || 0), selten };
  return KOLL.saaten;
}

const blass = c => c.map(k => 0.55 * k + 0.45 * 255);

// ---- grid

function zelleBild(cv, fam, lv, saat, silhouette) {
  return () => {
    const mini = miniMonster(fam, lv, saat, silhouette, 24);
    KOLL.gezeichnet++;
    const ctx = cv.getContext('2d');
    ctx.clearRect(0, 0, 24, 24);
    if (mini.width > 1) ctx.drawImage(mini, 0, 0);
  };
}

function colZeichnen() {
  const gitter = $('koll-gitter');
  const oben = gitter.scrollTop;
  const z = kollZahlen();
  $('koll-zahlen').replaceChildren(...[`SEEN ${z.gesehen}/216`, `CAUGHT ${z.gefangen}/216`, `✦ RARE ${z.selten}/36`]
    .map(t => element('span', 'koll-zahl', t)));
  const saaten = kollSaaten();
  const auftraege = [];
  const kinder = [];
  for (let fam = 0; fam < 6; fam++) {
    const kopf = element('div', 'koll-familie', MODES[fam].name);
    kopf.style.borderBottomColor = rgba(blass(MODES[fam].body));
    kinder.push(kopf);
    for (let art = 0; art < 6; art++) {
      const reihe = element('div', 'koll-reihe');
      reihe.append(element('span', 'koll-art', ART_NAMEN[art]));
      for (let i = 0; i < 7; i++) {
        const selten = i === 6, stufe = selten ? 0 : i + 1;
        const st = kollStatus(fam, art, stufe, selten);
        const zelle = knopf('koll-zelle');
        const zustand = st ? (st.gefangen ? 'caught' : 'seen') : 'unknown';
        zelle.setAttribute('aria-label', ART_NAMEN[art] + (selten ? ' rare ' : ' ' + STUFEN_NAMEN[stufe] + ' ') + zustand);
        const w = KOLL.wahl;
        if (w && w.fam === fam && w.art === art && w.selten === selten && (selten || w.stufe === stufe)) {
          zelle.classList.add('gewaehlt');
          zelle.style.background = rgba(blass(MODES[fam].body));
        }
        if (selten && !st) zelle.append(element('span', 'koll-funkel', '✦'));
        else {
          const cv = element('canvas', 'koll-bild');
          cv.width = cv.height = 24;
          zelle.append(cv);
          const lv = STAGE_LVL[selten ? st.stufe : stufe];
          auftraege.push(zelleBild(cv, fam, lv, selten ? saaten.selten[art] : saaten.regulaer[art], !st));
          if (st && st.gefangen) zelle.append(speicherSymbol());
        }
        zelle.addEventListener('click', () => colWahl(fam, art, stufe, selten));
        reihe.append(zelle);
      }
      kinder.push(reihe);
    }
  }
  gitter.replaceChildren(...kinder);
  gitter.scrollTop = oben;
  const lauf = ++KOLL.lauf;
  const scheibe = () => {
    if (lauf !== KOLL.lauf) return;
    const t0 = jetzt();
    while (auftraege.length && jetzt() - t0 < 12) auftraege.shift()();
    KOLL.rest = auftraege.length;
    if (auftraege.length) setTimeout(scheibe, 4);
  };
  scheibe();
}

function silhouetteVon(w) {
  return Object.assign({}, w, { tris: w.tris.map(t => Object.assign({}, t, { c: SILHUETTE_FARBE.slice(), n: undefined, plain: true })),
    face: null, selten: false });
}

function colWahl(fam, art, stufe, selten) {
  KOLL.wahl = { fam, art, stufe, selten };
  const st = kollStatus(fam, art, stufe, selten);
  const saaten = kollSaaten();
  const zeigeStufe = selten ? (st ? st.stufe : 5) : stufe;
  const saat = selten ? saaten.selten[art] : saaten.regulaer[art];
  let w = null;
  try { w = build(fam, STAGE_LVL[zeigeStufe], saat, 0); } catch (e) { w = null; }
  KOLL.zeigen = w && !st ? silhouetteVon(w) : w;
  S.hop = 1;
  plopp();
  let info;
  if (st) {
    info = MODES[fam].name + ' · ' + ART_NAMEN[art] + ' · ' + STUFEN_NAMEN[zeigeStufe] + (selten ? ' · RARE' : '')
      + ' — SEEN ' + (st.gesehen || '') + (st.gefangen ? ' · CAUGHT ' + st.gefangenAm : '');
  } else info = '??? · ' + (selten ? '✦ RARE' : STUFEN_NAMEN[stufe]) + ' — NOT FOUND YET';
  text($('koll-info'), info);
  colZeichnen();
}

function pmReiter(name) {
  const koll = name === 'koll';
  PM.koll = koll;
  $('pm-reiter-presets').classList.toggle('an', !koll);
  $('pm-reiter-koll').classList.toggle('an', koll);
  for (const id of ['pm-tabs', 'pm-liste', 'pm-banken', 'pm-fuss', 'pm-zufall']) $(id).hidden = koll;
  $('pm-suche').hidden = koll || PM.tab !== 'such';
  $('pm-koll').hidden = !koll;
  if (koll) {
    if (KOLL.wahl) { const w = KOLL.wahl; colWahl(w.fam, w.art, w.stufe, w.selten); }
    else { KOLL.zeigen = null; text($('koll-info'), 'PICK A KOBBEL TO SEE IT.'); colZeichnen(); }
  } else {
    KOLL.lauf++;
    KOLL.zeigen = null;
    if (PM.offen) pmZeigeKat();
  }
}

function sammlungBauen() {
  const koll = $('pm-koll');
  const zahlen = element('div', 'koll-zahlen');
  zahlen.id = 'koll-zahlen';
  const gitter = element('div', 'koll-gitter');
  gitter.id = 'koll-gitter';
  const info = element('div', 'koll-info', 'PICK A KOBBEL TO SEE IT.');
  info.id = 'koll-info';
  koll.append(zahlen, gitter, info);
}

AUFNAHME.collection = v => {
  WERTE.collection = v;
  kollSetzen(v);
  if (PM.offen && PM.koll) colZeichnen();
};

Object.assign(SLOT, { pmReiter, sammlungWesen: () => (PM.offen && PM.koll ? KOLL.zeigen : null) });
BAUEN.push(sammlungBauen);
Object.assign(PRUEFEN, { KOLL, kollSetzen, kollStatus, kollZahlen, kollSaaten, colZeichnen, colWahl, pmReiter });
