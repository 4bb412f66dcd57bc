// The multilevel tracks in the GENERATED area: one row per track with its layer dots, its wave
// and range, its switches that inherit from ALL, volume, mute, solo, lock, octave and export.

const ZONEN = [];
const SPUR = { zieht: false, offen: false, vorhoer: null, zeiger: null, koepfeVorher: [] };
const SCHALTER_ARTEN = [['loop', 'Loop', 'loop'], ['multi', 'Multipoint', 'multi'], ['rueck', 'Reverse', 'rueck']];
const SCHALTER_GLOBAL = { loop: () => WV.loop, multi: () => WV.multi, rueck: () => WV.reverse };

function zoneAus(o, i) {
  const z = istObjekt(o) ? o : {};
  const n = (k, a) => { const x = alsZahl(z[k]); return x === null ? a : x; };
  const eigen = k => { const x = alsZahl(z[k]); return x === 0 || x === 1 ? x : -1; };
  return {
    i, nr: Math.max(0, Math.round(n('nr', 0))), luecke: z.luecke === true, ersatz: z.ersatz === true, leer: z.leer === true,
    schloss: z.schloss === true, mute: z.mute === true, solo: z.solo === true,
    loop: eigen('loop'), multi: eigen('multi'), rueck: eigen('rueck'),
    von: n('von', -1), bis: n('bis', -1), laut: clamp(n('laut', 0), -24, 6), okt: clamp(Math.round(n('okt', 0)), -3, 3),
    welle: Array.isArray(z.welle) ? z.welle : null, schichtZahl: Math.max(0, Math.round(n('schichtZahl', 0))),
    schichtMute: n('schichtMute', 0) | 0, schichtSolo: n('schichtSolo', 0) | 0, schichtStill: n('schichtStill', 0) | 0,
  };
}

const wirksam = (z, was) => (z[was] === -1 ? SCHALTER_GLOBAL[was]() : z[was] === 1);
const eigenerBereich = z => z.von >= 0 && z.bis >= 0;
const bereichVon = z => (eigenerBereich(z) ? [z.von, z.bis] : [WV.start, WV.ende]);

// ---- the rows

function spurZeilen(bereich) {
  if (SPUR.zieht) { SPUR.offen = true; return; }
  SPUR.offen = false;
  bereich.replaceChildren();
  const liste = element('div', 'zonen');
  liste.id = 'zonen';
  const soloDa = ZONEN.some(z => z.solo && !z.leer);
  for (const z of ZONEN) liste.append(zoneZeile(z, soloDa));
  bereich.append(liste);
  for (const z of ZONEN) zWelleZeichnen(z);
  SLOT.spurBibliothekNeu();
  if (SPUR.vorhoer) requestAnimationFrame(vorhoerPruefen);
}

