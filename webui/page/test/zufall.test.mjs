// Randomizer, locks and level favourites, on a page whose clock only the test moves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { volleZustand } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let page;
gemeinsameUhrSeite(g => { ({ page } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const anwenden = z => v(z => window.vorna.zustand(z), z);
const offen = { level: false, mode: false, fx: false, mix: false, shots: false };
const sprechen = () => v(() => { window.__gesagt = []; window.__vorna.SLOT.sprich = t => window.__gesagt.push(t); });
const gesagt = () => v(() => window.__gesagt);
const ruhig = async () => {
  await anwenden(volleZustand({ schloesser: offen, kannWuerfelZurueck: false }));
  await laufe(page, 9000, 500);
};

test('Locks: the three shown groups closed lock the die whatever mix and mode say; clicks and states press every button of a group', { skip: ohneChromium }, async () => {
  await ruhig();
  await sprechen();
  const wuerfel = () => v(() => { const w = document.getElementById('ic-wuerfel'); return [w.classList.contains('alles-zu'), getComputedStyle(w).opacity]; });
  for (const [schloesser, zu] of [
    [{ fx: true, level: true, shots: true, mix: false, mode: false }, true],
    [{ fx: true, level: true, shots: true, mix: true, mode: true }, true],
    [{ fx: true, level: true, shots: false, mix: true, mode: true }, false],
    [{ fx: false, level: true, shots: true, mix: false, mode: false }, false],
  ]) {
    const mit = await mitschreiben(page);
    await anwenden({ schloesser });
    assert.deepEqual(await mit(), [], 'a lock state sends nothing');
    assert.deepEqual(await wuerfel(), zu ? [true, '0.35'] : [false, '1'], JSON.stringify(schloesser));
    await page.mouse.move(0, 0);
    await v(() => { window.__gesagt = []; });
    await page.click('#ic-wuerfel');
    const gesendet = (await mit()).filter(p => p.typ === 'wuerfel');
    assert.equal(gesendet.length, zu ? 0 : 1, JSON.stringify(schloesser));
    assert.deepEqual(await gesagt(), zu ? ['Everything is locked!', 'Everything is locked!'] : [], 'pointing at the grey die and pressing it');
    await laufe(page, 9000, 500);
  }
  await anwenden({ schloesser: offen });
  // a second button of the level group stands in for another place that shows it
  await v(() => { const b = document.querySelector('.schloss[data-gruppe="level"]').cloneNode(true); b.id = 'zweites'; document.body.append(b); });
  const mit = await mitschreiben(page);
  await page.click('#lv-schloss');
  assert.deepEqual(await mit(), [{ typ: 'schloss', gruppe: 'level', an: true }]);
  assert.deepEqual(await v(() => [...document.querySelectorAll('.schloss[data-gruppe="level"]')].map(b => b.getAttribute('aria-pressed'))), ['true', 'true']);
  await anwenden({ schloesser: { level: false } });
  assert.deepEqual(await v(() => [...document.querySelectorAll('.schloss[data-gruppe="level"]')].map(b => b.getAttribute('aria-pressed'))), ['false', 'false']);
  await v(() => document.getElementById('zweites').remove());
});

test('Die: locks and seed sent; level 0 on the way never shows; a roll without result ends at 8 s', { skip: ohneChromium }, async () => {
  await ruhig();
  await anwenden({ level: 6, schloesser: { fx: true, mix: true } });
  let mit = await mitschreiben(page);
  await page.click('#ic-wuerfel');
  await laufe(page, 40, 20);
  const gesendet = await mit();
  assert.deepEqual(gesendet.find(p => p.typ === 'wuerfel'), { typ: 'wuerfel', schloesser: { level: false, mode: false, fx: true, mix: true, shots: false } });
  assert.equal(gesendet.filter(p => p.typ === 'kobbelSaat').length, 1, 'one new Kobbel seed with the level lock open');
  const labels = [];
  for (const z of [{ level: 0 }, { level: 0, rechnet: true }, { level: 11, rechnet: false, arbeit: { von: 0, offen: 0 } }]) {
    await anwenden(z);
    labels.push(await v(() => document.getElementById('lv-text').textContent));
  }
  assert.deepEqual(labels, ['LEVEL 6 - BABY', 'LEVEL 6 - BABY', 'LEVEL 11 - KID']);
  assert.equal(await v(() => window.__vorna.S.wuerfel), null, 'the arriving level ends the roll');
  await laufe(page, 3000, 250);

  await anwenden({ schloesser: { level: true } });
  mit = await mitschreiben(page);
  await page.click('#ic-wuerfel');
  await laufe(page, 40, 20);
  assert.equal((await mit()).filter(p => p.typ === 'kobbelSaat').length, 0, 'no new seed with the level locked');
  await anwenden({ schloesser: { level: false } });
  await page.click('#ic-wuerfel');
  await laufe(page, 7800, 200);
  assert.notEqual(await v(() => window.__vorna.S.wuerfel), null, 'still waiting at 7.8 s');
  await laufe(page, 400, 50);
  assert.equal(await v(() => window.__vorna.S.wuerfel), null, 'over at 8 s');
});

test('Undo: ten rolls and ten undos restore the snapshots in reverse; the 31st roll drops the oldest; kannWuerfelZurueck false empties it', { skip: ohneChromium }, async () => {
  await ruhig();
  const stand = () => v(() => { const l = window.vorna.lesen(); return JSON.stringify([l.level, l.modus, l.seed, l.kobbelSaat, l.fx.rev, l.mix.a, l.blend]); });
  const staende = [];
  for (let i = 0; i < 10; i++) {
    await anwenden({ level: 3 + i, modus: i % 6, seed: 100 + i, kobbelSaat: 500 + i, fx: { rev: 10 + i }, mix: { a: 20 + i }, blend: [i, 0, 0, 0, 0] });
    staende.push(await stand());
    await page.click('#ic-wuerfel');
    await laufe(page, 60, 20);
  }
  await anwenden({ level: 40, modus: 5, seed: 999 });
  const zurueck = [];
  const mit = await mitschreiben(page);
  for (let i = 0; i < 10; i++) {
    await page.click('#ic-wuerfelZurueck');
    zurueck.push(await stand());
  }
  assert.deepEqual(zurueck, staende.slice().reverse());
  assert.equal((await mit()).filter(p => p.typ === 'wuerfelZurueck').length, 10);
  assert.equal(await v(() => document.getElementById('ic-wuerfelZurueck').hidden), true, 'hidden once the history is empty');

  for (let i = 0; i < 31; i++) { await anwenden({ level: 1 + i }); await page.click('#ic-wuerfel'); }
  assert.deepEqual(await v(() => [window.__vorna.VERLAUF.length, window.__vorna.VERLAUF[0].state.level]), [30, 2]);
  await anwenden({ kannWuerfelZurueck: false });
  assert.deepEqual(await v(() => [window.__vorna.VERLAUF.length, document.getElementById('ic-wuerfelZurueck').hidden]), [0, true]);
  await laufe(page, 9000, 500);
});

test('Favourites: star on and off, the full list, the head, pins up to the maximum, rows jump, cut and cleared lists', { skip: ohneChromium }, async () => {
  await ruhig();
  await sprechen();
  await anwenden({ level: 7, modus: 3, seed: 4711, favoriten: [] });
  let mit = await mitschreiben(page);
  await page.click('#lv-stern');
  await page.click('#lv-stern');
  assert.deepEqual(await mit(), [{ typ: 'favorit', an: true, level: 7, modus: 3, seed: 4711 }, { typ: 'favorit', an: false, level: 7, modus: 3, seed: 4711 }]);

  const viele = n => Array.from({ length: n }, (_, i) => ({ modus: i % 6, level: i + 1, seed: 1000 + i, pin: false, rechnet: false }));
  await anwenden({ favoriten: viele(50) });
  mit = await mitschreiben(page);
  await page.click('#lv-stern');
  assert.deepEqual([await mit(), await gesagt()], [[], ['50 FAVORITES AT MOST -\nREMOVE ONE FIRST.']]);

  await anwenden({ favoritenMax: 3, favoriten: viele(5) });
  assert.equal(await v(() => window.__vorna.FAV.liste.length), 3, 'a longer list is cut');
  await anwenden({ favoritenMax: 50, pinMax: 5, favoriten: [
    { modus: 1, level: 4, seed: 11, pin: true, rechnet: false }, { modus: 2, level: 9, seed: 12, pin: false, rechnet: true }, { modus: 0, level: 2, pin: false } ] });
  await page.click('#lv-text');
  const liste = () => v(() => ({
    kopf: document.getElementById('fav-kopf').textContent,
    reihen: [...document.querySelectorAll('.fav-zeile')].map(z => [z.querySelector('.fav-text').textContent, getComputedStyle(z).opacity]),
  }));
  assert.deepEqual(await liste(), { kopf: 'FAVORITES 3/50 · PINNED 1/5', reihen: [['LV 4', '1'], ['LV 9…', '0.6'], ['LV 2', '1']] });
  assert.equal(await v(() => window.__vorna.FAV.liste[2].seed), 4711, 'a missing seed takes the current one');

  await anwenden({ pinMax: 1 });
  await v(() => { window.__gesagt = []; });
  mit = await mitschreiben(page);
  await page.click('.fav-zeile:nth-child(2) .fav-pin');
  assert.deepEqual([await mit(), await gesagt()], [[], ['FIVE PINNED AT MOST -\nUNPIN ONE FIRST.']]);
  await page.click('.fav-zeile:nth-child(1) .fav-pin');
  await page.click('.fav-zeile:nth-child(2) .fav-pin');
  assert.deepEqual(await mit(), [{ typ: 'favoritPin', level: 4, variante: 0, seed: 11, an: false }, { typ: 'favoritPin', level: 9, variante: 0, seed: 12, an: true }]);
  mit = await mitschreiben(page);
  await page.click('.fav-zeile:nth-child(3) .fav-level');
  assert.deepEqual(await mit(), [{ typ: 'levelSpringen', level: 2, modus: 0, seed: 4711 }]);
  assert.equal(await v(() => document.getElementById('favliste').hidden), true, 'a row closes the list');

  await anwenden({ favoriten: [] });
  await page.click('#lv-text');
  assert.deepEqual(await liste(), { kopf: 'FAVORITES 0/50 · PINNED 0/1', reihen: [] });
  assert.equal(await v(() => document.querySelector('.fav-leer').textContent), 'Tap ☆ to save favorite levels. Pin up to 5 for Multilevel.');
  await page.mouse.click(5, 5);
  assert.equal(await v(() => document.getElementById('favliste').hidden), true, 'a click outside closes it');
});
