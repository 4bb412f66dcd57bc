// Sending muted while the editor's values are applied, and the intake of the state keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { starteWirt } from './hilfe/wirt.mjs';
import { chromiumDa, neueSeite, laufe, gemeinsameSeite } from './hilfe/browser.mjs';
import { volleZustand, FEINDLICHE_NAMEN } from './hilfe/zustaende.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite();

const lesen = () => g.page.evaluate(() => ({ ...window.vorna.lesen(), mode: window.__vorna.state.mode, hseed: window.__vorna.state.hseed, updates: window.__vorna.zaehler.updates }));
const anwenden = z => g.page.evaluate(z => window.vorna.zustand(z), z);

test('Values the editor sets are never echoed', { skip: ohneChromium }, async () => {
  const vorher = g.wirt.nachrichten.length;
  await g.page.evaluate(() => { window.__gehoert = []; window.vorna.bei(p => window.__gehoert.push(p)); });
  g.wirt.sende('vornaZustand', volleZustand({ gain: 7, loop: true, modus: 4 }));
  for (const z of [{ gain: -3 }, { reverse: true }, { fx: { rev: 0.5 } }, { modus: 2, seed: 99 }, { level: 9 }]) g.wirt.sende('vornaZustand', z);
  g.wirt.sende('vornaPresetLaedt', { modus: 2, level: 9, regler: { strange: 0.4, fx: { sat: 0.1 } } });
  await g.page.waitForFunction(() => window.__vorna.WERTE.fx.sat === 0.1);
  g.wirt.sende('vornaZustand', volleZustand({ modus: 2, level: 9, gain: -3 }));
  await g.page.waitForFunction(() => window.__vorna.PM.erwartet === null);
  assert.equal((await lesen()).gain, -3);
  await g.page.waitForTimeout(100);
  // the report of the shown creature is the page's own message, not an echo
  const eigen = p => p && p.typ === 'kobbel';
  assert.deepEqual(g.wirt.nachrichten.slice(vorher).filter(n => !eigen(n.p)), []);
  assert.deepEqual((await g.page.evaluate(() => window.__gehoert)).filter(p => !eigen(p)), []);
});

test('stillDabei nests and restores the flag after a throw; throwing emitters and listeners are swallowed', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna, gehoert = [];
    const weg = window.vorna.bei(p => gehoert.push(p.typ));
    const innen = v.stillDabei(() => { v.stillDabei(() => v.melde('a')); return v.VORNA.still; });
    let geworfen = false;
    try { v.stillDabei(() => { throw new Error('x'); }); } catch (e) { geworfen = true; }
    const nachWurf = v.VORNA.still;
    v.melde('b');
    const backend = window.__JUCE__.backend, emit = backend.emitEvent;
    backend.emitEvent = () => { throw new Error('kaputt'); };
    const weg2 = window.vorna.bei(() => { throw new Error('hörer'); });
    const weg3 = window.vorna.bei(p => gehoert.push('3:' + p.typ));
    let durch = true;
    try { v.melde('c', { x: 1 }); } catch (e) { durch = false; }
    backend.emitEvent = emit;
    weg(); weg2(); weg3();
    v.melde('d');
    return { innen, geworfen, nachWurf, durch, gehoert };
  });
  assert.deepEqual(r, { innen: true, geworfen: true, nachWurf: false, durch: true, gehoert: ['b', 'c', '3:c'] });
  await g.wirt.erwarte(w => w.vorna().some(p => p.typ === 'd'));
  const typen = g.wirt.vorna().map(p => p.typ);
  assert.ok(typen.includes('b') && !typen.includes('a') && !typen.includes('c'));
});

test('Intake rounds, clamps and maps names; anything but an object changes nothing', { skip: ohneChromium }, async () => {
  await anwenden({ modus: 3, gain: 0, kobbelSaat: 5 });
  for (const [z, feld, erwartet] of [
    [{ modus: 9 }, 'mode', 5],
    [{ modus: -2 }, 'mode', 0],
    [{ modus: 'TEXTURE' }, 'mode', 1],
    [{ modus: 'EAR CANDY' }, 'mode', 4],
    [{ modus: 'GLITCH' }, 'mode', 0],
    [{ modus: 'EARCANDY' }, 'mode', 4],
    [{ modus: 'AMBIENT' }, 'mode', 3],
    [{ modus: 'MOODY' }, 'mode', 4],
    [{ modus: 'JAZZ' }, 'mode', 4],
    [{ modus: 2.6 }, 'mode', 3],
    [{ gain: 30 }, 'gain', 24],
    [{ gain: -30 }, 'gain', -24],
    [{ gain: 3.4 }, 'gain', 3],
    [{ kobbelSaat: 12.6 }, 'hseed', 13],
    [{ kobbelSaat: null }, 'hseed', null],
    [{ seed: 812.5 }, 'seed', 813],
  ]) {
    await anwenden(z);
    assert.equal((await lesen())[feld], erwartet, JSON.stringify(z));
  }
  const vorher = await lesen();
  for (const z of [7, 'x', null, true, [1, 2], undefined]) await anwenden(z);
  assert.deepEqual(await lesen(), vorher);
});

test('States of tasten or arbeit alone leave the main screen alone; welleStart refreshes it', { skip: ohneChromium }, async () => {
  for (const [z, mehr] of [
    [{ tasten: { n: 1, anschlag: 3, klingt: true } }, 0],
    [{ arbeit: { von: 3, offen: 2 } }, 0],
    [{ tasten: { n: 0, anschlag: 3, klingt: false }, arbeit: { von: 3, offen: 0 }, gain: 2, fx: { rev: 0.1 } }, 0],
    [{ welleStart: 0.25 }, 1],
    [{ level: 12 }, 1],
    [{ zonen: null }, 1],
  ]) {
    const vorher = (await lesen()).updates;
    await anwenden(z);
    assert.equal((await lesen()).updates - vorher, mehr, JSON.stringify(z));
  }
});

