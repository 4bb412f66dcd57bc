// The main screen: views, the level bar with its arrows and progress bar, the EVOLVE press with
// its spin, the growth spin while the engine computes, the main-screen refresh and the frame step.

const EVO_DREH = 420;
const BALKEN_MIN = 720;
const BALKEN_MAX = 60000;
const WUERFEL_MAX = 8000;
const WUERFEL_DAUER = 2100;
const VOLLE_DREHUNG = 2 * Math.PI;
const STUFEN_SATZ = { 1: "I'M A BABY!", 2: "I'M A KID NOW!", 3: "I'M A TEEN NOW!", 4: 'ALL GROWN UP!', 5: "I'M OLD NOW..." };
const MENU_SCHUB = 0.265;   // the push beside the open preset dialog
const WIPPEN = { P: [650, 650, 380, 650, 430, 1100], A: [0.03, 0.04, 0.03, 0.035, 0.035, 0.02] };

// Hooks of the parts that come later (creature behaviour, presets, one-shots, favourites); a part
// that is already there keeps its own.
for (const name of ['wecken', 'sprich', 'blaseZu', 'funken', 'presetDialogZu', 'presetLeiste', 'eiOeffnen', 'fuettern',
  'neueKobbelSaat', 'favoriten', 'kobbelMelden', 'ruhe', 'sterneWeg', 'welleStart', 'bibBilderBald', 'erklaere',
  'levelListe', 'sidePresets', 'sideKapsel', 'sideWuerfel', 'sideWuerfelZurueck', 'tippen', 'welleBild', 'wesen']) if (!SLOT[name]) SLOT[name] = () => {};
for (const name of ['presetDialogOffen', 'eiWartet', 'fuetternWartet']) if (!SLOT[name]) SLOT[name] = () => false;

Object.assign(S, {
  ansichtVorFx: 'wesen',
  t: null, spinA: 0, spinZiel: 0, hop: 0, huepf: 0, bob: 0, wob: 0, blink: 0, gross: 1, menuX: 0, glow: 0,
  evoDreh: null, wachsenT: 0, drehVon: 0, crHalt: false, phase: -Infinity, letztesLevel: null, seltenGefeiert: new Set(),
  imBild: false, dialogZuletzt: false, sprung: null, crWesen: null,
  blick: { x: 0, y: 0 }, blickZiel: { x: 0, y: 0 }, schlaeft: false, eiRissT: null, eiWob: 0,
});

// One live query for every frame: asking the browser anew each time costs a media query evaluation.
const BEWEGUNG_ABFRAGE = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
const wenigBewegung = () => !!(BEWEGUNG_ABFRAGE && BEWEGUNG_ABFRAGE.matches);
const glatt = (k, f) => 1 - Math.pow(1 - k, f);

// ---- views

function zeigeAnsicht(a) {
  const vorher = S.ansicht;
  if (a !== 'fx' && a !== 'mix') {
    S.ansichtVorFx = a;
    if (a === 'wesen' && SLOT.eiWartet()) setTimeout(() => SLOT.eiOeffnen(), 350);
  }
  if (a !== vorher) {
    melde('ansicht', { name: a });
    S.ansicht = a;
    if (a === 'welle') SLOT.bibBilderBald();
  }
  S.mixOffen = a === 'mix';
  SLOT.presetLeiste();
  $('fxansicht').hidden = a !== 'fx';
  $('mixansicht').hidden = a !== 'mix';
  $('welleansicht').hidden = a !== 'welle';
  if (a === 'welle') { slotZeilenNeu(); SLOT.welleStart(); }
  if (a === 'mix') SLOT.mix();
  for (const [id, an] of [['tab-wesen', a !== 'welle'], ['tab-welle', a === 'welle']]) {
    $(id).classList.toggle('an', an);
    $(id).setAttribute('aria-selected', an ? 'true' : 'false');
  }
  $('main').dataset.ansicht = a;
  modiMenueZu();
  if (a !== 'wesen') SLOT.presetDialogZu();
  else if (vorher !== 'wesen' && SLOT.fuetternWartet()) setTimeout(() => SLOT.fuettern(), 300);
  $('hw-fx').classList.toggle('an', a === 'fx');
  $('hw-mix').classList.toggle('an', a === 'mix');
  $('hw-vorna').classList.toggle('an', a === 'wesen' || a === 'welle');
}

