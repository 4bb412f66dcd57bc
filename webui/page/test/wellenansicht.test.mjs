// The GENERATED side of the ONE-SHOTS view: the big wave and its flags, GAIN, OCT, tempo,
// PRINT and export, and the layer row.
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

async function generiert(z = {}) {
  await anwenden(volleZustand(Object.assign({ level: 6, zonen: null, tasten: { n: 0, anschlag: 0, klingt: true } }, z)));
  await v(() => {
    window.__vorna.zeigeAnsicht('welle');
    if (window.__vorna.LIB.quelle !== 'gen') document.getElementById('q-gen').click();
  });
  await laufe(page, 100);
}
const mitte = sel => v(s => { const r = document.querySelector(s).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; }, sel);

// Opaque pixels per column inside the wave band, below the flags' pennants.
const saeulen = () => v(() => {
  const cv = document.getElementById('grosswelle'), g = window.__vorna.WV.gezeichnet;
  const d = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
  return Array.from({ length: cv.width }, (_, x) => {
    if (x === g.sx || x === g.ex) return 1;   // the flags' lines
    let n = 0;
    for (let y = Math.ceil(g.b0 + 0.1 * (g.b1 - g.b0)); y < g.b1; y++) if (d[(y * cv.width + x) * 4 + 3] > 200) n++;
    return n;
  });
});

test('Wave: silence below -80 dBFS stays flat, above it fills the band; nothing loaded is flat; the placeholder follows slots, seed, level and mode', { skip: ohneChromium }, async () => {
  await generiert();
  for (const [name, laut, hoch] of [['0.00005', 0.00005, false], ['0.0002', 0.0002, true]]) {
    await v(laut => window.vorna.welle(Array.from({ length: 4000 }, (_, i) => (i === 2000 ? laut : 0))), laut);
    await laufe(page, 60);
    const s = await saeulen(), band = await v(() => 0.9 * (window.__vorna.WV.gezeichnet.b1 - window.__vorna.WV.gezeichnet.b0));
    if (!hoch) assert.ok(s.every(n => n === 1), `${name}: every bar one pixel ${JSON.stringify(s.map((n, i) => [i, n]).filter(x => x[1] !== 1))}`);
    else assert.ok(Math.max(...s) >= band - 2 && s.filter(n => n > 1).length <= 2, `${name}: one full column`);
  }
  await v(() => window.vorna.welle([]));
  await anwenden({ tasten: { n: 0, anschlag: 0, klingt: false } });
  await laufe(page, 60);
  assert.ok((await saeulen()).every(n => n === 1), 'nothing loaded: flat');

  await anwenden({ tasten: { n: 0, anschlag: 0, klingt: true }, slots: [{ name: 'KICK' }, null, { name: 'PAD' }, null, null] });
  const bild = () => v(() => Array.from(window.__vorna.welleDaten(160)).map(x => Math.round(x * 1000)));
  const a = await bild();
  assert.deepEqual(await bild(), a, 'the same picture again');
  assert.equal(Math.max(...a), 1000, 'normalised');
  for (const [z, name] of [[{ seed: 4712 }, 'seed'], [{ level: 9 }, 'level'], [{ modus: 3 }, 'mode'], [{ slots: [{ name: 'KICK' }, null, null, null, null] }, 'slots']]) {
    await anwenden(Object.assign({ seed: 4711, level: 6, modus: 1, slots: [{ name: 'KICK' }, null, { name: 'PAD' }, null, null] }, z));
    assert.notDeepEqual(await bild(), a, name);
  }
  await anwenden({ seed: 4711, level: 6, modus: 1, slots: [{ name: 'KICK' }, null, { name: 'PAD' }, null, null] });
  assert.deepEqual(await bild(), a, 'back to the same inputs');
});

