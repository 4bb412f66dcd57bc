// Intake of the editor's state, key by key; everything here runs muted, so nothing is echoed.

function modusAus(v, alt) {
  const n = alsZahl(typeof v === 'string' ? null : v);
  if (n !== null) return clamp(Math.round(n), 0, 5);
  if (typeof v === 'string') {
    const name = v.trim().toUpperCase();
    const i = MODUS_NAMEN.indexOf(name);
    if (i >= 0) return i;
    if (Object.prototype.hasOwnProperty.call(MODUS_ALT, name)) return MODUS_ALT[name];
  }
  return alt;
}

function gefuehlAus(v) {
  if (istObjekt(v)) {
    if (istZahl(v.nr) && v.nr >= 0 && v.nr <= 3) return Math.round(v.nr);
    return gefuehlAus(v.name);
  }
  if (istZahl(v) && v >= 0 && v <= 3) return Math.round(v);
  if (typeof v === 'string') { const i = GEFUEHL_NAMEN.indexOf(v.trim().toUpperCase()); if (i >= 0) return i; }
  return null;
}

function listeMit(liste, wert) {
  const l = Array.isArray(liste) ? liste.slice() : [];
  if (wert != null && !l.includes(wert)) l.push(wert);
  return l;
}

function speichere(k) { return v => { WERTE[k] = v; }; }
function mische(k) { return v => { if (istObjekt(v)) WERTE[k] = Object.assign({}, WERTE[k], v); }; }

// Handlers by key, in the order they are applied after the level; the parts that own the
// controls replace their entries.
const AUFNAHME = {
  stufe: v => { VORNA_IN.stufe = v == null ? null : String(v); },
  modus: v => { state.mode = modusAus(v, state.mode); },
  gefuehl: v => { state.gefuehl = gefuehlAus(v); },
  modi: (v, z) => {
    if (Array.isArray(v)) state.modi = v.map(m => modusAus(m, null)).filter(m => m !== null);
    if ('modus' in z) state.modi = listeMit(state.modi, state.mode);
  },
  bauformen: (v, z) => {
    if (Array.isArray(v)) state.formen = v.filter(f => typeof f === 'string');
    if ('bauform' in z && typeof z.bauform === 'string') state.formen = listeMit(state.formen, z.bauform);
  },
  bauform: v => { state.form = typeof v === 'string' ? v : null; if (state.form) state.formen = listeMit(state.formen, state.form); },
  hoer: speichere('hoer'),
  gain: v => { const n = alsZahl(v); if (n !== null) WERTE.gain = clamp(Math.round(n), -24, 24); },
  seed: v => { const n = alsZahl(v); if (n !== null) state.seed = Math.round(n); },
  kobbelSaat: v => {
    const n = alsZahl(v);
    state.hseed = n === null ? null : Math.round(n);
    S.saatFestBis = jetzt() + 2000;
  },
  bestLevel: v => { const n = alsZahl(v); if (n !== null) state.best = Math.round(n); },
  favoritenMax: speichere('favoritenMax'),
  pinMax: speichere('pinMax'),
  favoriten: v => { WERTE.favoriten = Array.isArray(v) ? v : []; },
  schloesser: v => { if (istObjekt(v)) WERTE.schloesser = Object.assign({}, v); },
  bibliothekGezogen: speichere('bibliothekGezogen'),
  fx: mische('fx'),
  mix: mische('mix'),
  strange: speichere('strange'),
  glide: speichere('glide'),
  vibrato: speichere('vibrato'),
  chaos: speichere('chaos'),
  layer: speichere('layer'),
  multilevel: speichere('multilevel'),
  loop: v => { WERTE.loop = !!v; },
  reverse: v => { WERTE.reverse = !!v; },
  multiPoint: speichere('multiPoint'),
  welleStart: speichere('welleStart'),
  welleEnde: speichere('welleEnde'),
  prints: speichere('prints'),
  slots: speichere('slots'),
  blend: v => { if (Array.isArray(v)) WERTE.blend = v.slice(); },
  slotWuerfel: v => { if (Array.isArray(v)) WERTE.slotWuerfel = v.slice(); },
  offset: v => { if (Array.isArray(v)) WERTE.offset = v.slice(); },
  presets: speichere('presets'),
  presetNeu: speichere('presetNeu'),
  collection: speichere('collection'),
  bibliothek: speichere('bibliothek'),
  arbeit: v => { if (istObjekt(v)) { WERTE.arbeit = v; const o = alsZahl(v.offen); if (o !== null) S.arbeitOffen = o; } },
  rechnet: v => { S.rechnet = v === true; },
  halten: () => {},   // the page never dives
  playheads: v => { WERTE.playheads = Array.isArray(v) ? v : []; },
  schichten: speichere('schichten'),
  zonen: speichere('zonen'),
  tasten: speichere('tasten'),
  hinweis: speichere('hinweis'),
  kannEvolve: speichere('kannEvolve'),
  kannVor: speichere('kannVor'),
  kannZurueck: speichere('kannZurueck'),
  sync: speichere('sync'),
  tempo: speichere('tempo'),
  tempoJetzt: speichere('tempoJetzt'),
  tempoVomWirt: speichere('tempoVomWirt'),
  tempoEbene: speichere('tempoEbene'),
  syncGedehnt: speichere('syncGedehnt'),
  oct: speichere('oct'),
  kannUpdate: speichere('kannUpdate'),
  kannWuerfelZurueck: speichere('kannWuerfelZurueck'),
  kannUndoPrint: speichere('kannUndoPrint'),
};
const AUFNAHME_FOLGE = Object.keys(AUFNAHME);