// FX and MIX show their view, or, when it is shown, go back to the view before.
function fxMixKnopf(a) { zeigeAnsicht(S.ansicht === a ? S.ansichtVorFx : a); }

// ---- level bar

function levelText() {
  if (VORNA.verbunden && !S.plugDa) return 'LOADING...';
  const stufe = VORNA_IN.stufe != null ? VORNA_IN.stufe : STAGE[stageOf(state.level)];
  return 'LEVEL ' + state.level + ' - ' + stufe;
}

const zurueckMoeglich = () => typeof WERTE.kannZurueck === 'boolean' ? WERTE.kannZurueck : state.level > 0;
const vorMoeglich = () => typeof WERTE.kannVor === 'boolean' ? WERTE.kannVor : true;

function pfeileZeigen() {
  for (const [id, an] of [['lv-zurueck', zurueckMoeglich()], ['lv-vor', vorMoeglich()]]) {
    $(id).classList.toggle('aus', !an);
    $(id).setAttribute('aria-disabled', an ? 'false' : 'true');
  }
}

// The page never moves the level itself: the editor's next state does.
function levelPfeil(vor) {
  if (vor ? !vorMoeglich() : !zurueckMoeglich()) return;
  if (vor) melde('levelVor', { level: state.level + 1 });
  else melde('levelZurueck', { level: Math.max(0, state.level - 1) });
}

// ---- EVOLVE

function evolveDruck(e) {
  if (e) e.preventDefault();
  SLOT.wecken();
  if (S.ansicht === 'fx' || S.ansicht === 'mix' || SLOT.presetDialogOffen()) {
    SLOT.presetDialogZu();
    zeigeAnsicht(S.ansichtVorFx);
    return;
  }
  SLOT.blaseZu();
  if (WERTE.kannEvolve === false) { SLOT.sprich('Drop in a one-shot first!', true); return; }
  melde('evolveDruck');
  melde('evolveLoslassen', { gehalten: false });
  if (state.level === 0) { S.hop = 1; SLOT.sprich('FEED ME FIRST!'); return; }
  S.evolveT = jetzt();
  wachsen(false);
  balkenStart();
  if (!wenigBewegung()) { S.crHalt = true; S.crWesen = SLOT.wesen() || null; }
  evoDrehung(evoAktion);
}

function evoAktion() {
  S.crHalt = false;
  S.crWesen = null;
  update();
  SLOT.funken(8);
  plopp();
  if (S.rechnet) wachsen(true);
}

function evoAusfuehren(d) {
  if (d.getan) return;
  d.getan = true;
  d.aktion();
}

// One even turn from the current angle; at its half (the creature seen from the side) the action
// runs once. It goes on while work runs and then stops at the next full turn, facing forwards.
function evoDrehung(aktion) {
  if (S.evoDreh) evoAusfuehren(S.evoDreh);
  if (wenigBewegung()) { S.evoDreh = null; aktion(); return; }
  const d = { t0: jetzt(), von: S.spinZiel, aktion, getan: false, ende: null };
  S.evoDreh = d;
  S.hop = 1;
  // without frames (a hidden window) the change must still happen
  setTimeout(() => { if (S.evoDreh === d) evoAusfuehren(d); }, 460);
}

const beschaeftigt = () => S.rechnet === true || !!S.balken;

function evoSchritt(t) {
  const d = S.evoDreh;
  if (!d) return;
  const k = Math.max(0, (t - d.t0) / EVO_DREH);
  if (k >= 0.5) evoAusfuehren(d);
  let ziel = d.von + VOLLE_DREHUNG * k;
  if (k >= 1 && d.ende === null && !beschaeftigt()) d.ende = VOLLE_DREHUNG * Math.ceil(ziel / VOLLE_DREHUNG - 1e-9);
  if (d.ende !== null && ziel >= d.ende) { ziel = d.ende; if (S.evoDreh === d) S.evoDreh = null; }
  S.spinZiel = ziel;
}

// ---- growth spin while the engine computes

function wachsen(an) {
  if (an) {
    if (S.wachsenT) return;
    S.wachsenT = jetzt();
    S.wachsen = true;
    S.drehVon = S.spinZiel;
    SLOT.sterneWeg();
    return;
  }
  if (!S.wachsenT) return;
  S.wachsenT = 0;
  S.wachsen = false;
  S.gebaut = null;   // the refresh that always follows builds the creature anew
  S.spinZiel = VOLLE_DREHUNG * Math.ceil(Math.max(S.spinZiel, S.drehVon + VOLLE_DREHUNG) / VOLLE_DREHUNG - 1e-9);
}

