// The FX bars, the MIX envelope and EQ editors, and the drag protection against late editor values.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let wirt, page;
gemeinsameUhrSeite(g => { ({ wirt, page } = g); });

const anwenden = z => page.evaluate(z => window.vorna.zustand(z), z);
const v = (fn, arg) => page.evaluate(fn, arg);
const ansicht = a => v(a => window.__vorna.zeigeAnsicht(a), a);
const fx = () => v(() => ({ ...window.__vorna.WERTE.fx }));
const mix = () => v(() => ({ ...window.__vorna.WERTE.mix }));
const balkenBei = (k, anteil) => v(([k, a]) => {
  const r = document.getElementById('fx-' + k).getBoundingClientRect();
  return [r.left + a * r.width, r.top + r.height / 2];
}, [k, anteil]);
// past every gesture's protection window (a wheel gesture ends 700 ms after its last step)
const ausklingen = () => laufe(page, 2000, 250);
const druecke = async ([x, y], bis = null) => {
  await page.mouse.move(x, y);
  await page.mouse.down();
  if (bis) await page.mouse.move(bis[0], bis[1], { steps: 4 });
  await page.mouse.up();
};

test('FX: a press sets the bar and sends it; PING-PONG toggles; the delay time reads as a note value', { skip: ohneChromium }, async () => {
  await ansicht('fx');
  await ausklingen();
  await anwenden({ fx: { sat: 0, dlt: 0, pp: 0 } });
  let mit = await mitschreiben(page);
  await druecke(await balkenBei('sat', 0.4));
  assert.deepEqual(await mit(), [{ typ: 'param', id: 'fx.sat', wert: 40 }]);
  const segmente = await v(() => [...document.getElementById('fx-sat').children].map(s => s.classList.contains('an')));
  assert.deepEqual(segmente, [...Array(16)].map((_, i) => i < 6));
  assert.equal(await v(() => document.getElementById('fxw-sat').textContent), '40');

  mit = await mitschreiben(page);
  await page.click('#fx-pp');
  await page.click('#fx-pp');
  assert.deepEqual(await mit(), [{ typ: 'param', id: 'fx.pp', wert: 1 }, { typ: 'param', id: 'fx.pp', wert: 0 }]);
  await ausklingen();

  for (const [dlt, soll] of [[0, '1/16'], [25, '1/8'], [50, '1/4'], [75, '1/2'], [100, '1/1'], [12, '1/16'], [13, '1/8']]) {
    await anwenden({ fx: { dlt } });
    assert.deepEqual(await v(() => [document.getElementById('fxw-dlt').textContent, document.getElementById('fx-dlt').getAttribute('aria-valuetext')]),
      [soll, soll], String(dlt));
  }
  await ausklingen();
});

test('Drag protection: late editor values wait 920 ms and apply only beyond rounding; the delay time always applies', { skip: ohneChromium }, async () => {
  await ansicht('fx');
  await ausklingen();
  await anwenden({ fx: { sat: 0, dlt: 0, rev: 0 } });
  for (const [editor, soll] of [[40.3, 40], [41, 41]]) {
    await druecke(await balkenBei('sat', 0.4));
    assert.equal((await fx()).sat, 40);
    await laufe(page, 500);
    await anwenden({ fx: { sat: editor } });
    assert.equal((await fx()).sat, 40, `${editor} held back`);
    await laufe(page, 410);
    assert.equal((await fx()).sat, 40, `${editor} still held at +910 ms`);
    await laufe(page, 20);
    assert.equal((await fx()).sat, soll, `${editor} at +930 ms`);
    await ausklingen();
    assert.equal((await fx()).sat, soll);
  }

  // the fake editor snaps the delay time to its note values; a value within rounding still replaces the page's
  await druecke(await balkenBei('dlt', 0.6));
  assert.equal((await fx()).dlt, 60);
  await laufe(page, 930);
  assert.equal((await fx()).dlt, 50, 'snapped');
  await druecke(await balkenBei('dlt', 0.5));
  await laufe(page, 100);
  await anwenden({ fx: { dlt: 50.2 } });
  await laufe(page, 830);
  assert.equal((await fx()).dlt, 50.2);

  // outside a gesture and its window at once; another kind is not held
  await ausklingen();
  await anwenden({ fx: { rev: 70 }, mix: { a: 33 } });
  assert.deepEqual([(await fx()).rev, (await mix()).a], [70, 33]);
  await druecke(await balkenBei('rev', 0.2));
  await anwenden({ mix: { d: 444 }, glide: 12 });
  assert.deepEqual([(await mix()).d, await v(() => window.__vorna.WERTE.glide)], [444, 12]);
  await ausklingen();
});

