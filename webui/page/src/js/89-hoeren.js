// The listening session panel (a developer judges the variants EVOLVE offers), the introduction card
// with its "?" button, and the window grip. The session panel speaks German like the log it feeds.

const HOER = {
  moeglich: false, an: false, offen: false, varianten: 0, jetzt: 0, urteile: [], angehoert: 0, angebote: 0, gruende: [], notizen: [],
  durchlauf: null, gesamt: 0, zielGesamt: 300, fehler: null, vorigeMoeglich: true, phase: null,
};
const HOER_SEITE = { fehlerGesagt: null, merk: 1, wechsel: null, notizUhr: 0, notizGesendet: null };
const HOER_ZEICHEN = { ja: '✓', gut_anders: '✓', nein: '✗', zu_aehnlich: '=', zu_weit: '!' };
const HOER_GRUENDE = [['schwester', 'SCHWESTER WAR BESSER', 'NICHTS FALSCH, NUR EINE ANDERE GENOMMEN'], ['uebersteuert', 'ÜBERSTEUERT / ZU VIEL SÄTTIGUNG'],
  ['flach', 'ZU FLACH / OHNE KÖRPER'], ['koernig', 'ZU KÖRNIG'], ['verstimmt', 'VERSTIMMT'], ['hell', 'ZU HELL'], ['matschig', 'ZU MATSCHIG / ZU VIEL BASS'],
  ['leise', 'ZU LEISE'], ['schief', 'STEHT ZU WEIT LINKS/RECHTS'], ['aehnlich', 'ZU ÄHNLICH WIE VORHER']];
const WECHSEL_MS = 2500;
const NOTIZ_MS = 600;

const hoerVielfalt = () => istObjekt(HOER.durchlauf) && HOER.durchlauf.kriterium === 'vielfalt';
const hoerUrteilVon = v => (Array.isArray(HOER.urteile) && typeof HOER.urteile[v - 1] === 'string' ? HOER.urteile[v - 1] : 'offen');
const hoerGruendeVon = v => (Array.isArray(HOER.gruende) && Array.isArray(HOER.gruende[v - 1]) ? HOER.gruende[v - 1].slice() : []);
const hoerJa = () => (hoerVielfalt() ? 'gut_anders' : 'ja');
const hoerZahl = () => Math.max(0, Math.round(alsZahl(HOER.varianten) ?? 0));
const hoerJetzt = () => Math.round(alsZahl(HOER.jetzt) ?? 0);
const hoerLaeuft = () => HOER.moeglich === true && HOER.an === true;
const hoerAngebot = () => hoerLaeuft() && HOER.offen === true && hoerZahl() > 0;

function hoerWaehlen() {
  if (typeof HOER.phase === 'string' && HOER.phase !== '') return HOER.phase === 'waehlen';
  const n = hoerZahl();
  let ja = 0;
  for (let v = 1; v <= n; v++) { const u = hoerUrteilVon(v); if (u === 'offen') return false; if (u === hoerJa()) ja++; }
  return ja >= 2;
}

function hoerSetzen(v) {
  if (!istObjekt(v)) return;
  for (const k of Object.keys(v)) HOER[k] = v[k];
  if (!(alsZahl(HOER.zielGesamt) > 0)) HOER.zielGesamt = 300;
  if (typeof HOER.fehler === 'string' && HOER.fehler !== '' && HOER.fehler !== HOER_SEITE.fehlerGesagt) {
    HOER_SEITE.fehlerGesagt = HOER.fehler;
    SLOT.sprich(HOER.fehler);
  }
  if (!hoerAngebot() || !hoerVielfalt()) wechselStopp();
  zeigeHoer();
}

// ---- actions

function anhoeren(v) { HOER_SEITE.merk = v; melde('hoerAnhoeren', { variante: v }); }

function urteilen(u) {
  const v = hoerJetzt();
  if (v < 1) return;
  const neu = hoerUrteilVon(v) === u ? 'offen' : u;
  if (!Array.isArray(HOER.urteile)) HOER.urteile = [];
  HOER.urteile[v - 1] = neu;
  melde('hoerUrteil', { variante: v, urteil: neu });
  zeigeHoer();
}

