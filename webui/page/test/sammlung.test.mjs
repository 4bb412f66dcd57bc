// The collection tab: counters, cells and their names, merging, the info line, cached pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite } from './hilfe/browser.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite();
const v = (fn, arg) => g.page.evaluate(fn, arg);
const anwenden = z => v(z => window.vorna.zustand(z), z);
const oeffnen = () => v(() => { window.__vorna.pmAuf(false); window.__vorna.pmAuf(true); window.__vorna.pmReiter('koll'); });
const zellen = () => v(() => [...document.querySelectorAll('#koll-gitter .koll-zelle')].map(z => ({
  name: z.getAttribute('aria-label'), kapsel: !!z.querySelector('.speicher-symbol'), funkel: z.textContent })));
const zahlen = () => v(() => [...document.querySelectorAll('#koll-zahlen .koll-zahl')].map(e => e.textContent));
const zelle = (fam, art, stufe, selten) => (fam * 6 + art) * 7 + (selten ? 6 : stufe - 1);
const fertig = () => g.page.waitForFunction(() => window.__vorna.KOLL.rest === 0, null, { timeout: 20000 });

test('Collection: empty, seen and caught cells, rare cells counted once per kind, merged dates', { skip: ohneChromium }, async () => {
  await anwenden({ collection: [] });
  await oeffnen();
  assert.deepEqual(await zahlen(), ['SEEN 0/216', 'CAUGHT 0/216', '✦ RARE 0/36']);
  const leer = await zellen();
  assert.equal(leer.length, 252);
  const namen = ['CLASSIC', 'SNAIL', 'MUSHROOM', 'CACTUS', 'CRAB', 'GHOST'], stufen = ['BABY', 'KID', 'TEEN', 'UNC', 'GROWN', 'GRAMPS'];
  for (const [fam, art, stufe, selten] of [[0, 0, 1, false], [2, 3, 6, false], [5, 5, 4, false], [1, 4, 0, true], [5, 5, 0, true]]) {
    const z = leer[zelle(fam, art, stufe, selten)];
    assert.equal(z.name, namen[art] + (selten ? ' rare unknown' : ' ' + stufen[stufe - 1] + ' unknown'));
    if (selten) assert.equal(z.funkel, '✦', 'an unknown rare cell shows only the sparkle');
  }

  const e = (modus, art, stufe, selten, gesehen, gefangen) => ({ modus, art, stufe, selten, gesehen, gefangen });
  await anwenden({ collection: [
    e(1, 1, 3, false, '2026-01-02', null),
    e(1, 1, 5, false, '2026-01-03', '2026-01-04'),
    e(2, 4, 2, true, '2026-02-01', null),
    e(2, 4, 5, true, '2026-02-02', '2026-02-03'),
    e(3, 0, 1, false, '', null),
    e(3, 0, 1, false, '2026-03-01', null),
    e(3, 0, 1, false, '2026-03-09', '2026-03-02'),
    e(4, 2, 0, false, '2026-04-01', null),
  ] });
  const z = await zellen();
  assert.deepEqual(await zahlen(), ['SEEN 3/216', 'CAUGHT 2/216', '✦ RARE 1/36'], 'an open collection is redrawn; two rare of one kind count once');
  for (const [fam, art, stufe, selten, name, kapsel] of [
    [1, 1, 3, false, 'SNAIL TEEN seen', false],
    [1, 1, 5, false, 'SNAIL GROWN caught', true],
    [1, 1, 4, false, 'SNAIL UNC unknown', false],
    [2, 4, 0, true, 'CRAB rare caught', true],
    [3, 0, 1, false, 'CLASSIC BABY caught', true],
  ]) assert.deepEqual([z[zelle(fam, art, stufe, selten)].name, z[zelle(fam, art, stufe, selten)].kapsel], [name, kapsel], name);
  assert.deepEqual(await v(() => window.__vorna.kollStatus(3, 0, 1, false)), { gefangen: true, stufe: 1, gesehen: '2026-03-01', gefangenAm: '2026-03-02' },
    'merging keeps the first non-empty date of each kind');

  // the info line, and the cell marked at its place in the grid
  for (const [fam, art, stufe, selten, info] of [
    [1, 1, 3, false, 'MOVEMENT · SNAIL · TEEN — SEEN 2026-01-02'],
    [1, 1, 5, false, 'MOVEMENT · SNAIL · GROWN — SEEN 2026-01-03 · CAUGHT 2026-01-04'],
    [2, 4, 0, true, 'RANDOM · CRAB · GROWN · RARE — SEEN 2026-02-02 · CAUGHT 2026-02-03'],
    [0, 1, 2, false, '??? · KID — NOT FOUND YET'],
    [0, 1, 0, true, '??? · ✦ RARE — NOT FOUND YET'],
  ]) {
    await g.page.click(`#koll-gitter .koll-zelle >> nth=${zelle(fam, art, stufe, selten)}`);
    const r = await v(() => ({
      info: document.getElementById('koll-info').textContent,
      gewaehlt: [...document.querySelectorAll('#koll-gitter .koll-zelle')].findIndex(z => z.classList.contains('gewaehlt')),
      gezeigt: !!window.__vorna.SLOT.sammlungWesen(),
    }));
    assert.deepEqual(r, { info, gewaehlt: zelle(fam, art, stufe, selten), gezeigt: true }, info);
  }
  await v(() => window.__vorna.pmReiter('presets'));
  assert.equal(await v(() => window.__vorna.SLOT.sammlungWesen()), null, 'PRESETS returns the main screen to the current Kobbel');
  await v(() => { window.__vorna.KOLL.wahl = null; });
  await oeffnen();
  assert.equal(await v(() => document.getElementById('koll-info').textContent), 'PICK A KOBBEL TO SEE IT.');
  await v(() => window.__vorna.pmAuf(false));
});

test('Collection: a second opening builds no new pictures; the representative seeds are those of the canonical seed rule', { skip: ohneChromium }, async () => {
  await anwenden({ collection: [{ modus: 0, art: 1, stufe: 2, selten: false, gesehen: 'x', gefangen: null }] });
  await oeffnen();
  await fertig();
  const vorher = await v(() => window.__vorna.KAPSEL.miniGemalt);
  await v(() => window.__vorna.pmAuf(false));
  await oeffnen();
  await oeffnen();
  await fertig();
  const r = await v(() => {
    const w = window.__vorna, s = w.kollSaaten();
    const bilder = [...document.querySelectorAll('#koll-gitter canvas')];
    const leer = bilder.filter(c => { const d = c.getContext('2d').getImageData(0, 0, 24, 24).data; for (let i = 3; i < d.length; i += 4) if (d[i]) return false; return true; });
    return {
      neu: w.KAPSEL.miniGemalt, bilder: bilder.length, leer: leer.length,
      regulaer: s.regulaer.map((saat, art) => [w.kanonSaat(saat) === saat, w.kobbelWahl(saat).art === art, w.kobbelWahl(saat).selten]),
      selten: s.selten.map((saat, art) => [w.kanonSaat(saat) === saat, w.kobbelWahl(saat).art === art, w.kobbelWahl(saat).selten]),
    };
  });
  assert.equal(r.neu, vorher, 'pictures come from the cache');
  assert.equal(r.bilder, 216, 'every regular cell has its picture, the unknown rare cells none');
  assert.equal(r.leer, 0, 'the slices of the cancelled run left no cell empty');
  assert.deepEqual(r.regulaer, Array(6).fill([true, true, false]));
  assert.deepEqual(r.selten, Array(6).fill([true, true, true]));
  await v(() => window.__vorna.pmAuf(false));
});
