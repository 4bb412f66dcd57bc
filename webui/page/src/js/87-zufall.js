// The randomizer die with its undo history, the padlocks that keep a group when rolling, and the level
// favourites: the star, the list under the level label and its pins. The editor rolls and keeps the
// favourites; the page shows, animates and reports.

const LOCK = { level: false, mode: false, fx: false, mix: false, shots: false };
const LOCK_NAMEN = { fx: 'Lock FX (keep when randomizing)', level: 'Lock level (keep when randomizing)',
  shots: 'Lock one-shots (keep when randomizing)', mix: 'Lock mix (keep when randomizing)' };
// The groups whose buttons are shown; the mix lock has a button that never is.
const LOCK_SICHTBAR = ['fx', 'level', 'shots'];
const VERLAUF = [];
const VERLAUF_MAX = 30;
const WUERFEL_ROLLE = 2500;
const FAV = { liste: [], max: 50, pinMax: 5, offen: false };

// ---- locks

const schlossKnoepfe = gruppe => [...document.querySelectorAll(`.schloss[data-gruppe="${gruppe}"]`)];
const allesZu = () => LOCK_SICHTBAR.every(g => LOCK[g]);

function zufallWackeln(el) {
  if (!el || !el.classList) return;
  el.classList.remove('wackeln');
  void el.offsetWidth;
  el.classList.add('wackeln');
}

function schlossZeigen(gruppe) {
  for (const b of schlossKnoepfe(gruppe)) {
    b.setAttribute('aria-pressed', LOCK[gruppe] ? 'true' : 'false');
    b.classList.toggle('zu', LOCK[gruppe]);
  }
}

function wuerfelZeigen() {
  const zu = allesZu();
  const w = $('ic-wuerfel');
  w.classList.toggle('alles-zu', zu);   // still pressed: it says why it does nothing
}

function schlossKnopf(gruppe) {
  const b = element('button', 'schloss');
  b.type = 'button';
  b.dataset.gruppe = gruppe;
  b.setAttribute('aria-label', LOCK_NAMEN[gruppe]);
  b.setAttribute('aria-pressed', 'false');
  b.append(element('span', 'schloss-buegel'), element('span', 'schloss-koerper'));
  b.addEventListener('click', ev => {
    ev.stopPropagation();
    LOCK[gruppe] = !LOCK[gruppe];
    melde('schloss', { gruppe, an: LOCK[gruppe] });
    schlossZeigen(gruppe);
    zufallWackeln(b);
    wuerfelZeigen();
  });
  return b;
}

// ---- the die and its undo

function schnappschuss() {
  return structuredClone({ state, fx: WERTE.fx, mix: WERTE.mix, slots: WERTE.slots, blend: WERTE.blend, offset: WERTE.offset });
}

function wuerfeln() {
  if (allesZu()) { SLOT.blaseZu(); SLOT.sprich('Everything is locked!'); return; }
  VERLAUF.push(schnappschuss());
  while (VERLAUF.length > VERLAUF_MAX) VERLAUF.shift();
  $('ic-wuerfelZurueck').hidden = false;
  SLOT.blaseZu();
  if (!LOCK.level) SLOT.neueKobbelSaat();
  S.wuerfelWarte = true;
  wachsen(true);
  clearTimeout(S.wuerfelRolleUhr);
  S.wuerfelRolleUhr = setTimeout(() => { S.wuerfelWarte = false; if (!S.wuerfel) wachsen(false); }, WUERFEL_ROLLE);
  blende();
  S.spinZiel += VOLLE_DREHUNG;
  melde('wuerfel', { schloesser: Object.assign({}, LOCK) });
  balkenStart(WUERFEL_DAUER);
  S.hop = 1;
  if (!LOCK.level) {
    wuerfelAktiv();
    const wurf = S.wuerfel;
    setTimeout(() => { if (S.wuerfel === wurf) wuerfelFertig(); }, WUERFEL_MAX);
  }
}