function zoneZeile(z, soloDa) {
  const n = z.i + 1;
  const el = element('div', 'zone');
  el.dataset.nr = String(z.i);
  if (z.leer) { el.classList.add('leer'); return el; }
  if (z.mute) el.classList.add('stumm');
  if (z.luecke || z.ersatz) el.classList.add('luecke');
  if (soloDa && !z.solo) el.classList.add('gedimmt');

  const nummer = element('div', 'zone-nr');
  nummer.append(zPunkte(z), element('span', 'zone-lv', z.luecke ? 'GAP' : z.nr > 0 ? 'LV' + z.nr : ''));
  const wz = element('div', 'zone-wellenzelle');
  const cv = element('canvas', 'zone-welle');
  cv.dataset.nr = String(z.i);
  bereichGriff(cv, z);
  wz.append(cv);
  if (z.ersatz || z.luecke) wz.append(element('span', 'zone-stempel', z.luecke ? 'GAP' : 'STAND-IN'));

  const knopf = (klasse, inhalt, name, klick) => {
    const b = element('button', klasse, inhalt);
    b.type = 'button';
    b.setAttribute('aria-label', name);
    if (klick) b.addEventListener('click', klick);
    return b;
  };
  const z1 = element('div', 'zone-zeile');
  for (const [was, name] of SCHALTER_ARTEN) {
    const an = wirksam(z, was);
    const b = knopf('zone-schalter zs-' + was + (an ? ' an' : ''), null, `${name} track ${n} (click: on / off)`, () => {
      z[was] = an ? 0 : 1;
      melde('spurSchalter', { nr: z.i, was, wert: z[was] });
      slotZeilenNeu();
    });
    b.setAttribute('aria-pressed', an ? 'true' : 'false');
    z1.append(b);
  }
  z1.append(lautKnopf(z), knopf('zone-buch', null, `Level library track ${n}`, () => SLOT.spurBuch(z.i)));

  const z2 = element('div', 'zone-zeile');
  // the editor ends a layer preview on these itself: the page only forgets it
  const umschalten = (feld, typ) => () => { z[feld] = !z[feld]; SPUR.vorhoer = null; melde(typ, { nr: z.i, an: z[feld] }); slotZeilenNeu(); };
  const m = knopf('zone-m' + (z.mute ? ' an' : ''), 'M', `Mute key ${n}`, umschalten('mute', 'zoneMute'));
  const s = knopf('zone-s' + (z.solo ? ' an' : ''), 'S', `Solo key ${n}`, umschalten('solo', 'zoneSolo'));
  const okt = element('div', 'zone-okt' + (z.okt ? ' an' : ''));
  const ab = knopf('pfeilchen ab', null, `Octave down track ${n}`), auf = knopf('pfeilchen auf', null, `Octave up track ${n}`);
  const wert = element('span', 'wk-wert zone-oktwert');
  wert.setAttribute('aria-label', `Octave track ${n}`);
  const oktZeigen = () => { text(wert, z.okt > 0 ? '+' + z.okt : z.okt < 0 ? String(z.okt) : FIGUR + '0'); okt.classList.toggle('an', z.okt !== 0); ab.disabled = z.okt <= -3; auf.disabled = z.okt >= 3; };
  // the box changes in place, so a held arrow keeps its element
  const schritt = d => { const x = clamp(z.okt + d, -3, 3); if (x === z.okt) return; z.okt = x; oktZeigen(); melde('spurOktave', { nr: z.i, okt: x }); };
  halten(ab, () => schritt(-1));
  halten(auf, () => schritt(1));
  oktZeigen();
  okt.append(ab, wert, auf);
  const schloss = knopf('zone-schloss' + (z.schloss ? ' an' : ''), null, `Lock key ${n}`, umschalten('schloss', 'zoneSchloss'));
  schloss.setAttribute('aria-pressed', z.schloss ? 'true' : 'false');
  const ausfuhr = knopf('zone-export', null, `Export track ${n} (click or drag)`);
  exportGriff(ausfuhr, () => melde('export', { zone: z.i }), () => melde('exportZiehen', { zone: z.i }));
  z2.append(m, s, okt, schloss, ausfuhr);

  const steuer = element('div', 'zone-steuer');
  steuer.append(z1, z2);
  el.append(nummer, wz, steuer);
  return el;
}

// ---- volume: -24..+6 dB, 0 dB straight up

const lautPos = db => (db >= 0 ? db / 6 : db / 24);
const lautAus = p => Math.round((p >= 0 ? p * 6 : p * 24) * 2) / 2;

function lautBild(cv, db) {
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, 11, 11);
  for (let y = 0; y < 11; y++) for (let x = 0; x < 11; x++) {
    const d = Math.hypot(x - 5, y - 5);
    if (d > 5.3) continue;
    ctx.fillStyle = d > 4.2 ? '#16202A' : y < 5 ? '#F4F5F0' : '#D3D6CF';
    ctx.fillRect(x, y, 1, 1);
  }
  const w = -Math.PI / 2 + lautPos(db) * 2.3;
  ctx.fillStyle = '#16202A';
  for (let r = 0; r <= 4.2; r += 0.5) ctx.fillRect(Math.round(5 + Math.cos(w) * r), Math.round(5 + Math.sin(w) * r), 1, 1);
}