function notizText() { return $('hoer-notiz').value.trim(); }

function gruendeSenden(v, gruende, notiz) {
  if (!Array.isArray(HOER.gruende)) HOER.gruende = [];
  if (!Array.isArray(HOER.notizen)) HOER.notizen = [];
  HOER.gruende[v - 1] = gruende.slice();
  HOER.notizen[v - 1] = notiz;
  HOER_SEITE.notizGesendet = notiz;
  melde('hoerGruende', { variante: v, gruende, notiz });
}

function richtigGut() {
  const v = hoerJetzt();
  if (v < 1) return;
  if (hoerGruendeVon(v).includes('richtiggut')) { gruendeSenden(v, [], ''); zeigeHoer(); return; }
  gruendeSenden(v, ['richtiggut'], '');
  if (hoerUrteilVon(v) !== 'ja') urteilen('ja'); else zeigeHoer();
}

function grundUmschalten(k) {
  const v = hoerJetzt();
  if (v < 1) return;
  const g = hoerGruendeVon(v);
  const i = g.indexOf(k);
  if (i >= 0) g.splice(i, 1); else g.push(k);
  clearTimeout(HOER_SEITE.notizUhr);
  gruendeSenden(v, g, notizText());
  zeigeHoer();
}

function notizSenden() {
  clearTimeout(HOER_SEITE.notizUhr);
  const v = hoerJetzt();
  if (v < 1 || notizText() === HOER_SEITE.notizGesendet) return;
  gruendeSenden(v, hoerGruendeVon(v), notizText());
}

function vorige() {
  if (!hoerVielfalt() || HOER.vorigeMoeglich === false) return;
  wechselStopp();
  melde('hoerVorige');
}

function wechselStopp() {
  if (!HOER_SEITE.wechsel) return;
  clearInterval(HOER_SEITE.wechsel.uhr);
  HOER_SEITE.wechsel = null;
  zeigeHoerKnopf();
}

function wechselStart() {
  if (HOER_SEITE.wechsel) { wechselStopp(); zeigeHoer(); return; }
  if (HOER.vorigeMoeglich === false || !hoerVielfalt()) return;
  const v = hoerJetzt();
  if (v >= 1) HOER_SEITE.merk = v;
  const w = { vorige: v >= 1, uhr: 0 };
  const schritt = () => {
    if (w.vorige) melde('hoerVorige'); else melde('hoerAnhoeren', { variante: HOER_SEITE.merk });
    w.vorige = !w.vorige;
  };
  HOER_SEITE.wechsel = w;
  schritt();
  w.uhr = setInterval(schritt, WECHSEL_MS);
  zeigeHoer();
}

function weiter(v) { melde('hoerWeiter', { variante: v }); }

// ---- drawing

function hoerKnopf(text_, name, fn, klasse = '') {
  const b = element('button', 'hoer-b ' + klasse, text_);
  b.type = 'button';
  if (name) b.setAttribute('aria-label', name);
  b.addEventListener('click', fn);
  return b;
}

function zeigeHoerKnopf() {
  const k = $('hoer-knopf');
  k.hidden = HOER.moeglich !== true;
  k.setAttribute('aria-pressed', HOER.an === true ? 'true' : 'false');
  k.classList.toggle('an', HOER.an === true);
}

