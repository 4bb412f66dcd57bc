// The developer's recipe tab: the chain of links of the selected track's level, with its fields.
// Hidden until an editor sends a recipe; it speaks German like the engine's own names.

const REZ = { da: false, spur: -1, ebene: 0, markiert: false, spuren: [], listen: {}, glieder: [], gesehen: false, offen: false, auf: null };
const REZ_MAX_GLIEDER = 6;
const REZ_GRUPPEN = [
  ['Struktur', [['aufgabe', 'Aufgabe'], ['quelle', 'Quelle'], ['quellePlatz', 'Platz'], ['lage', 'Lage'], ['pegelDb', 'Pegel dB'], ['centSoll', 'Cent']]],
  ['Zutaten', [['zutatOktave', 'Oktave'], ['versatzMs', 'Versatz ms'], ['oktavsprung', 'Oktavsprung']]],
  ['Granular', [['granCharakter', 'Charakter'], ['kornMs', 'Korn ms'], ['pos', 'Position'], ['unison', 'Unison'], ['kornRueck', 'Korn rueck']]],
  ['Formen', [['rueckwaerts', 'Rueckwaerts'], ['strecken', 'Strecken'], ['streckFaktor', 'Faktor'], ['zerhacken', 'Zerhacken'], ['zerhackRaster', 'Raster'],
    ['hackUmstellP', 'Umstellen'], ['hackRueckP', 'Stueck rueck'], ['hackSprungP', 'Tonsprung'], ['hackRolle', 'Rolle']]],
  ['Filter', [['hpHz', 'Hochpass Hz'], ['attackS', 'Attack s'], ['frequenzRolle', 'Freq-Rolle'], ['zeitRolle', 'Zeit-Rolle'], ['bassWaechterHz', 'Basswache Hz']]],
  ['Faerbung', [['faerbung', 'Faerbung'], ['faerbStaerke', 'Staerke']]],
  ['Delay', [['delayAn', 'Delay'], ['delayViertel', 'Viertel'], ['delayFb', 'Rueckkopplung'], ['delayMix', 'Mix'], ['pingPong', 'PingPong'],
    ['echoFilter', 'Filter'], ['echoFilterHz', 'Filter Hz']]],
  ['Effekte', [['fxAn', 'FX an']]],
  ['Gate', [['gateAn', 'Gate'], ['gateRasterS', 'Raster s'], ['gateSchritte', 'Schritte']]],
  ['Bewegung', [['lfoAn', 'Fahrt'], ['lfoFcWurf', 'Fahrt Hz'], ['panAn', 'Pan'], ['tremAn', 'Tremolo']]],
];

function zahlText(n) {
  if (Number.isInteger(n)) return String(n);
  return n.toFixed(3).replace(/0+$/, '').replace(/\.$/, '');
}

function rezWertText(w) {
  if (w === true) return 'ja';
  if (w === false || w == null) return '-';
  if (Array.isArray(w)) return w.map(x => (x === true ? '1' : x === false ? '0' : String(x))).join('');
  if (istZahl(w)) return zahlText(w);
  return String(w);
}

const rezGedimmt = w => w === false || w === 0 || w === '' || w == null || (Array.isArray(w) && !w.some(x => x === true || (istZahl(x) && x !== 0)));

function rezSetzen(glied, feld, wert, platz) {
  const d = { spur: REZ.spur, glied, feld, wert };
  if (platz != null) d.platz = platz;
  melde('rezeptSetzen', d);
}

// A number field: dragged (only the release sends) or typed.
function zugFeld(glied, feld, wert) {
  const ein = element('input', 'rez-zahl');
  ein.type = 'number';
  const schritt = Number.isInteger(wert) ? 1 : 0.01;
  ein.step = String(schritt);
  ein.value = zahlText(wert);
  const zeigen = n => { ein.value = schritt === 1 ? String(Math.round(n)) : zahlText(Math.round(n * 1000) / 1000); };
  let zug = null;
  ein.addEventListener('pointerdown', ev => {
    if (ev.button !== 0) return;
    ev.preventDefault();
    try { ein.setPointerCapture(ev.pointerId); } catch (x) { /* synthetic pointer */ }
    zug = { y: ev.clientY, wert, bewegt: false, neu: wert };
  });
  ein.addEventListener('pointermove', ev => {
    if (!zug) return;
    if (!zug.bewegt && Math.abs(ev.clientY - zug.y) <= 2) return;
    zug.bewegt = true;
    const faktor = ev.shiftKey ? 0.1 : (ev.ctrlKey || ev.metaKey) ? 10 : 1;
    zug.neu = zug.wert + (zug.y - ev.clientY) * schritt * faktor;
    zeigen(zug.neu);
  });
  const los = () => {
    if (!zug) return;
    const z = zug;
    zug = null;
    if (z.bewegt) { rezSetzen(glied, feld, Number(ein.value)); return; }
    ein.focus();
    ein.select();
  };
  ein.addEventListener('pointerup', los);
  ein.addEventListener('pointercancel', () => { zug = null; ein.value = zahlText(wert); });
  ein.addEventListener('change', () => {
    const n = ein.value.trim() === '' ? NaN : Number(ein.value);
    if (!Number.isFinite(n)) { ein.value = zahlText(wert); return; }
    rezSetzen(glied, feld, n);
  });
  return ein;
}

