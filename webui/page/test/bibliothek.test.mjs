// The level library panel of a track: audition, taking, ORIGINAL, RANDOM, groups, shape names.
// Five bare track rows with their books stand in for the multilevel rows of the ONE-SHOTS view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite } from './hilfe/browser.mjs';
import { FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite({}, async page => {
  await page.evaluate(() => {
    const ansicht = document.getElementById('welleansicht') || Object.assign(document.createElement('div'), { id: 'welleansicht', className: 'ov' });
    Object.assign(ansicht.style, { left: '3%', right: '3%', top: '12%', bottom: '14%' });
    const bereich = Object.assign(document.createElement('div'), { id: 'spuren' });
    Object.assign(bereich.style, { display: 'flex', flexDirection: 'column', height: '100%' });
    for (let t = 0; t < 5; t++) {
      const z = Object.assign(document.createElement('div'), { className: 'zone' });
      z.dataset.nr = String(t);
      z.style.height = '12%';
      const b = Object.assign(document.createElement('button'), { className: 'zone-buch', textContent: 'B' + t });
      b.addEventListener('click', () => window.__vorna.SLOT.bibOeffnen(t));
      z.append(b);
      bereich.append(z);
    }
    ansicht.append(bereich);
    document.getElementById('main').append(ansicht);
    window.__vorna.zeigeAnsicht('welle');
  });
});
const v = (fn, arg) => g.page.evaluate(fn, arg);
const anwenden = z => v(z => window.vorna.zustand(z), z);
const liste = ebenen => v(l => window.vorna.bibliothek({ ebenen: l }), ebenen);
const EBENEN = [
  { i: 0, nr: 4, preset: 'Alpha', gruppe: 'BRIGHT', merkmal: 'bright plucky', favorit: false },
  { i: 1, nr: 9, preset: 'beta', gruppe: 'BRIGHT', bauform: 'BASS+GLOCKE', favorit: false },
  { i: 2, nr: 2, preset: 'Gamma', gruppe: 'DARK', bauformId: 'solo', bauformId2: 'chor', favorit: true },
  { i: 3, nr: 7, preset: 'alpha', gruppe: 'DARK', bauform: 'SOLO+CHOR', favorit: false },
];
const zonen = Array.from({ length: 5 }, (_, t) => ({ nr: 10 + t, originalNr: t === 3 ? 0 : 20 + t, leer: false }));
const frisch = async () => {
  await v(() => { window.__vorna.bibVerlassen(false); window.__vorna.bibVergessen(); window.__vorna.zeigeAnsicht('welle'); });
  await anwenden({ zonen });
  await liste(structuredClone(EBENEN));
};
const zeile = i => `#lbib .lbib-zeile[data-index="${i}"]`;
const ohneFokus = async mit => (await mit()).filter(p => p.typ !== 'fokusZurueck');

test('Library: open and close, A then B then outside, A then EVOLVE, ORIGINAL, RANDOM, a second click takes', { skip: ohneChromium }, async () => {
  const nehm = index => ({ typ: 'bibliothekNehmen', spur: 1, index });
  const hoer = index => ({ typ: 'bibliothekVorhoer', spur: 1, index });
  for (const [fall, schritte, soll] of [
    ['open, close', [], []],
    ['A, B, outside', [zeile(0), zeile(1)], [hoer(0), hoer(1), nehm(1)]],
    ['A, EVOLVE', [zeile(0), '#hw-vorna'], [hoer(0), hoer(-1)]],
    ['A, A', [zeile(0), zeile(0)], [hoer(0), nehm(0)]],
    ['ORIGINAL, outside', ['#lbib .lbib-original'], [{ typ: 'bibliothekOriginalVorhoer', spur: 1 }, { typ: 'bibliothekOriginalNehmen', spur: 1 }]],
  ]) {
    await frisch();
    const mit = await mitschreiben(g.page);
    await g.page.click('.zone[data-nr="1"] .zone-buch');
    for (const s of schritte) {
      if (s === '#hw-vorna') await v(() => document.getElementById('hw-vorna').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));
      else await g.page.click(s);
    }
    if (await v(() => !!document.getElementById('lbib'))) await g.page.mouse.click(3, 3);
    const gesendet = (await ohneFokus(mit)).filter(p => p.typ.startsWith('bibliothek'));
    assert.deepEqual(gesendet, [{ typ: 'bibliothekHolen' }, ...soll], fall);
    assert.equal(await v(() => !!document.getElementById('lbib')), false, fall + ': closed');
  }
  await frisch();
  await g.page.click('.zone[data-nr="1"] .zone-buch');
  await g.page.click('#lbib .lbib-gruppe[data-gruppe="DARK"]');
  const mit = await mitschreiben(g.page);
  await g.page.click('#lbib .lbib-zufall');
  assert.deepEqual(await ohneFokus(mit), [nehm(-1)]);
  assert.equal(await v(() => !document.getElementById('evobar').hidden), true, 'RANDOM starts the bar');
  await anwenden({ bibliothekGezogen: { spur: 1, index: 1 } });
  assert.deepEqual(await v(() => [window.__vorna.BIB.gruppe, document.querySelector('#lbib .lbib-zeile.genommen').dataset.index]), ['BRIGHT', '1'],
    'the drawn entry switches to its group and is marked taken');
  await g.page.mouse.click(3, 3);
});

