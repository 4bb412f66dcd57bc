// The developer's recipe tab, driven by recipe events of the fake editor.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite } from './hilfe/browser.mjs';
import { FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite();
const v = (fn, arg) => g.page.evaluate(fn, arg);
const rezept = r => v(r => window.__vorna.SLOT.rezept(r), r);
const glied = (extra = {}) => Object.assign({ aufgabeName: 'Grund', aufgabe: 1, pegelDb: -3.5, kornMs: 0.25, rueckwaerts: false, gateSchritte: [true, false, 1] }, extra);
const REZEPT = {
  da: true, spur: 0, ebene: 12, markiert: false,
  spuren: [{ spur: 0, nr: 12, markiert: true, glieder: 4 }, { spur: 1, nr: 3, markiert: false, glieder: 1 }],
  listen: { aufgabe: ['Grund', 'Glanz', 'Luft'], gateSchritte: ['Eins', 'Zwei', 'Drei'] },
  glieder: [glied(), glied({ aufgabeName: 'Glanz' })],
};

test('Recipe: hidden until a recipe arrives; tracks, info, link buttons by the number of links, values as text', { skip: ohneChromium }, async () => {
  assert.equal(await v(() => document.getElementById('rez-knopf').hidden), true, 'hidden without a recipe');
  await rezept(REZEPT);
  const mit = await mitschreiben(g.page);
  await g.page.click('#rez-knopf');
  assert.deepEqual(await mit(), [{ typ: 'rezeptHolen', spur: 0 }], 'every opening asks for a fresh chain');
  assert.deepEqual(await v(() => [...document.querySelectorAll('#rez-spur option')].map(o => o.textContent)), ['1:  LV 12 *  (4)', '2:  LV 3  (1)']);
  assert.equal(await v(() => document.getElementById('rez-info').textContent), 'Taste 1 • Level 12 • 2 Glieder');
  const tasten = () => v(() => [...document.querySelectorAll('.rez-glied')].map(d => [...d.querySelectorAll('.rez-tat')].map(b => b.disabled ? '-' : b.textContent).join('')));
  for (const [n, soll] of [[1, ['--+-']], [2, ['-▼+✕', '▲-+✕']], [6, ['-▼-✕', '▲▼-✕', '▲▼-✕', '▲▼-✕', '▲▼-✕', '▲--✕']]]) {
    await rezept({ glieder: Array.from({ length: n }, () => glied()) });
    assert.deepEqual(await tasten(), soll, n + ' links');
  }
  await rezept({ glieder: [glied({ aufgabeName: FEINDLICHE_NAMEN[0], quelle: FEINDLICHE_NAMEN[1], aufgabe: 7 })] });
  assert.equal(await pruefeNurText(g.page, '.rez-aufgabe', FEINDLICHE_NAMEN[0]), null);
  assert.equal(await pruefeNurText(g.page, '.rez-feld[data-feld="quelle"] .rez-text', FEINDLICHE_NAMEN[1]), null);
  assert.deepEqual(await v(() => [...document.querySelectorAll('.rez-feld[data-feld="aufgabe"] option')].map(o => o.textContent)), ['Grund', 'Glanz', 'Luft', '? 7'],
    'a value outside its list; the list kept from the earlier event');
  assert.deepEqual(await v(() => { const t = window.__vorna.rezWertText; return [t(true), t(false), t(null), t([true, false, 2]), t(3), t(0.25), t(1.5), t(2.0004)]; }),
    ['ja', '-', '-', '102', '3', '0.25', '1.5', '2']);
  assert.deepEqual(await v(() => ['rueckwaerts', 'pegelDb'].map(k => document.querySelector(`.rez-feld[data-feld="${k}"]`).classList.contains('matt'))), [true, false]);
});

test('Recipe: a drag with Ctrl moves by ten steps and sends once on release; a typed non-number restores; switches and places send their opposite', { skip: ohneChromium }, async () => {
  await rezept(Object.assign({}, REZEPT, { glieder: [glied()] }));
  await v(() => { if (window.__vorna.REZ.offen === false) window.__vorna.rezeptUmschalten(true); });
  const feld = '.rez-feld[data-feld="kornMs"] input';
  const b = await g.page.locator(feld).boundingBox();
  let mit = await mitschreiben(g.page);
  await g.page.mouse.move(b.x + 10, b.y + b.height / 2);
  await g.page.keyboard.down('Control');
  await g.page.mouse.down();
  for (let d = 2; d <= 10; d += 2) await g.page.mouse.move(b.x + 10, b.y + b.height / 2 - d);
  const gezeigt = await v(f => document.querySelector(f).value, feld);
  assert.deepEqual([gezeigt, await mit()], ['1.25', []], 'nothing sent while dragging');
  await g.page.mouse.up();
  await g.page.keyboard.up('Control');
  assert.deepEqual(await mit(), [{ typ: 'rezeptSetzen', spur: 0, glied: 0, feld: 'kornMs', wert: 1.25 }]);

  await rezept({ glieder: [glied()] });
  mit = await mitschreiben(g.page);
  await g.page.click('.rez-feld[data-feld="pegelDb"] input');
  assert.equal(await v(() => document.activeElement.closest('.rez-feld').dataset.feld), 'pegelDb', 'a press without movement focuses for typing');
  await v(() => { const e = document.querySelector('.rez-feld[data-feld="pegelDb"] input'); e.value = ''; e.dispatchEvent(new Event('change')); });
  assert.equal(await v(() => document.querySelector('.rez-feld[data-feld="pegelDb"] input').value), '-3.5');
  await g.page.fill('.rez-feld[data-feld="pegelDb"] input', '-6');
  await g.page.keyboard.press('Tab');
  await g.page.click('.rez-feld[data-feld="rueckwaerts"] button');
  await g.page.click('.rez-feld[data-feld="gateSchritte"] button >> nth=1');
  await g.page.click('.rez-glied .rez-tat[data-tat="dazu"]');
  assert.deepEqual((await mit()).filter(p => p.typ !== 'fokusZurueck'), [
    { typ: 'rezeptSetzen', spur: 0, glied: 0, feld: 'pegelDb', wert: -6 },
    { typ: 'rezeptSetzen', spur: 0, glied: 0, feld: 'rueckwaerts', wert: true },
    { typ: 'rezeptSetzen', spur: 0, glied: 0, feld: 'gateSchritte', wert: true, platz: 1 },
    { typ: 'rezeptGlied', spur: 0, glied: 0, tat: 'dazu' },
  ]);
  assert.deepEqual(await v(() => [...document.querySelectorAll('.rez-feld[data-feld="gateSchritte"] button')].map(b => b.textContent)), ['Ein', 'Zwe', 'Dre']);
});