function istVoll(z) {
  return z.voll === true || ('level' in z && 'modus' in z && 'seed' in z && 'fx' in z && 'mix' in z);
}

// The level comes first: a rise during a running EVOLVE bar waits for the bar, a dice roll
// passes level 0 unseen.
function levelAufnehmen(z, torZu) {
  if (!('level' in z)) return;
  const n = alsZahl(z.level);
  if (n === null) return;
  const neu = Math.max(0, Math.round(n));
  const offen = istObjekt(z.arbeit) && alsZahl(z.arbeit.offen) !== null ? alsZahl(z.arbeit.offen) : S.arbeitOffen;
  const darfEnden = offen <= 0 && z.rechnet !== true;
  if (S.wuerfel && neu === 0 && state.level > 0) { S.wuerfel.nullDurch = true; return; }
  if (S.wuerfel && S.wuerfel.nullDurch && neu === state.level) { S.wuerfel.da = true; if (darfEnden) SLOT.wuerfelFertig(); return; }
  if (neu > state.level && S.balken && offen > 0 && !S.wuerfel) { S.warteLevel = neu; return; }
  if (neu === state.level) return;
  const entwickelt = jetzt() - S.evolveT < 2000 && neu > state.level;
  const stufeVorher = SLOT.stufeVon(state.level);
  if (!S.wuerfelWarte && !S.wuerfel) { S.wachsen = false; SLOT.wachsenStopp(); }
  if (!torZu) SLOT.ueberblenden();
  state.level = neu;
  if (S.wuerfel) { S.wuerfel.da = true; if (darfEnden) SLOT.wuerfelFertig(); }
  if (entwickelt && SLOT.stufeVon(neu) !== stufeVorher) setTimeout(() => SLOT.stufenWechsel(), 0);
  else if (!entwickelt) SLOT.pop();
}

// Returns true when the state was held back for a preset clicked later.
function zurueckhalten(z) {
  const e = PM.erwartet;
  if (!e) return false;
  const rest = e.bis - jetzt();
  const lv = alsZahl(z.level);
  const passt = lv !== null && Math.round(lv) === e.lv && modusAus(z.modus, null) === e.m;
  if (rest > 0 && !passt) {
    e.puffer = z;
    clearTimeout(e.timer);
    e.timer = setTimeout(() => {
      if (PM.erwartet !== e) return;
      PM.erwartet = null;
      zustand(e.puffer);
    }, rest);
    return true;
  }
  clearTimeout(e.timer);
  PM.erwartet = null;
  return false;
}

// The lower part of the ONE-SHOTS view: redrawn at once, or once at the end of a state being applied.
function slotZeilenNeu() {
  if (ZS_SAMMELN > 0) { ZS_SCHMUTZ = true; return; }
  if (S.ansicht === 'welle') SLOT.slotZeilen();
}

