// The multilevel track rows: switches that inherit from ALL, empty tracks, layer dots and the
// layer preview, range flags and the volume knob on the page clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { volleZustand } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let page;
gemeinsameUhrSeite(g => { ({ page } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const anwenden = z => page.evaluate(z => window.vorna.zustand(z), z);
const WELLE = Array.from({ length: 200 }, (_, i) => Math.sin(i / 5) * Math.exp(-i / 80));
const ZONEN = [
  { nr: 3, welle: WELLE, loop: 0, schichtZahl: 3, schichtStill: 4 },
  { nr: 5, welle: WELLE, loop: 1 },
  { nr: 7, welle: WELLE },
  { leer: true },
  { nr: 2, welle: WELLE, multi: 1 },
];

async function spuren(zonen = ZONEN, z = {}) {
  await anwenden(volleZustand(Object.assign({ level: 6, loop: true, multiPoint: false, reverse: false, zonen, welleStart: 0.1, welleEnde: 0.8,
    schichten: [{ name: 'A' }, { name: 'B' }, { name: 'C' }] }, z)));
  await v(() => {
    window.__vorna.zeigeAnsicht('welle');
    if (window.__vorna.LIB.quelle !== 'gen') document.getElementById('q-gen').click();
  });
  await laufe(page, 50);
}
const schalter = was => v(w => [...document.querySelectorAll('.zone')].map(z => {
  const b = z.querySelector('.zs-' + w);
  return b ? (b.classList.contains('an') ? 'orange' : 'grau') : '-';
}), was);
const mitte = sel => v(s => { const r = document.querySelector(s).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2, r: r.toJSON() }; }, sel);

test('Track switches: own values override ALL; a click sends the opposite of what shows; ALL resets every own value', { skip: ohneChromium }, async () => {
  await spuren();
  assert.deepEqual(await schalter('loop'), ['grau', 'orange', 'orange', '-', 'orange'], 'own loop 0 stays grey under ALL on');
  assert.equal(await v(() => document.querySelector('.zone[data-nr="0"] .zs-loop').getAttribute('aria-label')), 'Loop track 1 (click: on / off)');
  let mit = await mitschreiben(page);
  await page.click('.zone[data-nr="0"] .zs-loop');
  await page.click('.zone[data-nr="2"] .zs-loop');
  assert.deepEqual(await mit(), [{ typ: 'spurSchalter', nr: 0, was: 'loop', wert: 1 }, { typ: 'spurSchalter', nr: 2, was: 'loop', wert: 0 }]);

  await spuren(ZONEN, { loop: false });
  assert.deepEqual(await schalter('loop'), ['grau', 'orange', 'grau', '-', 'grau']);
  mit = await mitschreiben(page);
  await page.click('#t-loop');
  assert.deepEqual(await mit(), [{ typ: 'loop', an: true }, { typ: 'spurSchalter', nr: 0, was: 'loop', wert: -1 },
    { typ: 'spurSchalter', nr: 1, was: 'loop', wert: -1 }]);
  assert.deepEqual(await schalter('loop'), ['orange', 'orange', 'orange', '-', 'orange']);
  assert.deepEqual(await schalter('multi'), ['grau', 'grau', 'grau', '-', 'orange'], 'other kinds keep their own values');
});

test('Empty tracks are dashed rows without controls; zonen null brings back the layer row', { skip: ohneChromium }, async () => {
  await spuren([1, 2, 3, 4, 5].map(() => ({ leer: true })));
  const r = await v(() => [...document.querySelectorAll('.zone')].map(z => [getComputedStyle(z).borderTopStyle, z.querySelectorAll('button, canvas').length]));
  assert.deepEqual(r, Array(5).fill(['dashed', 0]));
  const mit = await mitschreiben(page);
  for (let i = 0; i < 5; i++) await page.click(`.zone[data-nr="${i}"]`);
  assert.deepEqual(await mit(), []);
  await anwenden({ zonen: null });
  assert.deepEqual(await v(() => [document.querySelectorAll('.zone').length, document.querySelectorAll('.schicht').length,
    getComputedStyle(document.getElementById('grosswelle')).visibility]), [0, 3, 'visible']);
});

test('Layer dots: inaudible layers have none; muting keeps the dot hollow; entering previews once, leaving ends; a dot removed under the pointer ends it', { skip: ohneChromium }, async () => {
  await spuren();
  const punkte = () => v(() => [...document.querySelectorAll('.zone[data-nr="0"] .zone-punkt')].map(p => p.dataset.schicht + (p.classList.contains('hohl') ? 'o' : '')));
  assert.deepEqual(await punkte(), ['1', '2']);
  assert.deepEqual(await v(() => [1, 2, 4].map(n => document.querySelectorAll(`.zone[data-nr="${n}"] .zone-punkt`).length)), [0, 0, 0], 'one layer or none: no dots');
  let mit = await mitschreiben(page);
  await page.click('.zone[data-nr="0"] .zone-punkt[data-schicht="2"]');
  assert.deepEqual(await punkte(), ['1', '2o']);
  await page.mouse.move(5, 5);
  assert.deepEqual((await mit()).filter(p => p.typ === 'schichtMute'), [{ typ: 'schichtMute', spur: 0, nr: 2, an: true }]);

  mit = await mitschreiben(page);
  const p = await mitte('.zone[data-nr="0"] .zone-punkt[data-schicht="1"]');
  await page.mouse.move(p.x, p.y);
  await anwenden({ zonen: ZONEN });
  await laufe(page, 50);
  await page.mouse.move(p.x + 1, p.y);
  await page.mouse.move(5, 5);
  assert.deepEqual(await mit(), [{ typ: 'schichtVorhoer', spur: 0, nr: 1 }, { typ: 'schichtVorhoer', spur: 0, nr: 0 }],
    'a redraw under the pointer is no new entry');

  mit = await mitschreiben(page);
  await page.mouse.move(p.x, p.y);
  await anwenden({ zonen: ZONEN.map((z, i) => (i ? z : { ...z, schichtZahl: 1 })) });
  assert.deepEqual(await mit(), [{ typ: 'schichtVorhoer', spur: 0, nr: 1 }]);
  await page.mouse.move(p.x + 1, p.y + 1);
  await laufe(page, 50);
  assert.deepEqual(await mit(), [{ typ: 'schichtVorhoer', spur: 0, nr: 1 }, { typ: 'schichtVorhoer', spur: 0, nr: 0 }]);
});

test('Range flags and volume: END copies the global range and moves alone, live messages every 25 ms at most, no rebuild while dragging', { skip: ohneChromium }, async () => {
  await spuren();
  const w = await mitte('.zone[data-nr="2"] .zone-welle');
  const y = w.y, xEnde = w.r.left + 0.8 * w.r.width;
  await v(() => { window.__zeile = document.querySelector('.zone[data-nr="2"]'); });
  const mit = await mitschreiben(page);
  await page.mouse.move(xEnde - 3, y);
  await page.mouse.down();
  for (let t = 0; t < 200; t += 10) {
    await page.mouse.move(xEnde - 3 - t * 0.4, y);
    if (t === 100) await anwenden({ zonen: ZONEN });
    await laufe(page, 10, 10);
  }
  const gleich = await v(() => window.__zeile === document.querySelector('.zone[data-nr="2"]'));
  await page.mouse.up();
  const m = await mit();
  const live = m.filter(p => p.typ === 'spurAusschnittLive'), fest = m.filter(p => p.typ === 'spurAusschnitt');
  assert.ok(live.length >= 2 && live.length <= 9, `${live.length} live messages`);
  assert.ok(live.every(p => p.nr === 2 && p.von === 0.1), 'START copied from the global range and left alone');
  assert.equal(fest.length, 1);
  assert.ok(fest[0].von === 0.1 && fest[0].bis < 0.8 && fest[0].bis > 0.5, JSON.stringify(fest[0]));
  assert.equal(gleich, true, 'the row was not rebuilt during the drag');
  assert.equal(await v(() => window.__zeile === document.querySelector('.zone[data-nr="2"]')), false, 'the postponed rebuild runs on release');

  const mit2 = await mitschreiben(page);
  await page.mouse.dblclick(w.x, y);
  assert.deepEqual((await mit2()).filter(p => p.typ === 'spurAusschnitt').at(-1), { typ: 'spurAusschnitt', nr: 2, von: -1, bis: -1 });

  await spuren(ZONEN.map((z, i) => (i === 1 ? { ...z, laut: -23.5 } : z)));
  const k = await mitte('.zone[data-nr="1"] .zone-laut');
  const mit3 = await mitschreiben(page);
  await page.mouse.move(k.x, k.y);
  await page.mouse.wheel(0, 100);
  await page.mouse.wheel(0, 100);
  assert.deepEqual(await mit3(), [{ typ: 'spurLaut', nr: 1, db: -24 }]);

  await spuren();
  await v(() => { window.__zeile = document.querySelector('.zone[data-nr="1"]'); });
  const mit4 = await mitschreiben(page);
  await page.mouse.move(k.x, k.y);
  await page.mouse.down();
  for (let t = 0; t < 200; t += 5) {
    await page.mouse.move(k.x, k.y - t * 0.2);
    if (t === 100) await anwenden({ zonen: ZONEN });
    await laufe(page, 5, 5);
  }
  const gleich2 = await v(() => window.__zeile === document.querySelector('.zone[data-nr="1"]'));
  await page.mouse.up();
  const laut = (await mit4()).filter(p => p.typ === 'spurLaut');
  const lebend = laut.filter(p => p.live);
  assert.ok(lebend.length >= 2 && lebend.length <= 9, `${lebend.length} live values in 200 ms`);
  assert.deepEqual(laut.at(-1), { typ: 'spurLaut', nr: 1, db: 4 }, 'one final value without live');
  assert.equal(laut.filter(p => !p.live).length, 1);
  assert.equal(gleich2, true, 'no rebuild while the knob is dragged');
});