function lautKnopf(z) {
  const cv = element('canvas', 'zone-laut' + (z.laut ? ' an' : ''));
  cv.width = cv.height = 11;
  cv.setAttribute('role', 'slider');
  cv.setAttribute('aria-label', `Volume track ${z.i + 1}`);
  const zeigen = () => { lautBild(cv, z.laut); cv.classList.toggle('an', z.laut !== 0); cv.setAttribute('aria-valuenow', String(z.laut)); };
  zeigen();
  let zug = null, letzt = -Infinity;
  ziehbar(cv, {
    an: e => { zug = { p: lautPos(z.laut), y: e.clientY }; SPUR.zieht = true; },
    zieh: e => {
      const db = lautAus(clamp(zug.p + (zug.y - e.clientY) / 60, -1, 1));
      if (db === z.laut) return;
      z.laut = db;
      zeigen();
      if (jetzt() - letzt >= 25) { letzt = jetzt(); melde('spurLaut', { nr: z.i, db, live: true }); }
    },
    aus: () => { melde('spurLaut', { nr: z.i, db: z.laut }); zug = null; zugEnde(); },
  });
  cv.addEventListener('wheel', e => {
    e.preventDefault();
    if (!e.deltaY) return;
    const db = clamp(z.laut + (e.deltaY < 0 ? 0.5 : -0.5), -24, 6);
    if (db === z.laut) return;
    z.laut = db;
    zeigen();
    melde('spurLaut', { nr: z.i, db });
  }, { passive: false });
  cv.addEventListener('dblclick', () => { z.laut = 0; zeigen(); melde('spurLaut', { nr: z.i, db: 0 }); });
  return cv;
}

function zugEnde() {
  SPUR.zieht = false;
  if (SPUR.offen) slotZeilenNeu();
}

// ---- the track's wave and its range

function zWelleZeichnen(z, alpha = null) {
  const cv = document.querySelector(`#zonen canvas.zone-welle[data-nr="${z.i}"]`);
  if (!(cv instanceof HTMLCanvasElement)) return;
  const { ctx, w, h } = sizeCanvas(cv);
  ctx.clearRect(0, 0, w, h);
  ctx.globalAlpha = alpha ?? (SPUR.vorhoer && SPUR.vorhoer.spur === z.i && (z.schichtMute >> (SPUR.vorhoer.nr - 1)) & 1 ? 0.45 : 1);
  const [von, bis] = bereichVon(z);
  const grau = z.luecke || z.mute;
  if (z.welle && z.welle.length) {
    const n = Math.max(8, Math.round(w / 2));
    const v = spalten(z.welle, n, false);
    const farbe = grau ? 'rgba(30,35,41,0.3)' : welleFarbe();
    for (let i = 0; i < n; i++) {
      const f = i / n, hoch = Math.max(1, 2 * v[i] * 0.45 * h);
      ctx.globalAlpha = (f >= von && f <= bis ? 1 : 0.3) * (alpha ?? 1);
      ctx.fillStyle = farbe;
      ctx.fillRect(i * 2, (h - hoch) / 2, 1.4, hoch);
    }
    ctx.globalAlpha = 1;
  } else {
    ctx.fillStyle = 'rgba(30,35,41,0.3)';
    ctx.fillRect(0, h / 2 - 1, w, 2);
  }
  const eigen = eigenerBereich(z);
  for (const [f, farbe, rechts] of [[von, eigen ? '#2E9E80' : '#9AA19B', true], [bis, eigen ? '#D9543E' : '#9AA19B', false]]) {
    const x = clamp(f) * (w - 1.5);
    ctx.fillStyle = farbe;
    ctx.fillRect(x, 0, 1.5, h);
    ctx.beginPath();
    ctx.moveTo(x, 0); ctx.lineTo(x + (rechts ? 5 : -5), 2.5); ctx.lineTo(x, 5); ctx.fill();
  }
  if (!z.mute) {
    ctx.fillStyle = 'rgba(30,35,41,0.62)';
    for (const p of (WERTE.spurKoepfe || [])[z.i] || []) { const n = alsZahl(p); if (n !== null) ctx.fillRect(Math.round(clamp(n) * (w - 1)), 0, 1, h); }
  }
  ctx.globalAlpha = 1;
}