function rezFeld(glied, feld, wert) {
  const liste = Array.isArray(REZ.listen[feld]) ? REZ.listen[feld] : null;
  if (typeof wert === 'boolean') {
    const b = knopf('rez-schalter', wert ? 'ja' : '-');
    b.setAttribute('aria-pressed', wert ? 'true' : 'false');
    b.addEventListener('click', () => rezSetzen(glied, feld, !wert));
    return b;
  }
  if (istZahl(wert) && liste) {
    const s = element('select', 'rez-wahl');
    liste.forEach((name, i) => { const o = element('option', null, String(name)); o.value = String(i); s.append(o); });
    if (!(Number.isInteger(wert) && wert >= 0 && wert < liste.length)) { const o = element('option', null, '? ' + zahlText(wert)); o.value = ''; s.append(o); s.value = ''; }
    else s.value = String(wert);
    s.addEventListener('change', () => { if (s.value !== '') rezSetzen(glied, feld, Number(s.value)); });
    return s;
  }
  if (istZahl(wert)) return zugFeld(glied, feld, wert);
  if (Array.isArray(wert)) {
    const reihe = element('span', 'rez-plaetze');
    wert.forEach((x, i) => {
      const name = liste && liste[i] != null ? String(liste[i]).slice(0, 3) : String(i + 1);
      const an = x === true || (istZahl(x) && x !== 0);
      const b = knopf('rez-platz' + (an ? ' an' : ''), name);
      b.setAttribute('aria-pressed', an ? 'true' : 'false');
      b.addEventListener('click', () => rezSetzen(glied, feld, typeof x === 'boolean' ? !x : (an ? 0 : 1), i));
      reihe.append(b);
    });
    return reihe;
  }
  return element('span', 'rez-text', rezWertText(wert));
}

function rezeptZeichnen() {
  const tab = $('rezept');
  tab.hidden = !REZ.offen;
  if (!REZ.offen) return;
  const wahl = $('rez-spur');
  wahl.replaceChildren(...(REZ.spuren || []).filter(istObjekt).map(s => {
    const o = element('option', null, `${(alsZahl(s.spur) ?? 0) + 1}:  LV ${alsZahl(s.nr) ?? 0}${s.markiert ? ' *' : ''}  (${alsZahl(s.glieder) ?? 0})`);
    o.value = String(s.spur);
    return o;
  }));
  wahl.value = String(REZ.spur);
  const marke = $('rez-marke');
  marke.setAttribute('aria-pressed', REZ.markiert ? 'true' : 'false');
  marke.classList.toggle('an', !!REZ.markiert);
  const glieder = Array.isArray(REZ.glieder) ? REZ.glieder.filter(istObjekt) : [];
  text($('rez-info'), REZ.da ? `Taste ${REZ.spur + 1} • Level ${REZ.ebene} • ${glieder.length} Glieder` : 'keine Spur belegt');
  if (REZ.auf === null || (!REZ.auf.size && glieder.length)) REZ.auf = new Set(glieder.length ? [0] : []);
  const liste = $('rez-glieder');
  liste.replaceChildren(...glieder.map((g, i) => {
    const d = element('details', 'rez-glied');
    d.open = REZ.auf.has(i);
    d.addEventListener('toggle', () => { if (d.open) REZ.auf.add(i); else REZ.auf.delete(i); });
    const kopf = element('summary', 'rez-kopf');
    kopf.append(element('span', 'rez-nr', String(i + 1)), element('span', 'rez-aufgabe', g.aufgabeName == null ? '' : String(g.aufgabeName)));
    for (const [zeichen, tat, aus] of [['▲', 'hoch', i === 0], ['▼', 'runter', i === glieder.length - 1], ['+', 'dazu', glieder.length >= REZ_MAX_GLIEDER], ['✕', 'weg', glieder.length <= 1]]) {
      const b = knopf('rez-tat', zeichen);
      b.dataset.tat = tat;
      b.disabled = aus;
      b.addEventListener('click', ev => { ev.preventDefault(); ev.stopPropagation(); melde('rezeptGlied', { spur: REZ.spur, glied: i, tat }); });
      kopf.append(b);
    }
    d.append(kopf);
    for (const [gruppe, felder] of REZ_GRUPPEN) {
      const da = felder.filter(([k]) => k in g);
      if (!da.length) continue;
      const box = element('div', 'rez-gruppe');
      box.append(element('div', 'rez-gname', gruppe));
      for (const [k, name] of da) {
        const zeile = element('label', 'rez-feld' + (rezGedimmt(g[k]) ? ' matt' : ''));
        zeile.dataset.feld = k;
        zeile.append(element('span', 'rez-name', name), rezFeld(i, k, g[k]));
        box.append(zeile);
      }
      d.append(box);
    }
    return d;
  }));
}