function zustand(z) {
  if (!istObjekt(z)) return;
  S.plugDa = true;
  z = SLOT.schluepfFilter(z);
  if (!istObjekt(z)) return;
  if (!S.zustandGesehen) { S.zustandGesehen = true; S.saatFestBis = jetzt() + 2000; }
  const voll = istVoll(z);
  let klickAntwort = false;
  if (voll && PM.erwartet) {
    if (zurueckhalten(z)) return;
    klickAntwort = true;
  }
  if (voll) {
    if (!S.wuerfel) { S.wachsen = false; SLOT.wachsenStopp(); }
    if (!('kobbelSaat' in z)) state.hseed = null;
    S.saatFestBis = jetzt() + 2000;
    S.kobbelGemeldet = null;
  }
  if ('preset' in z) { WERTE.preset = z.preset; WERTE.veraendert = null; S.still = false; }
  if ('veraendert' in z) WERTE.veraendert = z.veraendert === null ? null : z.veraendert === true;
  if (voll && !klickAntwort && !('preset' in z) && !('presetName' in z)) { WERTE.preset = null; WERTE.presetName = null; WERTE.veraendert = null; }
  if ('presetName' in z) WERTE.presetName = z.presetName;
  if ('presetGeaendert' in z) WERTE.veraendert = z.presetGeaendert === true;
  if ('preset' in z || 'veraendert' in z || 'presetName' in z || 'presetGeaendert' in z || voll) SLOT.presetName();

  const torZu = !TOR.offen;
  stillDabei(() => {
    ZS_SAMMELN++;
    try {
      const altModus = state.mode, altSaat = state.seed;
      levelAufnehmen(z, torZu);
      for (const k of AUFNAHME_FOLGE) if (k in z) AUFNAHME[k](z[k], z);
      if ((state.mode !== altModus || state.seed !== altSaat) && !torZu) SLOT.ueberblenden();
      if (voll) SLOT.vollNeu();
      if (!Object.keys(z).every(k => OHNE_UPDATE.has(k))) update();
      if (voll) SLOT.presetReferenz();
    } finally {
      ZS_SAMMELN--;
      if (ZS_SAMMELN === 0 && ZS_SCHMUTZ) { ZS_SCHMUTZ = false; if (S.ansicht === 'welle') SLOT.slotZeilen(); }
    }
  });
  if (voll && !TOR.offen) { TOR.zustand = true; torPruefen(); }
}

function presetLaedtSofort(p) {
  if (!istObjekt(p) || SLOT.presetIstGeladen(p)) return;
  const m = 'modus' in p ? modusAus(p.modus, state.mode) : state.mode;
  const lvn = alsZahl(p.level);
  const lv = lvn === null ? state.level : Math.round(lvn);
  if (PM.erwartet) clearTimeout(PM.erwartet.timer);
  PM.erwartet = { m, lv, bis: jetzt() + 3000, puffer: null, timer: 0 };
  SLOT.presetLaedt(p);
  if (istObjekt(p.regler)) zustand(p.regler);
}

function himmel(v) {
  let pegel = 0;
  if (Array.isArray(v)) { for (const x of v) { const n = alsZahl(x); if (n !== null && Math.abs(n) > pegel) pegel = Math.abs(n); } pegel = Math.min(1, pegel); }
  else { const n = alsZahl(v); pegel = n === null ? 0 : clamp(n); }
  VORNA_IN.himmelPegel = pegel;
  VORNA_IN.himmelT = jetzt();
  SLOT.himmel(pegel);
}

function welle(v) {
  VORNA_IN.welle = Array.isArray(v) && v.length ? Float32Array.from(v, x => alsZahl(x) ?? 0) : null;
  SLOT.welle(VORNA_IN.welle);
}

function hinweis() { SLOT.hinweis(); }
function playheads(v) { WERTE.playheads = Array.isArray(v) ? v : []; }
function spurKoepfe(v) { WERTE.spurKoepfe = Array.isArray(v) ? v : []; SLOT.spurKoepfe(WERTE.spurKoepfe); }
function bibliothek(v) { SLOT.bibliothek(v); }
function rezept(v) { SLOT.rezept(v); }
function spektrum(v) { WERTE.spektrum = Array.isArray(v) ? v : null; SLOT.spektrum(WERTE.spektrum); }
function wahr(v) { return !(v === false || v === 0 || v === 'false'); }
function sichtbar(v) { S.sichtbar = wahr(v); SLOT.sichtbar(S.sichtbar); }
function einfuehrung(v) { if (wahr(v)) SLOT.einfuehrung(); }

const EREIGNISSE = {
  vornaZustand: z => zustand(z),
  vornaHimmel: himmel,
  vornaWelle: welle,
  vornaHinweis: hinweis,
  vornaPresetLaedt: presetLaedtSofort,
  vornaPlayheads: playheads,
  vornaSpurKoepfe: spurKoepfe,
  vornaBibliothek: bibliothek,
  vornaRezept: rezept,
  vornaSpektrum: spektrum,
  vornaSichtbar: sichtbar,
  vornaEinfuehrung: einfuehrung,
};
