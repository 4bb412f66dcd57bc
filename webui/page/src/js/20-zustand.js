// Records shared by the parts of the page.

const BRUECKE = (window.__JUCE__ && window.__JUCE__.backend) || null;

const VORNA = {
  verbunden: !!BRUECKE,
  still: true,
  hoerer: [],
};

// Values the editor delivers outside the state object.
const VORNA_IN = { himmelT: 0, himmelPegel: 0, welle: null, stufe: null };

// The reveal gate: the device stays hidden until the first full state is drawn.
const TOR = {
  zu: document.documentElement.classList.contains('laedt'),
  skript: false,
  zustand: !BRUECKE,
  warte: false,
  offen: false,
};

// Main state (read by the creature and the main screen). Its values before the first state
// are never shown in the editor.
const state = {
  mode: 1, modi: [1], form: null, formen: [], level: 120, seed: 7, hseed: null, best: 0, gefuehl: null, var: 0,
};

// Screen record: flags of the screen and its animations.
const S = {
  plugDa: false,
  zustandGesehen: false,
  saatFestBis: 0,
  still: false,
  kobbelGemeldet: null,
  ansicht: 'wesen',
  mixOffen: false,
  sichtbar: true,
  arbeitOffen: 0,
  rechnet: false,
  evolveT: -Infinity,   // time of the last EVOLVE press
  balken: false,        // the EVOLVE progress bar runs
  warteLevel: null,     // a level the progress bar takes over when it finishes
  wuerfel: null,        // a running dice roll: {nullDurch}
  wuerfelWarte: false,
  wachsen: false,       // the growing animation
};

// Values of keys whose controls other parts draw; kept here so they can be read back.
const WERTE = {
  gain: 0, fx: {}, mix: {}, blend: [0, 0, 0, 0, 0], offset: [0, 0, 0, 0, 0], slotWuerfel: [0, 0, 0, 0, 0],
  schloesser: {}, favoriten: [], favoritenMax: 50, pinMax: 5, loop: false, reverse: false,
  strange: 0, glide: 0, vibrato: 0, chaos: 0, playheads: [], spurKoepfe: [], spektrum: null,
};

// A preset load announced by the editor: states of earlier clicks are held back until its deadline.
const PM = { erwartet: null };

let ZS_SAMMELN = 0;
let ZS_SCHMUTZ = false;

const OHNE_UPDATE = new Set(['tasten', 'arbeit', 'halten', 'playheads', 'hinweis', 'gain', 'hoer', 'kannUpdate',
  'kannUndoPrint', 'kannWuerfelZurueck', 'veraendert', 'presetGeaendert', 'presets', 'presetNeu', 'collection',
  'bibliothek', 'fx', 'mix', 'glide', 'vibrato', 'chaos', 'layer', 'strange', 'oct', 'multilevel', 'sync', 'tempo',
  'tempoJetzt', 'tempoVomWirt', 'tempoEbene', 'syncGedehnt', 'schloesser', 'variante', 'kannUndo', 'kannRedo',
  'lautstaerke', 'klangBereit', 'mpFade', 'herkunftAnteil']);

const MODUS_NAMEN = ['GLITCH', 'MOVEMENT', 'RANDOM', 'AMBIENT', 'BODY', 'WEIRD'];
const MODUS_ALT = { 'TEXTURE': 1, 'EAR CANDY': 4, 'EARCANDY': 4, 'MOODY': 4 };
const GEFUEHL_NAMEN = ['DARK', 'BRIGHT', 'PULSE', 'WIDE'];

// Builders of the page's parts, run in order at start-up (muted); inspection entries for window.__vorna.
const BAUEN = [];
const PRUEFEN = {};

// What the page counted, for inspection.
const ZAEHLER = { updates: 0, bauten: 0, bilder: 0 };

// Hooks that the parts drawing the screen fill in; until then they do nothing.
const SLOT = {
  schluepfFilter: z => z,
  vorBau: () => {},
  update: () => {},
  bild: () => {},
  baueWesen: () => {},
  ueberblenden: () => {},
  wachsenStopp: () => {},
  wuerfelFertig: () => {},
  stufeVon: () => 0,
  stufenName: () => '',
  stufenWechsel: () => {},
  pop: () => {},
  presetName: () => {},
  presetReferenz: () => {},
  presetLaedt: () => {},
  presetIstGeladen: () => false,
  vollNeu: () => {},
  slotZeilen: () => {},
  himmel: () => {},
  welle: () => {},
  hinweis: () => {},
  spurKoepfe: () => {},
  bibliothek: () => {},
  rezept: () => {},
  spektrum: () => {},
  sichtbar: () => {},
  schleife: () => {},
  einfuehrung: () => {},
  ziehen: () => {},
  fressen: () => {},
  lcd: () => {},
  bibBilder: () => {},
  mix: () => {},
  hw: () => {},
  tab: () => {},
  sammlungWesen: () => null,
  kobbel: () => ({ art: '', selten: false }),
};