function rezeptAufnehmen(v) {
  if (!istObjekt(v)) return;
  const listen = istObjekt(v.listen) ? v.listen : REZ.listen;
  Object.assign(REZ, v, { listen });
  REZ.spur = Math.round(alsZahl(REZ.spur) ?? -1);
  if (!REZ.gesehen) { REZ.gesehen = true; $('rez-knopf').hidden = false; $('entw-knopf').hidden = false; }
  rezeptZeichnen();
}

function rezeptUmschalten(auf) {
  REZ.offen = auf;
  if (auf) melde('rezeptHolen', { spur: REZ.spur });
  rezeptZeichnen();
}

function rezeptBauen() {
  const main = $('main');
  const knoepfe = element('div', 'ov rez-knoepfe');
  const rk = knopf('rez-b', 'REZEPT');
  rk.id = 'rez-knopf';
  rk.hidden = true;
  rk.addEventListener('click', () => rezeptUmschalten(!REZ.offen));
  const ek = knopf('rez-b', 'ENTWICKLER');
  ek.id = 'entw-knopf';
  ek.hidden = true;
  ek.addEventListener('click', () => melde('entwicklerAnsicht'));
  knoepfe.append(rk, ek);

  const tab = element('div', 'ov rezept');
  tab.id = 'rezept';
  tab.hidden = true;
  const kopf = element('div', 'rez-kopfzeile');
  const wahl = element('select', 'rez-spurwahl');
  wahl.id = 'rez-spur';
  wahl.setAttribute('aria-label', 'Spur');
  wahl.addEventListener('change', () => melde('rezeptHolen', { spur: Number(wahl.value) }));
  const marke = knopf('rez-b', 'MARKE');
  marke.id = 'rez-marke';
  marke.addEventListener('click', () => melde('rezeptMarke', { ebene: REZ.ebene, spur: REZ.spur, an: !REZ.markiert }));
  const neu = knopf('rez-b', 'neu lesen');
  neu.id = 'rez-neu';
  neu.addEventListener('click', () => melde('rezeptHolen', { spur: REZ.spur }));
  const zu = knopf('rez-b', 'schliessen');
  zu.id = 'rez-zu';
  zu.addEventListener('click', () => rezeptUmschalten(false));
  kopf.append(element('b', null, 'REZEPT'), element('span', null, 'Spur'), wahl, marke, neu, zu);
  const info = element('div', 'rez-info');
  info.id = 'rez-info';
  const glieder = element('div', 'rez-glieder');
  glieder.id = 'rez-glieder';
  const hinweis = element('div', 'rez-hinweis', 'Zurueck mit "schliessen". Die Reihenfolge der Stufen INNERHALB eines Glieds steht fest im Motor; aenderbar sind die Werte und die Glieder selbst.');
  tab.append(kopf, info, glieder, hinweis);
  for (const art of ['pointerdown', 'click']) tab.addEventListener(art, ev => ev.stopPropagation());
  main.append(knoepfe, tab);
}

SLOT.rezept = rezeptAufnehmen;
BAUEN.push(rezeptBauen);
Object.assign(PRUEFEN, { REZ, rezWertText, rezeptZeichnen, rezeptUmschalten });