test('Names from the instrument enter the page as text only', { skip: ohneChromium }, async () => {
  const zaehle = () => g.page.evaluate(() => document.querySelectorAll('img,script,svg,iframe').length);
  const vorher = await zaehle();
  for (const name of FEINDLICHE_NAMEN) {
    g.wirt.sende('vornaZustand', volleZustand({
      preset: { name }, stufe: name, hinweis: name, modus: name, presetName: name,
      slots: [{ name, kategorie: name }, null, null, null, null],
      favoriten: [{ level: 2, modus: name, seed: 1, name }],
    }));
  }
  for (const name of FEINDLICHE_NAMEN) g.wirt.sende('vornaPresetLaedt', { name, modus: 1, level: 3, regler: { hinweis: name, stufe: name } });
  await g.page.waitForFunction(n => window.__vorna.VORNA_IN.stufe === n, FEINDLICHE_NAMEN.at(-1));
  assert.equal((await g.page.evaluate(() => window.vorna.lesen())).stufe, FEINDLICHE_NAMEN.at(-1));
  assert.equal(await g.page.evaluate(() => window.__boese), undefined);
  assert.equal(await zaehle(), vorher);
});

test('States of an earlier preset click are held back until the announced one arrives or 3 s pass', { skip: ohneChromium }, async () => {
  const w = await starteWirt();
  const { page, kontext } = await neueSeite(g.browser, { uhr: true });
  try {
    await page.goto(w.url);
    await w.erwarte(x => x.vorna().length >= 2);
    await page.waitForFunction(() => window.__vorna.TOR.zustand);
    const stand = () => page.evaluate(() => [window.__vorna.state.mode, window.__vorna.state.level]);
    const geladen = () => page.evaluate(() => window.__vorna.PM.erwartet === null);

    // the announced preset's own state comes in time: the held one is never applied
    w.sende('vornaPresetLaedt', { modus: 1, level: 5 });
    await page.waitForFunction(() => window.__vorna.PM.erwartet !== null);
    await laufe(page, 200);
    w.sende('vornaZustand', volleZustand({ modus: 0, level: 3 }));
    await page.waitForFunction(() => window.__vorna.PM.erwartet && window.__vorna.PM.erwartet.puffer);
    assert.deepEqual(await stand(), [1, 3]);
    await laufe(page, 200);
    w.sende('vornaZustand', volleZustand({ modus: 1, level: 5 }));
    await page.waitForFunction(() => window.__vorna.PM.erwartet === null);
    assert.deepEqual(await stand(), [1, 5]);
    await laufe(page, 3200, 200);
    assert.deepEqual(await stand(), [1, 5]);

    // no matching state: the held one applies at the deadline
    w.sende('vornaPresetLaedt', { modus: 4, level: 9 });
    await page.waitForFunction(() => window.__vorna.PM.erwartet !== null);
    w.sende('vornaZustand', volleZustand({ modus: 2, level: 7 }));
    await page.waitForFunction(() => window.__vorna.PM.erwartet && window.__vorna.PM.erwartet.puffer);
    await laufe(page, 2900, 100);
    assert.deepEqual(await stand(), [1, 5]);
    assert.equal(await geladen(), false);
    await laufe(page, 200);
    assert.deepEqual(await stand(), [2, 7]);
    assert.equal(await geladen(), true);
  } finally { await kontext.close(); await w.schliesse(); }
});

test('Level rule: a rise during a running EVOLVE bar waits, a fall shows at once, a dice roll passes 0 unseen', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna, z = window.vorna.zustand, aus = [];
    let fertig = 0;
    v.SLOT.wuerfelFertig = () => { fertig++; };
    z({ level: 10, arbeit: { von: 3, offen: 0 } });
    v.S.balken = true;
    z({ level: 11, arbeit: { von: 3, offen: 2 } });
    aus.push([v.state.level, v.S.warteLevel]);
    z({ level: 8 });
    aus.push([v.state.level]);
    v.S.balken = false;
    v.S.wuerfel = { nullDurch: false };
    z({ level: 0, arbeit: { von: 0, offen: 0 } });
    aus.push([v.state.level, v.S.wuerfel.nullDurch, fertig]);
    z({ level: 8, rechnet: true });
    aus.push([v.state.level, fertig]);
    z({ level: 8 });
    aus.push([v.state.level, fertig]);
    v.S.wuerfel = null;
    z({ level: -4 });
    aus.push([v.state.level]);
    return aus;
  });
  assert.deepEqual(r, [[10, 11], [8], [8, true, 0], [8, 0], [8, 1], [0]]);
});

test('A file dropped on the page reaches the editor as vornaDatei with its bytes', { skip: ohneChromium }, async () => {
  const vorher = g.wirt.dateien().length;
  const ergebnis = await g.page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array([82, 73, 70, 70, 0, 255])], 'kick <1>.wav', { type: 'audio/wav' }));
    const e = new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true });
    document.getElementById('main').dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(ergebnis, true);
  await g.wirt.erwarte(w => w.dateien().length > vorher);
  assert.deepEqual(g.wirt.dateien().at(-1), { name: 'kick <1>.wav', daten: Buffer.from([82, 73, 70, 70, 0, 255]).toString('base64') });
});