function wuerfelZurueck() {
  melde('wuerfelZurueck');
  const snap = VERLAUF.pop();
  if (snap) {
    blende();
    stillDabei(() => {
      Object.assign(state, snap.state);
      Object.assign(WERTE, { fx: snap.fx, mix: snap.mix, slots: snap.slots, blend: snap.blend, offset: snap.offset });
      S.saatFestBis = jetzt() + 2000;
      for (const [k] of FX_BALKEN) zeichneBar(k);
      ppZeigen();
      slotZeilenNeu();
      if (S.mixOffen) SLOT.mix();
      update();
    });
    S.hop = 1;
  }
  if (!VERLAUF.length) $('ic-wuerfelZurueck').hidden = true;
}

function verlaufLeeren() {
  VERLAUF.length = 0;
  $('ic-wuerfelZurueck').hidden = true;
}

// ---- level favourites

const favSchluessel = (m, lv, seed, v = 0) => [m, lv, seed, v].join('|');
const jetztSchluessel = () => favSchluessel(state.mode, state.level, state.seed, 0);
const gepinnt = () => FAV.liste.filter(f => f.pin).length;

function favoritenSetzen(v) {
  const liste = Array.isArray(v) ? v : [];
  FAV.liste = liste.filter(istObjekt).slice(0, FAV.max).map(f => {
    const modus = modusAus(f.modus, state.mode), level = Math.max(0, Math.round(alsZahl(f.level) ?? 0));
    const seed = alsZahl(f.seed) === null ? state.seed : Math.round(alsZahl(f.seed));
    return { key: favSchluessel(modus, level, seed), modus, level, seed, variante: 0, pin: f.pin === true, rechnet: f.rechnet === true };
  });
  sternZeigen();
  if (FAV.offen) favListeZeichnen();
}

function sternZeigen() {
  const an = FAV.liste.some(f => f.key === jetztSchluessel());
  const s = $('lv-stern');
  s.classList.toggle('an', an);
  s.setAttribute('aria-pressed', an ? 'true' : 'false');
  text(s, an ? '★' : '☆');
}

function sternKlickLevel() {
  const k = jetztSchluessel();
  const i = FAV.liste.findIndex(f => f.key === k);
  const daten = { level: state.level, modus: state.mode, seed: state.seed };
  if (i >= 0) {
    FAV.liste.splice(i, 1);
    melde('favorit', Object.assign({ an: false }, daten));
  } else if (FAV.liste.length >= FAV.max) {
    zufallWackeln($('lv-stern'));
    SLOT.sprich(FAV.max + ' FAVORITES AT MOST -\nREMOVE ONE FIRST.');
    return;
  } else {
    FAV.liste.push({ key: k, modus: state.mode, level: state.level, seed: state.seed, variante: 0, pin: false, rechnet: false });
    melde('favorit', Object.assign({ an: true }, daten));
  }
  sternZeigen();
  if (FAV.offen) favListeZeichnen();
  zufallWackeln($('lv-stern'));
}

function favListeZeichnen() {
  const box = $('favliste');
  text($('fav-kopf'), `FAVORITES ${FAV.liste.length}/${FAV.max} · PINNED ${gepinnt()}/${FAV.pinMax}`);
  const reihen = $('fav-reihen');
  if (!FAV.liste.length) {
    reihen.replaceChildren(element('div', 'fav-leer', 'Tap ☆ to save favorite levels. Pin up to 5 for Multilevel.'));
    return;
  }
  reihen.replaceChildren(...FAV.liste.map(f => {
    const zeile = element('div', 'fav-zeile' + (f.rechnet ? ' rechnet' : ''));
    const b = element('button', 'fav-level');
    b.type = 'button';
    const farbe = element('span', 'fav-farbe');
    farbe.style.background = rgba(MODES[f.modus].body);
    b.append(farbe, element('span', 'fav-text', 'LV ' + f.level + (f.rechnet ? '…' : '')));
    b.addEventListener('click', () => {
      wachsen(false);
      favListeAuf(false);
      melde('levelSpringen', { level: f.level, modus: f.modus, seed: f.seed });
    });
    const pin = element('button', 'fav-pin' + (f.pin ? ' an' : ''));
    pin.type = 'button';
    pin.setAttribute('aria-label', 'Pin for Multilevel');
    pin.setAttribute('aria-pressed', f.pin ? 'true' : 'false');
    pin.addEventListener('click', () => {
      if (!f.pin && gepinnt() >= FAV.pinMax) {
        zufallWackeln(pin);
        SLOT.sprich('FIVE PINNED AT MOST -\nUNPIN ONE FIRST.');
        return;
      }
      f.pin = !f.pin;
      melde('favoritPin', { level: f.level, variante: f.variante, seed: f.seed, an: f.pin });
      favListeZeichnen();
    });
    zeile.append(b, pin);
    return zeile;
  }));
}