// A flag within 12 px is grabbed (START on a tie); elsewhere a drag of 6 px exports the track.
function bereichGriff(cv, z) {
  let griff = null, letzt = -Infinity, von = null, exportiert = false, bewegt = false, vorher = null;
  const f = e => { const q = cv.getBoundingClientRect(); return { f: clamp((e.clientX - q.left) / Math.max(1, q.width)), px: e.clientX - q.left, w: q.width }; };
  ziehbar(cv, {
    an: e => {
      const p = f(e), [a, b] = bereichVon(z);
      const da = Math.abs(p.px - a * p.w), db = Math.abs(p.px - b * p.w);
      exportiert = false;
      bewegt = false;
      if (Math.min(da, db) <= 12) {
        griff = da <= db ? 'von' : 'bis';
        vorher = [z.von, z.bis];
        if (!eigenerBereich(z)) { z.von = WV.start; z.bis = WV.ende; }
        SPUR.zieht = true;
        von = null;
      } else { griff = null; von = { x: e.clientX, y: e.clientY }; }
    },
    zieh: e => {
      if (!griff) {
        if (von && !exportiert && Math.hypot(e.clientX - von.x, e.clientY - von.y) > 6) { exportiert = true; melde('exportZiehen', { zone: z.i }); }
        return;
      }
      const x = f(e).f;
      bewegt = true;
      if (griff === 'von') z.von = Math.min(x, z.bis - 0.01);
      else z.bis = Math.max(x, z.von + 0.01);
      zWelleZeichnen(z);
      if (jetzt() - letzt >= 25) { letzt = jetzt(); melde('spurAusschnittLive', { nr: z.i, von: runde4(z.von), bis: runde4(z.bis) }); }
    },
    aus: () => {
      if (griff) {
        // a press without a move leaves the range as it was
        if (bewegt) melde('spurAusschnitt', { nr: z.i, von: runde4(z.von), bis: runde4(z.bis) });
        else [z.von, z.bis] = vorher;
        griff = null;
        zugEnde();
      }
      von = null;
    },
  });
  cv.addEventListener('dblclick', () => { z.von = -1; z.bis = -1; zWelleZeichnen(z); melde('spurAusschnitt', { nr: z.i, von: -1, bis: -1 }); });
}
const runde4 = x => Math.round(x * 10000) / 10000;

// ---- layer dots and the layer preview

function zPunkte(z) {
  const block = element('div', 'zone-punkte');
  if (z.schichtZahl <= 1) return block;
  const da = [];
  for (let k = 0; k < Math.min(5, z.schichtZahl); k++) if (!((z.schichtStill >> k) & 1)) da.push(k);
  if (da.length < 2) return block;
  const zeilen = da.length === 5 ? [da.slice(0, 3), da.slice(3)] : da.length === 4 ? [da.slice(0, 2), da.slice(2)] : [da, []];
  for (const zeile of zeilen) {
    const r = element('div', 'zone-punktzeile');
    for (const k of zeile) r.append(schichtPunkt(z, k));
    block.append(r);
  }
  return block;
}