test('Flags: START stops 0.03 before END, END stays inside, a tie grabs END; a state during the drag waits 920 ms; states are clamped', { skip: ohneChromium }, async () => {
  await generiert({ welleStart: 0.2, welleEnde: 0.6 });
  const r = await v(() => document.getElementById('grosswelle').getBoundingClientRect().toJSON());
  const bei = f => r.left + r.width * f;
  const y = r.top + r.height / 2;
  const mit = await mitschreiben(page);
  await page.mouse.move(bei(0.15), y);
  await page.mouse.down();
  await page.mouse.move(bei(0.9), y, { steps: 4 });
  await anwenden({ welleStart: 0.1 });
  assert.equal(await v(() => window.__vorna.WV.start), 0.57, 'held during the drag');
  await page.mouse.up();
  const gesendet = (await mit()).filter(p => p.typ === 'param');
  assert.deepEqual(gesendet.at(-1), { typ: 'param', id: 'welle.start', wert: 0.57 });
  assert.ok(gesendet.every(p => p.id === 'welle.start' && Number(p.wert.toFixed(4)) === p.wert));
  await laufe(page, 900);
  assert.equal(await v(() => window.__vorna.WV.start), 0.57);
  await laufe(page, 40);
  assert.equal(await v(() => window.__vorna.WV.start), 0.1, 'applied 920 ms after the release');

  await anwenden({ welleStart: 0.4, welleEnde: 0.6 });
  const mit2 = await mitschreiben(page);
  await page.mouse.click(bei(0.5), y);
  assert.deepEqual(await mit2(), [], 'a press alone moves no flag');
  await page.mouse.move(bei(0.5), y);
  await page.mouse.down();
  await page.mouse.move(bei(0.52), y);
  await page.mouse.up();
  await laufe(page, 1000);
  assert.deepEqual((await mit2()).filter(p => p.typ === 'param').map(p => p.id), ['welle.ende'], 'a tie grabs END');

  for (const [z, soll] of [[{ welleStart: 1.2, welleEnde: 0.5 }, [0.97, 1]], [{ welleStart: -1, welleEnde: 0.01 }, [0, 0.03]], [{ welleStart: 0.3, welleEnde: 1 }, [0.3, 1]]]) {
    await anwenden(z);
    await laufe(page, 40);
    const g = await v(() => [window.__vorna.WV.start, window.__vorna.WV.ende, window.__vorna.WV.gezeichnet.ex, window.__vorna.WV.gezeichnet.W]);
    assert.deepEqual(g.slice(0, 2), soll, JSON.stringify(z));
    assert.ok(g[2] <= g[3] - 1, 'the END line inside the canvas');
  }
});

test('GAIN and OCT: equal widths, disabled and silent at the limits, held arrows repeat, a short press counts once', { skip: ohneChromium }, async () => {
  await generiert();
  const breiten = [];
  for (const g of [-24, 0, 24]) {
    await anwenden({ gain: g });
    breiten.push(await v(() => [document.getElementById('gain-wert').textContent, document.getElementById('gain-wert').getBoundingClientRect().width]));
  }
  assert.deepEqual(breiten.map(b => b[0]), ['-24 DB', '\u20070 DB', '+24 DB']);
  assert.ok(Math.max(...breiten.map(b => b[1])) - Math.min(...breiten.map(b => b[1])) <= 0.5, JSON.stringify(breiten));

  const halte = async (sel, ms) => {
    const p = await mitte(sel);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await laufe(page, ms, 10);
    await page.mouse.up();
    await laufe(page, 100);
  };
  await anwenden({ gain: -24 });
  let mit = await mitschreiben(page);
  await halte('#gain-ab', 50);
  assert.deepEqual([await mit(), await v(() => document.getElementById('gain-ab').disabled)], [[], true]);
  for (const [von, ms, soll] of [[0, 1000, [1, 2, 3, 4, 5, 6, 7, 8]], [0, 60, [1]], [20, 1000, [21, 22, 23, 24]]]) {
    await anwenden({ gain: von });
    mit = await mitschreiben(page);
    await halte('#gain-auf', ms);
    assert.deepEqual((await mit()).map(p => p.db), soll, `${ms} ms from ${von}`);
  }

  await anwenden({ oct: 0 });
  mit = await mitschreiben(page);
  const okt = () => v(() => [document.getElementById('okt-wert').textContent, document.getElementById('okt').classList.contains('an')]);
  await halte('#okt-auf', 40);
  assert.deepEqual(await okt(), ['+1', true]);
  await halte('#okt-ab', 40);
  assert.deepEqual(await okt(), ['0', false]);
  await halte('#okt-ab', 40);
  assert.deepEqual(await okt(), ['-1', true]);
  await halte('#okt-ab', 1500);
  assert.deepEqual(await okt(), ['-3', true]);
  assert.deepEqual((await mit()).map(p => [p.id, p.wert]), [['oct', 1], ['oct', 0], ['oct', -1], ['oct', -2], ['oct', -3]]);
});

test('Tempo: the host\'s tempo disables the arrows and shows grey; a stretched level reads render→current; held arrows speed up; stops at 240', { skip: ohneChromium }, async () => {
  await generiert();
  const box = () => v(() => [document.getElementById('tempo-wert').textContent, document.getElementById('tempo').classList.contains('wirt'),
    document.getElementById('tempo-ab').disabled, document.getElementById('tempo-auf').disabled]);
  await anwenden({ sync: true, tempoVomWirt: true, tempoJetzt: 97.5, tempo: 120, syncGedehnt: false });
  assert.deepEqual(await box(), ['97.5 BPM', true, true, true]);
  await anwenden({ tempoJetzt: 140, tempoEbene: 100, syncGedehnt: true });
  assert.deepEqual(await box(), ['100→140 BPM', true, true, true]);
  await anwenden({ sync: false });
  assert.equal((await box())[0], '140 BPM', 'without sync no stretch is shown');

  await anwenden({ sync: true, tempoVomWirt: false, tempo: 120, tempoJetzt: 120, syncGedehnt: false });
  const mit = await mitschreiben(page);
  const p = await mitte('#tempo-auf');
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await laufe(page, 1700, 10);
  await page.mouse.up();
  assert.deepEqual((await mit()).map(x => x.wert), [121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 138]);
  await anwenden({ tempo: 240 });
  assert.deepEqual((await box()).slice(2), [false, true], 'disabled at 240');
});