// ---- progress bar

function balkenStart(dauer = 0) {
  S.balken = { t0: jetzt(), gesehen: false, ersteT: 0, sT: 0, s: 0, vollT: 0, dauer, anzeige: 0, letzteT: jetzt() };
  $('evobar').hidden = false;
  $('evobar-fuell').style.width = '0%';
}

function balkenZiel(b, t) {
  const a = istObjekt(WERTE.arbeit) ? WERTE.arbeit : {};
  const von = alsZahl(a.von) || 0, offen = Math.max(0, alsZahl(a.offen) || 0);
  const laeuft = von > 0 && offen > 0;
  if (laeuft) {
    const s = clamp((von - offen) / von);
    if (!b.gesehen) { b.gesehen = true; b.ersteT = t; b.sT = t; b.s = s; }
    if (s !== b.s) { b.s = s; b.sT = t; }
    const tempo = b.s > 0 && b.sT > b.ersteT ? b.s / (b.sT - b.ersteT) : 1 / (von * 400);
    return { p: Math.min(b.s + tempo * (t - b.sT), b.s + 0.9 / von), laeuft };
  }
  if (von > 0) b.gesehen = true;
  const el = t - b.t0;
  if (b.gesehen) return { p: 1, laeuft };
  if (b.dauer > 0) return { p: Math.min(0.92, el / b.dauer), laeuft };
  return { p: Math.min(0.15, 0.15 * el / BALKEN_MIN), laeuft };
}

function balkenSchritt(t) {
  const b = S.balken;
  if (!istObjekt(b)) return;
  const dt = Math.max(0, t - b.letzteT);
  b.letzteT = t;
  let { p, laeuft } = balkenZiel(b, t);
  const el = t - b.t0;
  if (!b.vollT && ((!laeuft && S.rechnet !== true && el > BALKEN_MIN) || el > BALKEN_MAX)) b.vollT = t;
  if (b.vollT) p = 1;
  const k = 1 - Math.exp(-dt / 90);
  b.anzeige = Math.max(b.anzeige, b.anzeige + (p - b.anzeige) * k);
  $('evobar-fuell').style.width = (b.anzeige * 100).toFixed(2) + '%';
  if (b.vollT && b.anzeige > 0.995 && t - b.vollT >= 250) balkenEnde();
}

// The bar is gone: a level held back meanwhile shows now.
function balkenEnde() {
  S.balken = null;
  $('evobar').hidden = true;
  if (S.warteLevel === null) return;
  const neu = S.warteLevel;
  S.warteLevel = null;
  const stufeVorher = stageOf(state.level);
  state.level = neu;
  update();
  if (stageOf(neu) !== stufeVorher) phasenWechsel(stageOf(neu));
  else plopp();
}

// ---- stage change, pop, cross-fade, dice

function phasenWechsel(stufe) {
  S.phase = jetzt();
  S.spinZiel += VOLLE_DREHUNG;
  if (S.evoDreh) { S.evoDreh.von += VOLLE_DREHUNG; if (S.evoDreh.ende !== null) S.evoDreh.ende += VOLLE_DREHUNG; }
  S.hop = 1;
  S.huepf = 1;
  SLOT.funken(22, [255, 238, 150]);
  SLOT.funken(10, [255, 255, 255]);
  setTimeout(() => SLOT.sprich(STUFEN_SATZ[stufe] || 'WOW!'), 650);
}

function plopp() { S.gross = 0.94; }

function blende() {
  if (!TOR.offen) return;
  const fade = $('cvFade'), welt = $('cv'), wesen = $('cvW');
  if (!(fade instanceof HTMLCanvasElement)) return;
  fade.width = welt.width || 1;
  fade.height = welt.height || 1;
  const ctx = fade.getContext('2d');
  ctx.clearRect(0, 0, fade.width, fade.height);
  for (const quelle of [welt, wesen]) if (quelle.width && quelle.height) ctx.drawImage(quelle, 0, 0, fade.width, fade.height);
  fade.style.transition = 'none';
  fade.style.visibility = 'visible';
  fade.style.opacity = '1';
  void fade.offsetWidth;
  fade.style.transition = 'opacity 450ms ease-out';
  fade.style.opacity = '0';
  clearTimeout(S.blendeUhr);
  // no still picture may stay over the new creature
  S.blendeUhr = setTimeout(() => {
    fade.style.visibility = 'hidden';
    fade.getContext('2d').clearRect(0, 0, fade.width, fade.height);
  }, 520);
}