function schichtPunkt(z, k) {
  const nr = k + 1;
  const stumm = (z.schichtMute >> k) & 1, solo = (z.schichtSolo >> k) & 1;
  const b = element('button', 'zone-punkt' + (solo ? ' solo' : stumm ? ' hohl' : ''));
  b.type = 'button';
  b.dataset.spur = String(z.i);
  b.dataset.schicht = String(nr);
  b.setAttribute('aria-label', `Layer ${nr} track ${z.i + 1}`);
  b.addEventListener('click', e => {
    e.stopPropagation();
    vorhoerEnde();
    const an = !((z.schichtMute >> k) & 1);
    z.schichtMute ^= 1 << k;
    b.classList.toggle('hohl', an && !solo);
    melde('schichtMute', { spur: z.i, nr, an });
  });
  b.addEventListener('pointerenter', () => {
    b.classList.add('ring');
    const schon = SPUR.vorhoer && SPUR.vorhoer.spur === z.i && SPUR.vorhoer.nr === nr;
    if (!schon) { SPUR.vorhoer = { spur: z.i, nr }; melde('schichtVorhoer', { spur: z.i, nr }); }
    zWelleZeichnen(z);
  });
  b.addEventListener('pointerleave', () => { b.classList.remove('ring'); vorhoerEnde(); zWelleZeichnen(z); });
  return b;
}

function vorhoerEnde() {
  const v = SPUR.vorhoer;
  if (!v) return;
  SPUR.vorhoer = null;
  melde('schichtVorhoer', { spur: v.spur, nr: 0 });
}

// A rebuilt dot gets no pointer-leave: check what lies under the last pointer position.
function vorhoerPruefen() {
  const v = SPUR.vorhoer;
  if (!v) return;
  const p = SPUR.zeiger;
  const el = p ? document.elementFromPoint(p.x, p.y) : null;
  const dot = el && el.closest ? el.closest('.zone-punkt') : null;
  if (!dot || Number(dot.dataset.spur) !== v.spur || Number(dot.dataset.schicht) !== v.nr) vorhoerEnde();
}

// ---- ALL switches, play heads, intake

function alleSchalter(was) {
  if (!ZONEN.length) return;
  for (const z of ZONEN) {
    if (z.leer || z[was] === -1) continue;
    z[was] = -1;
    melde('spurSchalter', { nr: z.i, was, wert: -1 });
  }
  slotZeilenNeu();
}

function spurKoepfeNeu(koepfe) {
  if (LIB.quelle !== 'gen' || !ZONEN.length || S.ansicht !== 'welle') { SPUR.koepfeVorher = koepfe; return; }
  ZONEN.forEach((z, i) => {
    const jetztDa = Array.isArray(koepfe[i]) && koepfe[i].length, vorher = Array.isArray(SPUR.koepfeVorher[i]) && SPUR.koepfeVorher[i].length;
    if (jetztDa || vorher) zWelleZeichnen(z);
  });
  SPUR.koepfeVorher = koepfe;
}

AUFNAHME.zonen = v => {
  ZONEN.length = 0;
  if (Array.isArray(v)) v.slice(0, 5).forEach((o, i) => ZONEN.push(zoneAus(o, i)));
  WERTE.zonen = ZONEN.length ? v : null;
  $('welleansicht').dataset.spuren = ZONEN.length ? '1' : '';
  if (!ZONEN.length) vorhoerEnde();
  slotZeilenNeu();
};

window.addEventListener('pointermove', e => { SPUR.zeiger = { x: e.clientX, y: e.clientY }; if (SPUR.vorhoer) vorhoerPruefen(); }, { capture: true, passive: true });

Object.assign(SLOT, { spurZeilen, alleSchalter, spurKoepfe: spurKoepfeNeu });
for (const name of ['spurBuch', 'spurBibliothekNeu']) if (!SLOT[name]) SLOT[name] = () => {};

Object.assign(PRUEFEN, { ZONEN, SPUR, zoneAus, lautPos, lautAus });
