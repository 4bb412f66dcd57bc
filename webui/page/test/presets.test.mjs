// The preset browser, the save button and the preset bar, on a page whose clock only the test moves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let page;
gemeinsameUhrSeite(g => { ({ page } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const anwenden = z => v(z => window.vorna.zustand(z), z);
const leer = () => ({ pluckskeys: [], pads: [], texture: [] });
const LISTE = {
  factory: {
    pluckskeys: [['kobbel 10', 0, 12, 101, false, 0], ['Edith', 1, 9, 102, true, 0]],
    pads: [['KOBBEL 2', 3, 20, 202, false, 0], ['zed pad', 3, 22, 203, false, 5]],
    texture: [['édith', 1, 9, 303, false, 0]],
  },
  user: { pluckskeys: [['mine', 2, 14, 401, false, 402]], pads: [], texture: [] },
};
const zeilen = () => v(() => [...document.querySelectorAll('#pm-liste .pm-zeile:not(.pm-init) .pm-name')].map(e => e.textContent));
const ausgangslage = async (extra = {}) => {
  await page.mouse.move(0, 0);   // a row under a resting pointer would select itself
  await v(() => { const w = window.__vorna; w.pmAuf(false); w.PM.bank = 'factory'; w.PM.tab = 'all'; w.PM.sel = 0; w.PM.such = ''; });
  await anwenden(Object.assign({ presets: structuredClone(LISTE), preset: null }, extra));
};
const oeffnen = async (bank = 'factory', tab = 'all') => {
  await v(([bank, tab]) => { const w = window.__vorna; w.PM.bank = bank; w.PM.tab = tab; w.PM.sel = 0; w.pmAuf(true); }, [bank, tab]);
  await v(() => Promise.all(document.getElementById('pm').getAnimations().map(a => a.finished)));   // the pop-in
};

test('Lists: banks replaced alone, older lists become the factory bank, older keys concatenated in key order, unknown keys dropped', { skip: ohneChromium }, async () => {
  const e = (n, seed) => [n, 0, 1, seed, false, 0];
  for (const [fall, liste, soll] of [
    ['factory alone leaves the user bank', { factory: { pads: [e('P', 1)] } },
      { factory: { pluckskeys: [], pads: [['P', 0, 1, 1, false, 0]], texture: [] }, user: LISTE.user }],
    ['user alone leaves the factory bank', { user: { texture: [e('T', 2)] } },
      { factory: LISTE.factory, user: { pluckskeys: [], pads: [], texture: [['T', 0, 1, 2, false, 0]] } }],
    ['without bank members: the factory bank, older keys mapped', { plucks: [e('B', 3)], keys: [e('A', 4)], amb: [e('C', 5)], ambient: [e('D', 6)],
      tex: [e('E', 7)], movement: [e('F', 8)], glitch: [e('G', 9)], bogus: [e('X', 10)] },
      { factory: { pluckskeys: [['B', 0, 1, 3, false, 0], ['A', 0, 1, 4, false, 0], ['G', 0, 1, 9, false, 0]],
        pads: [['C', 0, 1, 5, false, 0], ['D', 0, 1, 6, false, 0]], texture: [['E', 0, 1, 7, false, 0], ['F', 0, 1, 8, false, 0]] }, user: LISTE.user }],
  ]) {
    await ausgangslage();
    await anwenden({ presets: liste });
    assert.deepEqual(await v(() => window.__vorna.PM.liste), soll, fall);
  }
  await ausgangslage();
  assert.deepEqual(await v(() => window.__vorna.pmRefs('all').map(r => r.e[0])), ['Edith', 'édith', 'KOBBEL 2', 'kobbel 10', 'zed pad'],
    'ALL: numbers by value, case and accents ignored');
});

test('Browser: tabs and empty tabs read as given; names from disk stay text', { skip: ohneChromium }, async () => {
  await ausgangslage({ presets: { factory: leer(), user: leer() } });
  for (const [bank, tab, soll] of [
    ['factory', 'such', ['NO MATCH.']],
    ['factory', 'fav', ['NO FAVORITES YET.', 'TAP THE STAR NEXT TO A PRESET.']],
    ['user', 'pads', ['NO KOBBELS CAUGHT YET.', 'USE THE CAPSULE TO SAVE ONE.']],
    ['factory', 'texture', ['EMPTY']],
  ]) {
    await oeffnen(bank, tab);
    if (tab === 'such') await v(() => { window.__vorna.PM.such = 'zz'; window.__vorna.pmZeigeKat(); });
    assert.deepEqual(await v(() => [...document.querySelectorAll('.pm-leer > div')].map(d => d.textContent)), soll, bank + '/' + tab);
    assert.equal(await v(() => document.querySelector('#pm-liste .pm-zeile').textContent), 'INITLV0', 'INIT always first');
    await v(() => { window.__vorna.PM.such = ''; window.__vorna.pmAuf(false); });
  }
  await ausgangslage({ presets: { factory: leer(), user: { pluckskeys: FEINDLICHE_NAMEN.map((n, i) => [n, 0, 3, 10 + i, false, 0]), pads: [], texture: [] } } });
  await oeffnen('user', 'pluckskeys');
  for (let i = 0; i < FEINDLICHE_NAMEN.length; i++) {
    assert.equal(await pruefeNurText(page, `#pm-liste .pm-zeile:nth-child(${i + 2}) .pm-name`, FEINDLICHE_NAMEN[i].toUpperCase()), null);
  }
  await v(() => window.__vorna.pmSel(1));
  await page.click('#pm-liste .pm-zeile:nth-child(3) .pm-eimer');
  assert.equal(await pruefeNurText(page, '.pm-frage-name', FEINDLICHE_NAMEN[1].toUpperCase()), null);
  await page.keyboard.press('Escape');
});

test('Rows: INIT, loading, loading again, stars on FAVORITES and elsewhere, random pick on a single loaded preset', { skip: ohneChromium }, async () => {
  await ausgangslage();
  await oeffnen('factory', 'pads');
  let mit = await mitschreiben(page);
  await page.click('#pm-liste .pm-zeile:nth-child(3)');
  const spin = await v(() => window.__vorna.S.spinZiel);
  assert.deepEqual(await mit(), [{ typ: 'presetLaden', bank: 'factory', kategorie: 'pads', nr: 2, name: 'zed pad' }]);
  assert.deepEqual(await v(() => { const w = window.__vorna; return [w.PM.akt, w.state.level, w.state.mode, w.state.seed, w.PM.erwartet && w.PM.erwartet.lv]; }),
    ['factory/pads/1', 22, 3, 203, 22]);
  await laufe(page, 1400, 50);
  const gedreht = await v(() => window.__vorna.S.spinZiel);
  assert.ok(Math.abs(gedreht - spin - 2 * Math.PI) < 1e-9, 'a new preset turns the creature once');
  assert.equal(await v(() => document.querySelector('.pm-zeile.geladen .pm-name').textContent), 'ZED PAD');
  mit = await mitschreiben(page);
  await page.click('#pm-liste .pm-zeile:nth-child(3)');
  await laufe(page, 1400, 50);
  assert.deepEqual(await mit(), [{ typ: 'presetLaden', bank: 'factory', kategorie: 'pads', nr: 2, name: 'zed pad' }], 'the loaded row again loads again');
  assert.equal(await v(() => window.__vorna.S.spinZiel), gedreht, 'without a turn');

  // stars: on FAVORITES the row goes at once, elsewhere only the star changes
  await v(() => { window.__vorna.PM.tab = 'fav'; window.__vorna.pmZeigeKat(); });
  assert.deepEqual(await zeilen(), ['EDITH']);
  mit = await mitschreiben(page);
  await page.click('#pm-liste .pm-zeile:nth-child(2) .pm-stern');
  assert.deepEqual(await mit(), [{ typ: 'presetFavorit', bank: 'factory', kategorie: 'pluckskeys', nr: 2, name: 'Edith', an: false }]);
  assert.deepEqual(await zeilen(), []);
  await v(() => { window.__vorna.PM.tab = 'pads'; window.__vorna.pmZeigeKat(); });
  await page.click('#pm-liste .pm-zeile:nth-child(2) .pm-stern');
  assert.deepEqual([await zeilen(), await v(() => document.querySelector('#pm-liste .pm-zeile:nth-child(2) .pm-stern').textContent)], [['KOBBEL 2', 'ZED PAD'], '★']);

  // INIT
  mit = await mitschreiben(page);
  await page.click('#pm-liste .pm-init');
  assert.deepEqual(await mit(), [{ typ: 'presetInit' }]);
  assert.deepEqual(await v(() => [window.__vorna.PM.offen, window.__vorna.PM.akt, document.getElementById('pl-name').textContent]), [false, null, 'UNTITLED']);

  // the random pick with one preset in the bank, already loaded: loaded again
  await anwenden({ presets: { user: { pluckskeys: [], pads: [['only', 1, 4, 77, false, 0]], texture: [] } } });
  await oeffnen('user', 'all');
  await page.click('#pm-liste .pm-zeile:nth-child(2)');
  mit = await mitschreiben(page);
  await page.click('#pm-zufall');
  assert.deepEqual(await mit(), [{ typ: 'presetZufall' }, { typ: 'presetLaden', bank: 'user', kategorie: 'pads', nr: 1, name: 'only' }]);
  assert.equal(await v(() => window.__vorna.PM.tab), 'pads');
  await laufe(page, 1400, 50);
});

test('Keys: arrows wrap and cycle the tabs, the search field keeps its side arrows, Enter loads, Escape closes; with the collection shown only Escape acts', { skip: ohneChromium }, async () => {
  await ausgangslage();
  await oeffnen('factory', 'all');
  const lage = () => v(() => [window.__vorna.PM.tab, window.__vorna.PM.sel]);
  for (const [taste, soll] of [['ArrowUp', ['all', 4]], ['ArrowDown', ['all', 0]], ['ArrowDown', ['all', 1]], ['ArrowRight', ['pluckskeys', 0]],
    ['ArrowRight', ['pads', 0]], ['ArrowLeft', ['pluckskeys', 0]], ['ArrowLeft', ['such', 0]], ['ArrowRight', ['such', 0]], ['ArrowDown', ['such', 1]]]) {
    await page.keyboard.press(taste);
    assert.deepEqual(await lage(), soll, taste);
  }
  await v(() => { window.__vorna.PM.tab = 'all'; window.__vorna.pmZeigeKat(); });
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await lage(), ['fav', 0], 'left from ALL goes to FAVORITES');
  await v(() => { window.__vorna.PM.tab = 'all'; window.__vorna.pmZeigeKat(); window.__vorna.pmSel(2); });
  const gelesen = await mitschreiben(page);
  const mit = async () => (await gelesen()).filter(p => p.typ !== 'kobbel');
  await page.keyboard.press('Enter');
  assert.deepEqual(await mit(), [{ typ: 'presetLaden', bank: 'factory', kategorie: 'pads', nr: 1, name: 'KOBBEL 2' }]);
  await laufe(page, 1400, 50);
  await page.click('#pm-reiter-koll');
  for (const taste of ['ArrowDown', 'ArrowRight', 'Enter']) await page.keyboard.press(taste);
  assert.deepEqual([...await lage(), await v(() => window.__vorna.PM.offen)], ['all', 2, true], 'the collection takes no other key');
  await page.keyboard.press('Escape');
  assert.deepEqual(await v(() => [window.__vorna.PM.offen, window.__vorna.PM.koll]), [false, false]);
  assert.deepEqual(await mit(), [{ typ: 'presetLaden', bank: 'factory', kategorie: 'pads', nr: 1, name: 'KOBBEL 2' }]);
});

test('Rename and delete: the pencil edits on pointer down; names are cleaned, blanks and Escape restore; YES deletes, NO and the veil do not', { skip: ohneChromium }, async () => {
  for (const [eingabe, taste, soll] of [
    ['  my   new name that is long ', 'Enter', 'MY NEW NAME THAT'],
    ['abcdefghijklmnopqrst', 'Enter', 'ABCDEFGHIJKLMNOP'],
    ['   ', 'Enter', null],
    ['other', 'Escape', null],
  ]) {
    await ausgangslage();
    await oeffnen('user', 'pluckskeys');
    const mit = await mitschreiben(page, true);
    await page.hover('#pm-liste .pm-zeile:nth-child(2) .pm-stift');
    await page.mouse.down();
    const r = await v(() => {
      const n = document.querySelector('#pm-liste .pm-zeile:nth-child(2) .pm-name');
      return [n.isContentEditable, document.activeElement === n, String(window.getSelection())];
    });
    assert.deepEqual(r, [true, true, 'MINE'], 'editable, focused, all selected');
    await page.mouse.up();
    await page.keyboard.type(eingabe);
    await page.keyboard.press(taste);
    const gesendet = (await mit()).filter(p => p.typ !== 'fokusZurueck');
    const senden = soll ? [{ typ: 'presetUmbenennen', bank: 'user', kategorie: 'pluckskeys', nr: 1, name: soll }] : [];
    assert.deepEqual(gesendet, [{ typ: 'fokusHolen' }, ...senden], JSON.stringify(eingabe));
    assert.equal(await v(() => document.querySelector('#pm-liste .pm-zeile:nth-child(2) .pm-name').textContent), soll || 'MINE');
  }
  for (const [wahl, senden] of [['.pm-ja', [{ typ: 'presetLoeschen', bank: 'user', kategorie: 'pluckskeys', nr: 1 }]], ['.pm-nein', []], ['.pm-frage', []]]) {
    await ausgangslage();
    await oeffnen('user', 'pluckskeys');
    await page.click('#pm-liste .pm-zeile:nth-child(2) .pm-eimer');
    assert.deepEqual(await v(() => [document.querySelector('.pm-frage-text').textContent, document.activeElement.textContent]), ['DELETE THIS KOBBEL?', 'NO']);
    const mit = await mitschreiben(page);
    if (wahl === '.pm-frage') await page.locator('.pm-frage').click({ position: { x: 4, y: 4 } });
    else await page.click(wahl);
    assert.deepEqual(await mit(), senden, wahl);
    assert.equal(await v(() => document.querySelectorAll('.pm-frage').length), 0);
  }
});

test('Load event: the loaded key and name change nothing; any other empties the dice history and sets the expectation', { skip: ohneChromium }, async () => {
  await ausgangslage({ preset: { name: 'Zed Pad', bank: 'factory', kategorie: 'pads', nr: 2 } });
  let leerungen = 0;
  await v(() => { window.__leer = 0; const alt = window.__vorna.SLOT.wuerfelVerlaufLeeren; window.__vorna.SLOT.wuerfelVerlaufLeeren = () => { window.__leer++; alt(); }; window.__vorna.PM.erwartet = null; });
  for (const [p, erwartet] of [
    [{ bank: 'factory', kategorie: 'pads', nr: 2, name: 'zed PAD', modus: 3, level: 22 }, false],
    [{ bank: 'factory', kategorie: 'pads', nr: 1, name: 'zed pad', modus: 3, level: 20 }, true],
    [{ bank: 'factory', kategorie: 'pads', nr: 2, name: 'renamed', modus: 3, level: 22 }, true],
  ]) {
    await v(() => { window.__vorna.PM.erwartet = null; });
    await v(p => window.__vorna.presetLaedtSofort(p), p);
    if (erwartet) leerungen++;
    const r = await v(() => [window.__leer, window.__vorna.PM.erwartet && Math.round(window.__vorna.PM.erwartet.bis - performance.now())]);
    assert.deepEqual(r, [leerungen, erwartet ? 3000 : null], JSON.stringify(p));
  }
});

test('Save: ALREADY SAVED, the choice box with UPDATE CAPSULE and CATCH AS NEW, and the caught preset opened in rename', { skip: ohneChromium }, async () => {
  await ausgangslage({ preset: { name: 'MINE', bank: 'user', kategorie: 'pluckskeys', nr: 1 }, veraendert: false, kannUpdate: false });
  await v(() => { window.__gesagt = []; window.__vorna.SLOT.sprich = t => window.__gesagt.push(t); });
  let mit = await mitschreiben(page);
  await page.click('#ic-kapsel');
  assert.deepEqual(await mit(), [{ typ: 'presetSpeichern' }]);
  assert.deepEqual(await v(() => [window.__gesagt, document.querySelectorAll('.fang-decke').length]), [['ALREADY SAVED!'], 0]);

  await anwenden({ kannUpdate: true, level: 5, modus: 2, seed: 321, kobbelSaat: 654 });
  await page.click('#ic-kapsel');
  assert.deepEqual(await v(() => [document.getElementById('pm-wahl').hidden, document.getElementById('pm-wahl-update').textContent]), [false, 'UPDATE CAPSULEMINE']);
  await page.click('#ic-kapsel');
  assert.equal(await v(() => document.getElementById('pm-wahl').hidden), true, 'a second click closes the box');
  mit = await mitschreiben(page);
  await page.click('#ic-kapsel');
  await page.click('#pm-wahl-update');
  assert.deepEqual(await mit(), [{ typ: 'presetAktualisieren', bauform: 'RANDOM' }]);
  await laufe(page, 1500, 50);

  mit = await mitschreiben(page);
  await page.click('#ic-kapsel');
  await page.click('#pm-wahl-neu');
  assert.deepEqual(await mit(), [{ typ: 'presetSpeichern', modus: 2, level: 5, seed: 321, kobbelSaat: 654, bauform: 'RANDOM' }]);
  await anwenden({ presets: { user: { pluckskeys: [['mine', 2, 14, 401, false, 402]], pads: [], texture: [['new one', 2, 5, 321, false, 654]] } },
    presetNeu: { kategorie: 'texture', nr: 1 }, kannUpdate: false });
  await laufe(page, 600, 50);
  assert.equal(await v(() => window.__vorna.PM.offen), false, 'waits for the catch to end');
  await laufe(page, 260, 20);
  assert.deepEqual(await v(() => { const w = window.__vorna; return [w.PM.offen, w.PM.bank, w.PM.tab, w.PM.sel, w.PM.akt]; }), [true, 'user', 'texture', 0, 'user/texture/0']);
  await laufe(page, 80, 20);
  assert.deepEqual(await v(() => {
    const n = document.querySelector('#pm-liste .pm-zeile.geladen .pm-name');
    return [n.textContent, n.isContentEditable, document.activeElement === n, document.querySelector('.pm-zeile.geladen .pm-kat').classList.contains('blinken')];
  }), ['NEW ONE', true, true, true]);
  await page.keyboard.press('Escape');
  await laufe(page, 1500, 50);
});

test('Bar: arrows step through the category or the ALL order; name, "*" and UNTITLED', { skip: ohneChromium }, async () => {
  for (const [tab, geladen, taste, soll] of [
    ['pads', null, '#pl-zurueck', 'zed pad'],
    ['pads', null, '#pl-vor', 'KOBBEL 2'],
    ['all', null, '#pl-vor', 'Edith'],
    ['all', null, '#pl-zurueck', 'zed pad'],
    ['all', { name: 'KOBBEL 2', bank: 'factory', kategorie: 'pads', nr: 1 }, '#pl-vor', 'kobbel 10'],
    ['fav', null, '#pl-vor', 'kobbel 10'],
    ['texture', { name: 'ZED PAD', bank: 'factory', kategorie: 'pads', nr: 2 }, '#pl-vor', 'KOBBEL 2'],
    ['all', { name: 'MINE', bank: 'user', kategorie: 'pluckskeys', nr: 1 }, '#pl-vor', 'mine'],
  ]) {
    await ausgangslage({ preset: geladen });
    await v(t => { window.__vorna.PM.tab = t; }, tab);
    const mit = await mitschreiben(page);
    await page.click(taste);
    const fall = `${tab} ${geladen && geladen.name} ${taste}`;
    assert.deepEqual((await mit()).map(p => p.name), [soll], fall);
    assert.equal(await v(() => document.getElementById('pl-name').textContent), soll.toUpperCase(), fall);
    await laufe(page, 1400, 50);
  }
  for (const [z, name, stern] of [
    [{ preset: { name: 'Kobbel 2', bank: 'factory', kategorie: 'pads', nr: 1 }, veraendert: true }, 'KOBBEL 2', '*'],
    [{ preset: { name: 'Kobbel 2', bank: 'factory', kategorie: 'pads', nr: 1 }, veraendert: false }, 'KOBBEL 2', ''],
    [{ preset: null, veraendert: true }, 'UNTITLED', ''],
  ]) {
    await anwenden(z);
    await v(() => window.__vorna.plZeigen(true));
    assert.deepEqual(await v(() => [document.getElementById('pl-name').textContent, document.getElementById('pl-stern').textContent]), [name, stern], JSON.stringify(z));
  }
});