test('Library: groups and their order, OTHER for entries without a group, shape names, hostile names as text, the book of track 4 first', { skip: ohneChromium }, async () => {
  await frisch();
  await g.page.click('.zone[data-nr="3"] .zone-buch');
  const bild = () => v(() => ({
    gruppen: [...document.querySelectorAll('#lbib .lbib-gruppe')].map(b => b.textContent),
    titel: document.querySelector('#lbib .lbib-titel').textContent,
    zeilen: [...document.querySelectorAll('#lbib .lbib-zeile')].map(z => [...z.children].slice(0, 3).map(c => c.textContent).join(' ')),
  }));
  let b = await bild();
  assert.deepEqual(b.gruppen, ['ALL', '★FAVORITES', 'DARK2', 'BRIGHT2', 'PLUCKY0', 'SMOOTH0', 'MOVING0', 'STEADY0', 'EVEN0']);
  assert.deepEqual([b.titel, b.zeilen], ['BRIGHT · 2 LEVELS', ['ORIGINAL FROM YOUR PRESET BACK TO THIS', 'LV4 ALPHA BRIGHT PLUCKY', 'LV9 BETA BASS+BELL']]);
  await g.page.click('#lbib .lbib-gruppe[data-gruppe="ALL"]');
  b = await bild();
  assert.equal(b.titel, 'ALL · 4 LEVELS · A–Z');
  assert.deepEqual(b.zeilen.slice(1), ['LV4 ALPHA BRIGHT PLUCKY', 'LV7 ALPHA SOLO+CHOIR', 'LV9 BETA BASS+BELL', 'LV2 GAMMA SOLO+CHOIR']);
  assert.deepEqual(await v(() => [...document.querySelectorAll('#spuren .zone')].map(z => z.style.order)), ['3', '1', '2', '0', '4'], 'track 4 shows first');
  await g.page.click(zeile(3));
  await g.page.mouse.click(3, 3);
  assert.deepEqual(await v(() => [...document.querySelectorAll('#spuren .zone')].map(z => z.style.order)), ['3', '1', '2', '0', '4'], 'and stays first after taking');

  await liste(EBENEN.map(e => Object.assign({}, e, { gruppe: undefined })).concat(FEINDLICHE_NAMEN.map((n, k) => ({ i: 10 + k, nr: 1, preset: n }))));
  await g.page.click('.zone[data-nr="2"] .zone-buch');
  b = await bild();
  assert.deepEqual(b.gruppen.slice(2), ['DARK0', 'BRIGHT0', 'PLUCKY0', 'SMOOTH0', 'MOVING0', 'STEADY0', 'EVEN0', 'OTHER' + (4 + FEINDLICHE_NAMEN.length)]);
  await g.page.click('#lbib .lbib-gruppe[data-gruppe="OTHER"]');
  for (let k = 0; k < FEINDLICHE_NAMEN.length; k++) assert.equal(await pruefeNurText(g.page, `${zeile(10 + k)} .lbib-name`, FEINDLICHE_NAMEN[k].toUpperCase()), null);
  await g.page.mouse.click(3, 3);
  assert.deepEqual(await v(() => {
    const f = window.__vorna.formName;
    return [f({ bauform: 'BASS+GLOCKE' }), f({ bauform: 'SOLO+CHOR' }), f({ bauform: 'OHNE GRANULAR+BASS+GLOCKE' }), f({ bauform: 'flaeche' }), f({ bauformId: 'glitch' })];
  }), ['BASS+BELL', 'SOLO+CHOIR', 'NO GRAIN+BASS+BELL', 'PAD', 'GLITCH']);
  // the group buttons carry their handler beside the shared button maker's: a click throws nothing
  assert.deepEqual(g.seite.fehler, []);
});
