// The one-shot library and the five slots: search across categories, preview and load, the
// rotating target, the folder import, the slot tiles and their BLEND bars, names as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { volleZustand, FEINDLICHE_NAMEN } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let page;
gemeinsameUhrSeite(g => { ({ page } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const anwenden = z => page.evaluate(z => window.vorna.zustand(z), z);
const LEER = [null, null, null, null, null];
const BIB = {
  factory: { DRUMS: ['KICK 808', 'SNARE'], SYNTH: ['KICKY LEAD', 'PAD'], VOCAL: ['KICK VOX', 'OOH'] },
  user: ['HAT'],
  userOrdner: [{ name: 'MINE', liste: ['HAT', 'RIDE'] }],
};

async function bibliothek(bank = 'factory', slots = LEER) {
  await anwenden(volleZustand({ level: 5, bibliothek: BIB, slots, blend: [20, 0, 0, 0, 0] }));
  await v(b => {
    const vv = window.__vorna;
    vv.zeigeAnsicht('welle');
    if (vv.LIB.quelle !== 'lib') document.getElementById('q-lib').click();
    document.getElementById(b === 'user' ? 'bib-user' : 'bib-factory').click();
    const feld = document.getElementById('bib-feld');
    feld.value = '';
    feld.dispatchEvent(new Event('input'));
    Object.assign(vv.LIB, { hoert: null, rotation: 0 });
  }, bank);
  await laufe(page, 50);
}
const suche = async s => { await page.fill('#bib-feld', s); await laufe(page, 30); };
const eintraege = () => v(() => [...document.querySelectorAll('#bib-liste .bib-eintrag')].map(el => ({
  name: el.querySelector('.bib-name').textContent, kat: el.querySelector('.bib-katname').textContent,
  farbe: getComputedStyle(el).borderLeftColor,
})));

test('Library: a search lists every category\'s matches in their own colours and counts them; each loads with its own category', { skip: ohneChromium }, async () => {
  await bibliothek();
  for (const [s, info, namen] of [
    ['kick', '3 ONE-SHOTS · ALL TYPES', [['KICK 808', 'DRUMS', 'rgb(216, 162, 30)'], ['KICKY LEAD', 'SYNTH', 'rgb(116, 98, 232)'], ['KICK VOX', 'VOCAL', 'rgb(107, 116, 128)']]],
    ['  SNARE ', '1 ONE-SHOT · ALL TYPES', [['SNARE', 'DRUMS', 'rgb(216, 162, 30)']]],
    ['zzz', 'NO ONE-SHOTS FOUND', []],
  ]) {
    await suche(s);
    assert.equal(await v(() => document.getElementById('bib-info').textContent), info, s);
    assert.deepEqual((await eintraege()).map(e => [e.name, e.kat, e.farbe]), namen, s);
    assert.deepEqual(await v(() => [...document.querySelectorAll('.bib-katknopf.an')].length), 0, 'no category pressed while searching');
  }
  await suche('kick');
  const mit = await mitschreiben(page);
  for (const name of ['KICK 808', 'KICKY LEAD', 'KICK VOX']) {
    const el = page.locator('.bib-eintrag', { has: page.locator('.bib-name', { hasText: name }) }).first();
    await el.click();
    await el.click();
  }
  assert.deepEqual(await mit(), [
    { typ: 'oneShotVorhoeren', name: 'KICK 808', quelle: 'factory', kategorie: 'DRUMS' },
    { typ: 'oneShotVorhoeren' },
    { typ: 'oneShotLaden', platz: 1, name: 'KICK 808', quelle: 'factory', kategorie: 'DRUMS' },
    { typ: 'oneShotVorhoeren', name: 'KICKY LEAD', quelle: 'factory', kategorie: 'SYNTH' },
    { typ: 'oneShotVorhoeren' },
    { typ: 'oneShotLaden', platz: 2, name: 'KICKY LEAD', quelle: 'factory', kategorie: 'SYNTH' },
    { typ: 'oneShotVorhoeren', name: 'KICK VOX', quelle: 'factory', kategorie: 'VOCAL' },
    { typ: 'oneShotVorhoeren' },
    { typ: 'oneShotLaden', platz: 3, name: 'KICK VOX', quelle: 'factory', kategorie: 'VOCAL' },
  ]);
  await page.click('#bib-weg');
  assert.deepEqual([await v(() => document.getElementById('bib-feld').value), await v(() => document.activeElement.id)], ['', 'bib-feld'],
    '× clears and keeps the focus');
  assert.deepEqual((await eintraege()).map(e => e.name), ['KICK 808', 'SNARE'], 'back to the first category');
});

test('Library: loads go to the first empty slot, then slot 1, then slot 2; user entries load as USER', { skip: ohneChromium }, async () => {
  await bibliothek('user');
  assert.deepEqual((await eintraege()).map(e => [e.name, e.kat]), [['HAT', 'USER'], ['RIDE', 'USER']]);
  assert.deepEqual(await v(() => [...document.querySelectorAll('.bib-katknopf')].map(b => b.textContent)), ['MINE'], 'one folder that is not SINGLES is named');
  const mit = await mitschreiben(page);
  for (let i = 0; i < 7; i++) {
    await page.click('.bib-eintrag >> nth=1');
    await page.click('.bib-eintrag >> nth=1');
  }
  const laden = (await mit()).filter(p => p.typ === 'oneShotLaden');
  assert.deepEqual(laden.map(p => p.platz), [1, 2, 3, 4, 5, 1, 2]);
  assert.deepEqual(laden[0], { typ: 'oneShotLaden', platz: 1, name: 'RIDE', quelle: 'user', kategorie: 'USER' });
});

// Directory entries as the browser hands them over, built here.
function ordnerAblage(ziel, baum) {
  return page.evaluate(([ziel, baum]) => {
    const bytes = n => new TextEncoder().encode(n);
    const bau = k => {
      if (k.kinder) {
        return { isDirectory: true, isFile: false, name: k.name, createReader: () => {
          let fertig = false;
          return { readEntries: ok => { const r = fertig ? [] : k.kinder.map(bau); fertig = true; setTimeout(() => ok(r), 0); } };
        } };
      }
      const f = k.gross ? { size: k.gross, arrayBuffer: async () => bytes(k.name).buffer } : new File([bytes(k.name)], k.name);
      return { isDirectory: false, isFile: true, name: k.name, file: ok => { const weiter = k.warte ? window.__weiter : Promise.resolve(); weiter.then(() => ok(f)); } };
    };
    const e = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(e, 'dataTransfer', { value: { types: ['Files'], files: [], items: [{ kind: 'file', webkitGetAsEntry: () => bau(baum), getAsFile: () => null }] } });
    document.querySelector(ziel).dispatchEvent(e);
  }, [ziel, baum]);
}

test('Folder import: audio files only, one after another with progress, big ones left out, a second drop ignored, an empty folder skipped', { skip: ohneChromium }, async () => {
  await bibliothek('user');
  await v(() => {
    window.__weiter = new Promise(r => { window.__freigeben = r; });
    window.__fortschritt = [];
    new MutationObserver(rs => {
      for (const r of rs) for (const n of r.addedNodes) if (n.nodeType === 3 && n.parentElement?.classList.contains('bib-ablage-text')) window.__fortschritt.push(n.textContent);
    }).observe(document.getElementById('bib-liste'), { childList: true, subtree: true });
  });
  const mit = await mitschreiben(page);
  await ordnerAblage('#bib-ablage', { name: ' My#Drums: ', kinder: [
    { name: 'k1.wav', warte: true }, { name: '.hidden.wav' }, { name: 'notes.txt' },
    { name: 'Sub', kinder: [{ name: 'k2.WAV' }] }, { name: 'big.wav', gross: 70 * 1024 * 1024 },
  ] });
  await laufe(page, 50);
  await ordnerAblage('#bib-ablage', { name: 'Other', kinder: [{ name: 'o.wav' }] });
  await laufe(page, 50);
  await v(() => window.__freigeben());
  await laufe(page, 200);
  const b64 = s => Buffer.from(s).toString('base64');
  assert.deepEqual(await mit(), [
    { typ: 'bibliothekOrdnerDatei', ordner: ' My#Drums: ', pfad: 'k1.wav', daten: b64('k1.wav') },
    { typ: 'bibliothekOrdnerDatei', ordner: ' My#Drums: ', pfad: 'Sub/k2.WAV', daten: b64('k2.WAV') },
    { typ: 'bibliothekOrdnerFertig', ordner: ' My#Drums: ' },
  ]);
  const fortschritt = await v(() => window.__fortschritt);
  for (const soll of ['IMPORTING MYDRUMS · 0/3', 'IMPORTING MYDRUMS · 2/3', 'IMPORTING MYDRUMS · 3/3']) assert.ok(fortschritt.includes(soll), soll);
  assert.equal(await v(() => document.querySelector('.bib-ablage-text').textContent), '+ DROP YOUR ONE-SHOTS OR FOLDERS HERE');
  await anwenden({ bibliothek: { userOrdner: [{ name: 'MINE', liste: ['HAT'] }, { name: 'MYDRUMS', liste: ['K1', 'K2'] }] } });
  assert.deepEqual((await eintraege()).map(e => e.name), ['K1', 'K2'], 'the imported folder is chosen once the editor lists it');

  const mit2 = await mitschreiben(page);
  await ordnerAblage('#bib-ablage', { name: 'Leer', kinder: [{ name: '.x.wav' }, { name: 'liesmich.txt' }] });
  await laufe(page, 100);
  assert.deepEqual(await mit2(), []);
});

test('Slots: BLEND sends once on release, the cells fill by tenths; a dropped file names its slot; ×, dice and a click send', { skip: ohneChromium }, async () => {
  await bibliothek('factory', [{ name: 'KICK', welle: [0.1, -0.5, 0.2] }, null, { name: 'PAD', welle: [] }, null, null]);
  const mit = await mitschreiben(page);
  const r = await v(() => document.querySelector('.slot[data-platz="1"] .slot-balken').getBoundingClientRect().toJSON());
  const bei = f => r.left + r.width * f + 0.2;
  await page.mouse.move(bei(0.2), r.top + r.height / 2);
  await page.mouse.down();
  for (const f of [0.3, 0.45, 0.57]) await page.mouse.move(bei(f), r.top + r.height / 2);
  assert.deepEqual(await mit(), [], 'nothing while the bar is held');
  const zellen = await v(() => [...document.querySelectorAll('.slot[data-platz="1"] .zelle')].map(z => z.style.getPropertyValue('--fuell')));
  await page.mouse.up();
  assert.deepEqual(zellen, ['100%', '100%', '100%', '100%', '100%', '70.0%', '0%', '0%', '0%', '0%']);
  assert.equal(await v(() => document.querySelector('.slot[data-platz="1"] .slot-blendwert').textContent), '57');
  assert.deepEqual((await mit()).filter(p => p.typ === 'blend'), [{ typ: 'blend', platz: 1, wert: 57 }]);

  const mit2 = await mitschreiben(page);
  await v(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array([1, 2])], 'abcdefghijklmnopqrst.wav'));
    document.querySelector('.slot[data-platz="2"]').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  assert.equal(await v(() => document.querySelector('.slot[data-platz="2"] .slot-name').textContent), 'ABCDEFGHIJKL');
  await page.click('.slot[data-platz="3"] .slot-weg');
  await page.click('.slot[data-platz="1"] .slot-wuerfel');
  await page.click('.slot[data-platz="4"]');
  await page.click('.slot[data-platz="1"] .slot-name');
  assert.deepEqual(await mit2(), [
    { typ: 'oneShotLaden', platz: 2, datei: 'abcdefghijklmnopqrst.wav', quelle: 'datei' },
    { typ: 'oneShotEntfernen', platz: 3 },
    { typ: 'slotWuerfel', platz: 1, an: 1 },
    { typ: 'platzGewaehlt', platz: 4, leer: true },
    { typ: 'platzGewaehlt', platz: 1, leer: false },
  ]);
  assert.deepEqual(await v(() => [...document.querySelectorAll('.slot')].map(s => s.classList.contains('voll') ? s.querySelector('.slot-name').textContent : '')),
    ['KICK', 'ABCDEFGHIJKL', '', '', '']);
  assert.deepEqual(await v(() => [document.querySelector('.slot[data-platz="1"] .slot-wuerfel').getAttribute('aria-label'),
    document.querySelector('.slot[data-platz="1"] .slot-weg').getAttribute('aria-label')]), ['Dice slot 1', 'Remove KICK']);
});

test('Names from disk are text: one-shots, folders and slots', { skip: ohneChromium }, async () => {
  await anwenden(volleZustand({ bibliothek: { factory: { DRUMS: FEINDLICHE_NAMEN }, user: [], userOrdner: FEINDLICHE_NAMEN.map(n => ({ name: n, liste: [n] })) },
    slots: FEINDLICHE_NAMEN.concat([null]).map(n => (n ? { name: n, welle: [] } : null)) }));
  const r = await v(() => {
    const vv = window.__vorna;
    vv.zeigeAnsicht('welle');
    if (vv.LIB.quelle !== 'lib') document.getElementById('q-lib').click();
    const texte = sel => [...document.querySelectorAll(sel)].map(el => (el.children.length ? '<elements>' : el.textContent));
    document.getElementById('bib-factory').click();
    const factory = texte('.bib-name');
    document.getElementById('bib-user').click();
    return { factory, ordner: texte('.bib-katknopf'), user: texte('.bib-name'), slots: texte('.slot-name'), boese: !!window.__boese };
  });
  const gross = FEINDLICHE_NAMEN.map(n => n.toUpperCase());
  assert.deepEqual(r, { factory: FEINDLICHE_NAMEN, ordner: FEINDLICHE_NAMEN, user: [FEINDLICHE_NAMEN[0]], slots: gross, boese: false });
});

test('User drop area: a click asks for files, FOLDER… for a folder; dropped files go to the library and head the list', { skip: ohneChromium }, async () => {
  await bibliothek('user');
  const mit = await mitschreiben(page);
  await page.click('#bib-ablage .bib-ablage-text');
  await page.click('#bib-ablage .bib-ordnerknopf');
  await v(() => {
    const dt = new DataTransfer();
    for (const n of ['Deep Sub Kick Long.wav', 'clap.flac']) dt.items.add(new File([new Uint8Array([1])], n));
    document.getElementById('bib-ablage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  assert.deepEqual(await mit(), [{ typ: 'oneShotDateiDialog' }, { typ: 'oneShotOrdnerDialog' },
    { typ: 'bibliothekHinzufuegen', datei: 'Deep Sub Kick Long.wav' }, { typ: 'bibliothekHinzufuegen', datei: 'clap.flac' }]);
  await anwenden({ bibliothek: { userOrdner: null } });
  assert.deepEqual((await eintraege()).map(e => e.name), ['CLAP', 'DEEP SUB KICK ', 'HAT'], 'SINGLES, newest first, 14 characters');
});