function zeigeHoer() {
  zeigeHoerKnopf();
  const panel = $('hoer');
  const lauf = hoerLaeuft() && istObjekt(HOER.durchlauf);
  for (const id of ['modi-icon', 'strangebar']) $(id).classList.toggle('gesperrt', lauf);
  panel.hidden = !(hoerLaeuft() && (lauf || hoerAngebot()));
  if (panel.hidden) return;
  const kopf = $('hoer-kopf');
  kopf.hidden = !lauf;
  if (lauf) kopf.replaceChildren(element('span', 'hoer-titel', String(HOER.durchlauf.text == null ? '' : HOER.durchlauf.text)),
    element('span', 'hoer-stand', `${alsZahl(HOER.gesamt) ?? 0} / ${HOER.zielGesamt}`));

  const reihe = $('hoer-reihe'), knoepfe = $('hoer-knoepfe'), status = $('hoer-status');
  const angebot = hoerAngebot();
  for (const el of [reihe, knoepfe, status]) el.hidden = !angebot;
  const jetztV = hoerJetzt(), vielfalt = hoerVielfalt(), n = hoerZahl();
  if (angebot) {
    const teile = [];
    if (!vielfalt) teile.push(element('span', 'hoer-label', 'VARIANTE'));
    const gehoert = Math.round(alsZahl(HOER.angehoert) ?? 0);
    for (let v = 1; v <= n; v++) {
      const u = hoerUrteilVon(v);
      const b = hoerKnopf(String(v) + (HOER_ZEICHEN[u] || ''), 'Variante ' + v + (u !== 'offen' ? ', ' + u : ''), () => anhoeren(v), 'hoer-var');
      b.classList.toggle('spielt', v === jetztV);
      b.classList.toggle('neu', v > gehoert);
      teile.push(b);
    }
    reihe.replaceChildren(...teile);

    const k = [];
    if (!vielfalt) {
      const rg = hoerKnopf('★ REALLY GOOD', 'Richtig gut (Taste R)', richtigGut, 'hoer-gut');
      rg.setAttribute('aria-pressed', hoerGruendeVon(jetztV).includes('richtiggut') ? 'true' : 'false');
      k.push(hoerKnopf('JA', 'Ja (Taste J)', () => urteilen('ja'), 'hoer-ja'), hoerKnopf('NEIN', 'Nein (Taste N)', () => urteilen('nein'), 'hoer-nein'), rg);
    } else {
      for (const [t, u] of [['ZU ÄHNLICH', 'zu_aehnlich'], ['ANDERS', 'gut_anders']]) {
        const b = hoerKnopf(t, null, () => urteilen(u), 'hoer-urteil');
        b.setAttribute('aria-pressed', jetztV >= 1 && hoerUrteilVon(jetztV) === u ? 'true' : 'false');
        b.disabled = jetztV < 1;
        k.push(b);
      }
      const vor = hoerKnopf('VORIGE', 'Vorige Ebene anhören (Taste 0)', vorige, 'hoer-vorige');
      vor.classList.toggle('spielt', jetztV === 0);
      const wechsel = hoerKnopf('IM WECHSEL', 'Vorige und Variante im Wechsel', wechselStart, 'hoer-wechsel');
      wechsel.setAttribute('aria-pressed', HOER_SEITE.wechsel ? 'true' : 'false');
      vor.disabled = wechsel.disabled = HOER.vorigeMoeglich === false;
      k.push(vor, wechsel);
    }
    knoepfe.replaceChildren(...k);

    const s = [];
    if (hoerWaehlen()) {
      s.push(element('span', 'hoer-label', 'WEITER MIT'));
      for (let v = 1; v <= n; v++) if (hoerUrteilVon(v) === hoerJa()) s.push(hoerKnopf(String(v), 'Mit Variante ' + v + ' weitertauchen', () => weiter(v), 'hoer-weiter'));
    } else {
      let bewertet = 0;
      for (let v = 1; v <= n; v++) if (hoerUrteilVon(v) !== 'offen') bewertet++;
      s.push(element('span', 'hoer-bewertet', `${bewertet}/${n} BEWERTET`));
    }
    s.push(element('span', 'hoer-nr', '#' + (alsZahl(HOER.angebote) ?? 0)));
    status.replaceChildren(...s);
  }
  zeigeGruende(angebot, jetztV, vielfalt);
}