test('MIX: received values are not sent back; a change sends only its own keys', { skip: ohneChromium }, async () => {
  await ansicht('mix');
  await anwenden({ mix: { a: 5, d: 200, s: 1, r: 300, hp: 20, lp: 20000, hpq: 0.7, lpq: 0.7, b1f: 400, b1g: 3, b1q: 1, b2f: 3000, b2g: 0, b2q: 1, thr: -7, ratio: 2 } });
  await v(() => { window.__vorna.MIXZ.band = 'b1'; });
  const mit = await mitschreiben(page);
  await v(() => window.__vorna.SLOT.mix());
  const [x, y] = await v(() => window.__vorna.eqOrt(1000, 0));
  await page.mouse.move(x, y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.__vorna.WERTE.mix.b1q === 1.12);
  assert.deepEqual(await mit(), [{ typ: 'param', id: 'mix.b1q', wert: 1.12 }]);
  await ausklingen();
});

test('Envelope: times, rounding, the limits of the parameters, which handle a press takes', { skip: ohneChromium }, async () => {
  for (const [ms, soll] of [[0.4, '0 MS'], [95, '95 MS'], [1234, '1.23 S'], [2500, '2.5 S'], [5000, '5.0 S'], [12340, '12 S'], [999, '999 MS']]) {
    assert.equal(await v(ms => window.__vorna.zeitText(ms), ms), soll, String(ms));
  }
  for (const [ms, soll] of [[0.7, 0], [57.4, 57], [433, 435], [1234, 1230], [99.6, 100], [4996, 5000]]) {
    assert.equal(await v(ms => window.__vorna.zeitRunden(ms), ms), soll, String(ms));
  }
  await ansicht('mix');
  await anwenden({ mix: { a: 120, d: 450, s: 0.65, r: 900 } });
  const ort = was => v(was => window.__vorna.mixOrt('adsr', was), was);
  const rahmen = await v(() => window.__vorna.mixRahmen('adsr'));
  await druecke(await ort('a'), [rahmen.left - 40, rahmen.top]);
  assert.equal((await mix()).a, 0);
  assert.match(await v(() => window.__vorna.huelleZeile(window.__vorna.WERTE.mix)), /^A 0 MS {3}D 450 MS {3}S 65% {3}R 900 MS$/);
  await druecke(await ort('a'), [rahmen.right + 40, rahmen.top]);
  assert.equal((await mix()).a, 5000, 'attack stops at 5000');
  await druecke(await ort('r'), [rahmen.left - 40, rahmen.bottom]);
  assert.equal((await mix()).r, 2, 'release never below 2');
  await druecke(await ort('r'), [rahmen.right + 40, rahmen.bottom]);
  assert.equal((await mix()).r, 5000);

  // equal distances: release over decay over attack
  for (const [werte, zwischen, soll] of [
    [{ a: 0, d: 0, s: 1, r: 900 }, ['a', 'd'], 'd'],
    [{ a: 0, d: 300, s: 0, r: 0 }, ['d', 'r'], 'r'],
    [{ a: 2000, d: 300, s: 1, r: 300 }, ['a', 'd'], 'd'],
  ]) {
    await ausklingen();
    await anwenden({ mix: werte });
    const [p, q] = [await ort(zwischen[0]), await ort(zwischen[1])];
    const [x, y] = [(p[0] + q[0]) / 2, (p[1] + q[1]) / 2];
    const gegriffen = await v(([x, y]) => {
      const cv = document.getElementById('cv-adsr');
      cv.dispatchEvent(new PointerEvent('pointerdown', { clientX: x, clientY: y, pointerId: 9, bubbles: true, buttons: 1 }));
      const was = window.__vorna.MIXZ.huelleZug && window.__vorna.MIXZ.huelleZug.was;
      cv.dispatchEvent(new PointerEvent('pointerup', { clientX: x, clientY: y, pointerId: 9, bubbles: true }));
      return was;
    }, [x, y]);
    assert.equal(gegriffen, soll, JSON.stringify(werte));
  }
  await ausklingen();
});