test('PRINT, undo print and export: print shows the undo, which hides at zero; kannUndoPrint false disables it; a drag of 7 px exports by dragging', { skip: ohneChromium }, async () => {
  await generiert({ prints: 0, kannUndoPrint: true });
  const zurueck = () => v(() => [document.getElementById('t-zurueck').hidden, document.getElementById('t-zurueck').disabled]);
  assert.deepEqual(await zurueck(), [true, false]);
  let mit = await mitschreiben(page);
  await page.click('#t-print');
  assert.deepEqual(await zurueck(), [false, false]);
  await page.click('#t-zurueck');
  assert.deepEqual([await zurueck(), await mit()], [[true, false], [{ typ: 'print' }, { typ: 'zurueck' }]]);
  await anwenden({ prints: 2, kannUndoPrint: false });
  assert.deepEqual(await zurueck(), [false, true]);
  await anwenden({ prints: 0 });
  assert.deepEqual(await zurueck(), [true, true]);

  const p = await mitte('#t-export');
  for (const [dx, soll] of [[0, [{ typ: 'export' }]], [7, [{ typ: 'exportZiehen' }]], [5, [{ typ: 'export' }]]]) {
    mit = await mitschreiben(page);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    if (dx) await page.mouse.move(p.x + dx, p.y, { steps: 3 });
    await page.mouse.up();
    assert.deepEqual(await mit(), soll, `${dx} px`);
    await laufe(page, 500);
  }
});

test('Layer row: refusals wiggle and send nothing, solo makes a muted layer audible, three keeps at most; export by click or drag; names and labels', { skip: ohneChromium }, async () => {
  const drei = [{ name: 'A', mute: false }, { name: 'B', mute: true }, { name: 'C', mute: true }];
  await generiert({ schichten: drei });
  const reihe = () => v(() => [...document.querySelectorAll('.schicht')].map(el => [el.classList.contains('still') ? 'still' : 'hoerbar', el.classList.contains('wackel')]));
  let mit = await mitschreiben(page);
  await page.click('.schicht[data-nr="1"] .schicht-mute');
  assert.deepEqual([await reihe(), await mit()], [[['hoerbar', true], ['still', false], ['still', false]], []], 'muting the only audible layer');
  await page.click('.schicht[data-nr="2"] .schicht-solo');
  assert.deepEqual([await reihe(), await mit()], [[['still', false], ['hoerbar', false], ['still', false]], [{ typ: 'schichtSolo', nr: 2, an: true }]]);

  await generiert({ schichten: [1, 2, 3, 4].map(n => ({ name: 'L' + n, pin: n < 4 })) });
  mit = await mitschreiben(page);
  await page.click('.schicht[data-nr="4"] .schicht-pin');
  assert.deepEqual([await v(() => document.querySelector('.schicht[data-nr="4"]').classList.contains('wackel')), await mit()], [true, []], 'a fourth keep');
  await page.click('.schicht[data-nr="1"] .schicht-pin');
  assert.deepEqual(await mit(), [{ typ: 'schichtPin', nr: 1, an: false }]);

  mit = await mitschreiben(page);
  const p = await mitte('.schicht[data-nr="2"] .schicht-export');
  await page.mouse.click(p.x, p.y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(p.x, p.y + 7, { steps: 3 });
  await page.mouse.up();
  await page.mouse.click(p.x, p.y + 7);
  const w = await mitte('.schicht[data-nr="3"] .schicht-welle');
  await page.mouse.move(w.x, w.y);
  await page.mouse.down();
  await page.mouse.move(w.x + 8, w.y, { steps: 3 });
  await page.mouse.up();
  assert.deepEqual(await mit(), [{ typ: 'schichtExport', nr: 2, ziehen: false }, { typ: 'schichtExport', nr: 2, ziehen: true },
    { typ: 'schichtExport', nr: 3, ziehen: true }]);

  assert.deepEqual(await v(() => [...document.querySelectorAll('.schicht[data-nr="2"] button')].map(b => b.getAttribute('aria-label'))),
    ['Mute layer 2', 'Solo layer 2', 'Keep layer 2', 'Export layer 2']);
  await anwenden({ schichten: FEINDLICHE_NAMEN.map(name => ({ name })) });
  assert.deepEqual(await v(() => [[...document.querySelectorAll('.schicht-name')].map(e => (e.children.length ? '<elements>' : e.textContent)), !!window.__boese]),
    [FEINDLICHE_NAMEN, false]);
});