// The box keeps its note field, so typing is never interrupted by a redraw.
function zeigeGruende(angebot, v, vielfalt) {
  const box = $('hoer-gruende');
  const u = v >= 1 ? hoerUrteilVon(v) : 'offen';
  const zeigen = angebot && v >= 1 && (vielfalt ? u !== 'offen' : u === 'nein');
  box.hidden = !zeigen;
  if (!zeigen) return;
  const feld = $('hoer-notiz');
  $('hoer-knoepfe-gruende').hidden = vielfalt;
  if (vielfalt) {
    const weit = u === 'zu_weit';
    text($('hoer-frage'), weit ? 'ZU WEIT – EIN WORT: WAS WAR ZU WEIT? (Z. B. TONHÖHE, RHYTHMUS, KLANG)' : 'NOTIZ (FREIWILLIG)');
    feld.placeholder = weit ? 'EIN WORT, Z. B. TONHÖHE …' : 'NOTIZ …';
  } else {
    text($('hoer-frage'), 'WARUM NEIN?');
    feld.placeholder = 'ANDERER GRUND (NUR WENN KEIN KNOPF PASST) ...';
  }
  text($('hoer-welche'), 'VARIANTE ' + v);
  const gedrueckt = hoerGruendeVon(v);
  for (const b of box.querySelectorAll('.hoer-grund')) b.setAttribute('aria-pressed', gedrueckt.includes(b.dataset.grund) ? 'true' : 'false');
  if (document.activeElement !== feld) {
    const n = Array.isArray(HOER.notizen) && typeof HOER.notizen[v - 1] === 'string' ? HOER.notizen[v - 1] : '';
    feld.value = n;
    HOER_SEITE.notizGesendet = n;
  }
}

// Session keys: before the keyboard guard, outside text fields, only while an offer is open.
function hoerTaste(ev) {
  if (ev.type !== 'keydown' || !hoerAngebot() || istTextfeld(ev.target)) return;
  const k = ev.key.length === 1 ? ev.key.toLowerCase() : ev.key;
  const vielfalt = hoerVielfalt();
  let tat = null;
  if (/^[1-9]$/.test(k)) { if (Number(k) <= hoerZahl()) tat = () => anhoeren(Number(k)); else tat = () => {}; }
  else if (k === '0') tat = vorige;
  else if (!vielfalt && k === 'j') tat = () => urteilen('ja');
  else if (!vielfalt && k === 'n') tat = () => urteilen('nein');
  else if (!vielfalt && k === 'r') tat = richtigGut;
  else if (k === 'Enter') tat = () => { const v = hoerJetzt(); if (hoerWaehlen() && v >= 1 && hoerUrteilVon(v) === hoerJa()) weiter(v); };
  if (!tat) return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  tat();
}

// ---- introduction and grip

const EINF = { offen: false };

function einfuehrungAuf() {
  EINF.offen = true;
  $('einf').hidden = false;
  $('einf-los').focus();
}

function einfuehrungZu(art) {
  if (!EINF.offen) return;
  EINF.offen = false;
  $('einf').hidden = true;
  melde('einfuehrungZu', { art });
}

function einfuehrungTaste(ev) {
  if (ev.type !== 'keydown' || !EINF.offen || ev.key !== 'Escape') return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  einfuehrungZu('los');
}

const schlucken = ev => { ev.stopPropagation(); if (ev.type === 'wheel' || ev.type === 'contextmenu') ev.preventDefault(); };