function wuerfelAktiv() {
  const t = jetzt();
  S.wuerfel = { t0: t, bis: t + WUERFEL_MAX, nullDurch: false, da: false };
}

function wuerfelFertig() {
  S.wuerfel = null;
  setTimeout(() => { wachsen(false); update(); }, 0);
}

// ---- refresh and frame

function vorBau() {
  SLOT.presetName();
  pfeileZeigen();
  if (S.letztesLevel === 0 && state.level > 0 && jetzt() >= S.saatFestBis) SLOT.neueKobbelSaat();
  S.letztesLevel = state.level;
  SLOT.favoriten();
}

function nachBau() {
  SLOT.kobbelMelden();
  const w = SLOT.kobbel() || {};
  const seltenSchluessel = state.mode + '|' + (state.hseed != null ? state.hseed : state.seed);
  if (w.selten && state.level > 0 && !S.seltenGefeiert.has(seltenSchluessel)) {
    S.seltenGefeiert.add(seltenSchluessel);
    setTimeout(() => {
      SLOT.funken(26, [255, 224, 110]);
      SLOT.funken(18, [255, 255, 255]);
      S.hop = 1;
      SLOT.sprich('RARE!');
    }, 250);
  }
  if (state.level > state.best) state.best = state.level;
  text($('lv-text'), levelText());
  slotZeilenNeu();
  zeichneBild();
}

function frame(t) {
  if (S.imBild) return;
  S.imBild = true;
  try {
    const f = S.t === null ? 1 : clamp((t - S.t) / 33.333, 0, 4);
    S.t = t;
    if (S.wuerfel && t > S.wuerfel.bis) S.wuerfel = null;
    const dialog = SLOT.presetDialogOffen();
    if (dialog !== S.dialogZuletzt) { S.dialogZuletzt = dialog; S.sprung = { von: S.menuX }; $('seiten').classList.toggle('weg', dialog); }
    // the push slides during the hop that follows opening or closing, else it stands at its target
    const schubZiel = dialog ? MENU_SCHUB : 0;
    if (S.sprung && S.hop > 0) S.menuX = S.sprung.von + (schubZiel - S.sprung.von) * sanft(Math.min(1, S.hop / 6));
    else { S.menuX = schubZiel; S.sprung = null; }
    if (S.ansicht === 'wesen' && (SLOT.kobbel() || {}).selten && Math.random() < glatt(0.03, f)) {
      SLOT.funken(1, Math.random() < 0.5 ? [255, 230, 120] : [255, 255, 255]);
    }
    himmelSchritt(t);
    SLOT.ruhe(t, f);
    if (!wenigBewegung()) {
      const look = STAGE_BILD[stageOf(state.level)];
      S.blick.x += (S.blickZiel.x - S.blick.x) * glatt(0.18, f);
      S.blick.y += (S.blickZiel.y - S.blick.y) * glatt(0.18, f);
      S.bob = S.schlaeft ? Math.sin(t / 1500) * 0.045 : Math.sin(t / WIPPEN.P[look]) * WIPPEN.A[look];
      S.wob = Math.sin(t / 300) * 0.06;
      if (look === 3 && !S.hop && Math.random() < glatt(0.004, f)) S.hop = 1;
    }
    balkenSchritt(t);
    if (S.wachsenT && state.level > 0 && !S.evoDreh) S.spinZiel += VOLLE_DREHUNG * 33.333 / EVO_DREH * f;
    else {
      S.gross += (1 - S.gross) * glatt(0.25, f);
      if (Math.abs(1 - S.gross) < 0.003) S.gross = 1;
    }
    S.spinA += (S.spinZiel - S.spinA) * glatt(0.18, f);
    if (Math.abs(S.spinZiel - S.spinA) < 0.003) S.spinA = S.spinZiel;
    evoSchritt(t);
    const blitz = (t - S.evolveT) / 520, stufe = (t - S.phase) / 1300;
    const riss = S.eiRissT === null ? -1 : (t - S.eiRissT) / 900;
    S.glow = Math.max(blitz >= 0 && blitz < 1 ? Math.sin(Math.PI * blitz) * 0.85 : 0, stufe >= 0 && stufe < 1 ? Math.sin(Math.PI * stufe) : 0,
      riss >= 0 && riss < 1 ? Math.min(1, riss) * 0.9 : 0);
    S.eiWob = riss >= 0 && riss < 1 ? Math.sin(42 * riss) * 0.22 * Math.min(1, 3 * riss) : 0;
    if (f > 0) {
      if (S.hop) S.hop = S.hop + f > 16 ? 0 : S.hop + f;
      if (S.huepf) S.huepf = S.huepf + f > 16 ? 0 : S.huepf + f;
      if (S.blink) S.blink = S.blink + f > 7 ? 0 : S.blink + f;
      else if (Math.random() < glatt(0.006, f)) S.blink = 1;
    }
    weltZeichnen(t, !S.plugDa || S.ansicht === 'welle');
    if (S.ansicht === 'welle') SLOT.welleBild(t);
  } finally {
    S.imBild = false;
  }
}