function favListeAuf(auf) {
  FAV.offen = !!auf;
  const box = $('favliste');
  box.hidden = !FAV.offen;
  if (FAV.offen) {
    favListeZeichnen();
    box.classList.remove('aufgehen');
    void box.offsetWidth;
    box.classList.add('aufgehen');
  }
}

// ---- build and intake

function zufallBauen() {
  const alt = $('lv-schloss'), neu = schlossKnopf('level');
  neu.id = 'lv-schloss';
  neu.classList.add('lv-schloss');
  alt.replaceWith(neu);
  const sternAlt = $('lv-stern'), stern = element('button', 'lv-stern', '☆');
  stern.type = 'button';
  stern.id = 'lv-stern';
  stern.setAttribute('aria-label', 'Favorite this level');
  stern.setAttribute('aria-pressed', 'false');
  stern.addEventListener('click', ev => { ev.stopPropagation(); sternKlickLevel(); });
  sternAlt.replaceWith(stern);
  const fxKopf = document.querySelector('#fxansicht .fx-kopf');
  if (fxKopf) fxKopf.prepend(schlossKnopf('fx'));
  $('welleansicht').append(schlossKnopf('shots'));
  const mix = schlossKnopf('mix');
  mix.hidden = true;
  $('mixansicht').append(mix);

  const box = element('div', 'ov favliste');
  box.id = 'favliste';
  box.hidden = true;
  const kopf = element('div', 'fav-kopf');
  kopf.id = 'fav-kopf';
  const reihen = element('div', 'fav-reihen');
  reihen.id = 'fav-reihen';
  box.append(kopf, reihen);
  $('main').append(box);
  document.addEventListener('pointerdown', ev => {
    if (FAV.offen && !box.contains(ev.target) && !$('lv-text').contains(ev.target)) favListeAuf(false);
  }, true);
  $('ic-wuerfel').addEventListener('pointerenter', () => {
    if (allesZu() && S.ansicht === 'wesen' && !SLOT.presetDialogOffen()) SLOT.sprich('Everything is locked!');
  });
  wuerfelZeigen();
  sternZeigen();
}

AUFNAHME.schloesser = v => {
  if (!istObjekt(v)) return;
  WERTE.schloesser = Object.assign({}, v);
  for (const g of Object.keys(LOCK)) if (g in v) { LOCK[g] = !!v[g]; schlossZeigen(g); }
  wuerfelZeigen();
};
AUFNAHME.kannWuerfelZurueck = v => {
  WERTE.kannWuerfelZurueck = v;
  if (v === false) verlaufLeeren();
  else if (v === true) $('ic-wuerfelZurueck').hidden = false;
};
AUFNAHME.favoritenMax = v => { const n = alsZahl(v); if (n !== null) FAV.max = Math.max(1, Math.round(n)); WERTE.favoritenMax = FAV.max; };
AUFNAHME.pinMax = v => { const n = alsZahl(v); if (n !== null) FAV.pinMax = Math.max(1, Math.round(n)); WERTE.pinMax = FAV.pinMax; };
AUFNAHME.favoriten = v => { WERTE.favoriten = Array.isArray(v) ? v : []; favoritenSetzen(v); };

Object.assign(SLOT, {
  sideWuerfel: wuerfeln,
  sideWuerfelZurueck: wuerfelZurueck,
  wuerfelVerlaufLeeren: verlaufLeeren,
  favoriten: sternZeigen,
  levelListe: () => favListeAuf(!FAV.offen),
});
BAUEN.push(zufallBauen);
Object.assign(PRUEFEN, { LOCK, VERLAUF, FAV, allesZu, wuerfeln, wuerfelZurueck, favoritenSetzen, favListeAuf });