function hoerenBauen() {
  const main = $('main');
  const knopf = element('button', 'ov hoer-knopf', 'HÖR-SESSION');
  knopf.type = 'button';
  knopf.id = 'hoer-knopf';
  knopf.hidden = true;
  knopf.addEventListener('click', () => melde('hoerSession', { an: HOER.an !== true }));
  const panel = element('div', 'ov hoer');
  panel.id = 'hoer';
  panel.hidden = true;
  for (const id of ['hoer-kopf', 'hoer-reihe', 'hoer-knoepfe', 'hoer-status']) { const d = element('div', id); d.id = id; panel.append(d); }
  const gruende = element('div', 'hoer-gruende');
  gruende.id = 'hoer-gruende';
  gruende.hidden = true;
  const frage = element('div', 'hoer-frage');
  frage.id = 'hoer-frage';
  const welche = element('div', 'hoer-welche');
  welche.id = 'hoer-welche';
  const liste = element('div', 'hoer-knoepfe-gruende');
  liste.id = 'hoer-knoepfe-gruende';
  for (const [k, t, klein] of HOER_GRUENDE) {
    const b = hoerKnopf(t, null, () => grundUmschalten(k), 'hoer-grund' + (k === 'schwester' ? ' schwester' : ''));
    b.dataset.grund = k;
    if (klein) b.append(element('small', null, klein));
    liste.append(b);
  }
  const feld = element('input', 'hoer-notiz');
  feld.id = 'hoer-notiz';
  feld.type = 'text';
  feld.maxLength = 160;
  feld.addEventListener('input', () => { clearTimeout(HOER_SEITE.notizUhr); HOER_SEITE.notizUhr = setTimeout(notizSenden, NOTIZ_MS); });
  feld.addEventListener('change', notizSenden);
  feld.addEventListener('keydown', ev => { ev.stopPropagation(); if (ev.key === 'Enter') { ev.preventDefault(); feld.blur(); } });
  gruende.append(frage, welche, liste, feld);
  panel.append(gruende);
  for (const art of ['pointerdown', 'click']) panel.addEventListener(art, ev => ev.stopPropagation());
  main.append(knopf, panel);
  window.addEventListener('keydown', hoerTaste, true);

  const device = $('device');
  const einf = element('div', 'einf');
  einf.id = 'einf';
  einf.hidden = true;
  const karte = element('div', 'einf-karte');
  karte.setAttribute('role', 'dialog');
  karte.setAttribute('aria-label', 'Welcome to VORNA!');
  const ol = element('ol', 'einf-liste');
  for (const t of ['Pick a preset or load your own one-shot.', 'Press EVOLVE and let new sounds vorna from it.',
    'Not every EVOLVE is a hit - keep vornaing until one grabs you.', 'Play the keys - each key is its own layer.']) ol.append(element('li', null, t));
  const nie = element('button', 'einf-nie', 'Don’t show again');
  nie.type = 'button';
  nie.id = 'einf-nie';
  nie.addEventListener('click', () => einfuehrungZu('nie'));
  const los = element('button', 'einf-los', 'Let’s go');
  los.type = 'button';
  los.id = 'einf-los';
  los.addEventListener('click', () => einfuehrungZu('los'));
  const fuss = element('div', 'einf-fuss');
  fuss.append(nie, los);
  karte.append(element('h2', 'einf-titel', 'Welcome to VORNA!'), ol, fuss);
  einf.append(karte);
  for (const art of ['pointerdown', 'pointerup', 'click', 'dblclick', 'wheel', 'contextmenu']) einf.addEventListener(art, schlucken, { passive: false });
  const hilfe = element('button', 'einf-hilfe', '?');
  hilfe.type = 'button';
  hilfe.id = 'einf-hilfe';
  hilfe.setAttribute('aria-label', 'Show introduction');
  hilfe.addEventListener('pointerdown', ev => ev.stopPropagation());
  hilfe.addEventListener('click', ev => { ev.stopPropagation(); melde('einfuehrungHilfe'); einfuehrungAuf(); });
  device.append(einf, hilfe);
  window.addEventListener('keydown', einfuehrungTaste, true);

  // the editor moves the window on its own timer while the button is held
  const griff = document.querySelector('.fzieh');
  if (griff) griff.addEventListener('pointerdown', ev => { if (ev.button === 0) melde('fensterZiehen', {}); });
}

AUFNAHME.hoer = v => { WERTE.hoer = v; hoerSetzen(v); };
SLOT.einfuehrung = einfuehrungAuf;
BAUEN.push(hoerenBauen);
Object.assign(PRUEFEN, { HOER, HOER_SEITE, EINF, zeigeHoer, hoerWaehlen, einfuehrungAuf, einfuehrungZu });