// ---- intake of the keys this part owns

AUFNAHME.rechnet = v => {
  S.rechnet = v === true;
  if (S.rechnet) {
    const halbVorbei = !S.evoDreh || S.evoDreh.getan;
    if ((jetzt() - S.evolveT < 4000 || S.wuerfelWarte) && halbVorbei) wachsen(true);
  } else if (S.wuerfel) {
    if (S.wuerfel.da && S.arbeitOffen <= 0) wuerfelFertig();
  } else wachsen(false);
};

// ---- build

function hauptschirmBauen() {
  const main = $('main');
  main.dataset.ansicht = S.ansicht;
  state.mode = 2;   // RANDOM until the first state

  const leiste = element('div', 'ov lvlbar');
  leiste.id = 'lvlbar';
  const pfeil = (id, name, vor) => {
    const b = element('button', 'pfeil ' + (vor ? 'vor' : 'zurueck'));
    b.type = 'button';
    b.id = id;
    b.setAttribute('aria-label', name);
    b.addEventListener('click', () => levelPfeil(vor));
    return b;
  };
  const feld = element('div', 'lvl stufig');
  feld.id = 'lvl';
  const schloss = element('span', 'lv-schloss');
  schloss.id = 'lv-schloss';
  const knopf = element('button', 'lv-text', 'LOADING...');
  knopf.type = 'button';
  knopf.id = 'lv-text';
  knopf.addEventListener('click', () => SLOT.levelListe());
  const stern = element('span', 'lv-stern');
  stern.id = 'lv-stern';
  feld.append(schloss, knopf, stern);
  const balken = element('div', 'evobar');
  balken.id = 'evobar';
  balken.hidden = true;
  const fuell = element('div', 'evobar-fuell');
  fuell.id = 'evobar-fuell';
  balken.append(fuell);
  leiste.append(pfeil('lv-zurueck', 'Level back', false), feld, pfeil('lv-vor', 'Level forward', true), balken);
  main.append(leiste);

  $('hw-vorna').addEventListener('pointerdown', evolveDruck);
  // a click on the world or the creature, not on a control
  main.addEventListener('click', e => {
    if (S.ansicht !== 'wesen' || !(e.target === main || e.target.id === 'cv' || e.target.id === 'cvW')) return;
    melde('wesenAngetippt');
    SLOT.tippen(e);
  });
  SLOT.hw = id => { if (id === 'hw-fx') fxMixKnopf('fx'); else if (id === 'hw-mix') fxMixKnopf('mix'); };
  SLOT.tab = zeigeAnsicht;
}

Object.assign(SLOT, {
  vorBau, update: nachBau, bild: frame, ueberblenden: blende, wachsenStopp: () => wachsen(false),
  wuerfelFertig, stufenWechsel: () => phasenWechsel(stageOf(state.level)), pop: plopp,
});
BAUEN.push(hauptschirmBauen);

Object.assign(PRUEFEN, { zeigeAnsicht, evoDrehung, wachsen, balkenStart, phasenWechsel, blende, plopp, wuerfelAktiv,
  wuerfelFertig, frame, levelText, EVO_DREH, BALKEN_MIN });