test('EQ: high-pass and low-pass keep their distance, wheel and double-click act on the selected band, response and knobs', { skip: ohneChromium }, async () => {
  await ansicht('mix');
  await ausklingen();
  const basis = { hp: 200, hpq: 0.707, lp: 1000, lpq: 0.707, b1f: 400, b1g: 4, b1q: 1, b2f: 3000, b2g: 0, b2q: 1 };
  await anwenden({ mix: basis });
  const ort = was => v(was => window.__vorna.mixOrt('eq', was), was);
  const bei = (f, db) => v(([f, db]) => window.__vorna.eqOrt(f, db), [f, db]);
  await druecke(await ort('hp'), await bei(5000, -3));
  assert.equal((await mix()).hp, 800);
  assert.equal(await v(() => document.getElementById('eq-name').textContent), 'HIGH-PASS');
  assert.equal(await v(() => document.getElementById('eqk-g-wert').textContent), '—');
  await druecke(await ort('lp'), await bei(300, -3));
  assert.equal((await mix()).lp, 1000);

  await ausklingen();
  await anwenden({ mix: { hpq: 0.707 } });
  await v(() => { window.__vorna.MIXZ.band = 'hp'; });
  const [x, y] = await bei(3000, 10);
  await page.mouse.move(x, y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.__vorna.WERTE.mix.hpq !== 0.707);
  assert.equal((await mix()).hpq, 0.79);
  const vorher = await mix();
  await page.mouse.dblclick(...await ort('hp'));
  assert.equal(await v(() => window.__vorna.MIXZ.band), 'hp');
  assert.deepEqual(await mix(), vorher, 'a double-click on the high-pass changes nothing');
  await page.mouse.dblclick(...await ort('b1'));
  assert.equal(await v(() => window.__vorna.MIXZ.band), 'b1');
  assert.deepEqual(await mix(), { ...vorher, b1g: 0 });

  const r = await v(() => {
    const A = window.__vorna.eqAntwort;
    const neutral = { hp: 20, hpq: 0.707, lp: 20000, lpq: 0.707, b1f: 1000, b1g: 0, b1q: 1, b2f: 3000, b2g: 0, b2q: 1 };
    const M = { ...neutral, b1g: 6 };
    const knopf = { ...neutral, b1f: 1000, b1g: 5, b1q: 2 };
    for (const was of ['f', 'g', 'q']) window.__vorna.knopfSetzen('b1', was, 50, knopf);
    return {
      glocke: A(1000, M), tief: A(1000, { ...neutral, lp: 1000 }), flach: A(1000, neutral),
      knopf: [knopf.b1f, knopf.b1g, knopf.b1q], texte: [20, 1000, 1500, 12000, 20000].map(window.__vorna.fText),
    };
  });
  assert.ok(Math.abs(r.glocke - 6) <= 0.01, `bell ${r.glocke}`);
  assert.ok(Math.abs(r.tief + 3.01) <= 0.01, `low-pass ${r.tief}`);
  assert.ok(Math.abs(r.flach) <= 0.01, `flat ${r.flach}`);
  assert.deepEqual(r.knopf, [632, 0, 1.55]);
  assert.deepEqual(r.texte, ['20', '1K', '1.5K', '12K', '20K']);
  await ausklingen();
});

test('The spectrum is drawn behind the EQ while MIX is open; anything but an array clears it', { skip: ohneChromium }, async () => {
  await ansicht('mix');
  await ausklingen();
  await anwenden({ mix: { hp: 20, lp: 20000, b1g: 0, b2g: 0 } });
  const probe = () => v(() => {
    const cv = document.getElementById('cv-eq'), r = window.__vorna.mixRahmen('eq'), c = cv.getBoundingClientRect();
    const s = cv.width / c.width;
    const d = cv.getContext('2d').getImageData(Math.round((r.left + r.right) / 2 - c.left) * s, Math.round(r.bottom - c.top - 6) * s, 1, 1).data;
    return Array.from(d);
  });
  await v(() => window.vorna.zustand({}));
  wirt.sende('vornaSpektrum', 'kein Feld');
  await page.waitForFunction(() => window.__vorna.WERTE.spektrum === null);
  const ohne = await probe();
  wirt.sende('vornaSpektrum', Array(120).fill(-6));
  await page.waitForFunction(() => Array.isArray(window.__vorna.WERTE.spektrum));
  const mit = await probe();
  assert.notDeepEqual(mit, ohne);
  wirt.sende('vornaSpektrum', { x: 1 });
  await page.waitForFunction(() => window.__vorna.WERTE.spektrum === null);
  assert.deepEqual(await probe(), ohne);
});

test('Wave range values wait while a wave handle is dragged, like the panels', { skip: ohneChromium }, async () => {
  await ausklingen();
  await anwenden({ welleStart: 0.1 });
  await v(() => window.__vorna.gesteAn('welle'));
  await anwenden({ welleStart: 0.25, welleEnde: 0.9 });
  await v(() => { window.__vorna.WERTE.welleEnde = 0.90002; window.__vorna.gesteAus('welle'); });
  assert.equal(await v(() => window.__vorna.WERTE.welleStart), 0.1);
  await laufe(page, 930);
  assert.deepEqual(await v(() => [window.__vorna.WERTE.welleStart, window.__vorna.WERTE.welleEnde]), [0.25, 0.90002]);
});

test('Band knobs: 60 px for the whole range, wheel 2 per step, double-click resets only GAIN; the pale GAIN takes nothing', { skip: ohneChromium }, async () => {
  await ansicht('mix');
  await ausklingen();
  await anwenden({ mix: { b1f: 20, b1g: 0, b1q: 0.3, hp: 80, hpq: 0.707, lp: 12000 } });
  await v(() => { window.__vorna.MIXZ.band = 'b1'; window.__vorna.SLOT.mix(); });
  const knopf = was => v(was => { const r = document.getElementById('eqk-' + was + '-bild').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }, was);
  let [x, y] = await knopf('f');
  await druecke([x, y], [x, y - 30]);
  assert.equal((await mix()).b1f, 632);
  [x, y] = await knopf('q');
  await druecke([x, y], [x, y - 120]);
  assert.equal((await mix()).b1q, 8, 'stops at the end of its range');
  [x, y] = await knopf('g');
  await page.mouse.move(x, y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.__vorna.WERTE.mix.b1g !== 0);
  assert.equal((await mix()).b1g, 0.7);
  assert.equal(await v(() => document.getElementById('eqk-g-wert').textContent), '+0.7 DB');
  await page.mouse.dblclick(x, y);
  assert.equal((await mix()).b1g, 0);
  [x, y] = await knopf('f');
  await page.mouse.dblclick(x, y);
  assert.equal((await mix()).b1f, 632, 'frequency has no page-side default');

  await v(() => { window.__vorna.MIXZ.band = 'hp'; window.__vorna.SLOT.mix(); });
  const vorher = await mix();
  [x, y] = await knopf('g');
  await page.mouse.move(x, y);
  await page.mouse.wheel(0, -100);
  await druecke([x, y], [x, y - 30]);
  await page.mouse.dblclick(x, y);
  assert.deepEqual(await mix(), vorher);
  assert.deepEqual(await v(() => ['eq-name', 'eqk-g-wert', 'eqk-q-name'].map(id => document.getElementById(id).textContent)), ['HIGH-PASS', '—', 'RES']);
  await ausklingen();
});
