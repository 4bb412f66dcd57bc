// End to end through the presets: the page's save button, rename, browser and preset bar against
// vorna_seitenhost, the files in the data root's user preset folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { ohneHost, mitHost, mitschnitt, oeffneErstmals, ersterLevel, rahmenZahl, befehle, zustaende, nutzerPresets, warteAuf } from './hilfe/seitenhost.mjs';

// The name in the browser's row of that name (a click there loads; the row's middle is its category button).
const zeilenName = (page, name) => page.locator('#pm-liste .pm-zeile:not(.pm-init) .pm-name').getByText(name, { exact: true });

// Clicks the row's name; the editor announces the load, loads it in its tick (klangBereit comes
// again once the sound is ready) and names it as the current preset.
async function ladeZeile(page, name) {
  const ab = await rahmenZahl(page);
  await zeilenName(page, name).click();
  await page.waitForFunction(([ab, n]) => {
    const spaeter = window.__rahmen.slice(ab).filter(([r]) => r === 'ein').map(([, d]) => JSON.parse(d));
    const i = spaeter.findIndex(f => f.e === 'vornaPresetLaedt' && f.p?.name === n);
    return i >= 0 && spaeter.slice(i).some(f => f.e === 'vornaZustand' && f.p?.klangBereit === true) && window.__stand.preset?.name === n;
  }, [ab, name], { timeout: 20000 });
  const laden = (await befehle(page, ab)).filter(b => b.typ === 'presetLaden');
  assert.deepEqual(laden.map(({ bank, name }) => ({ bank, name })), [{ bank: 'user', name }]);
}

const BOESE = '<img src=x onerror=window.__xss=1>';

test('Against vorna_seitenhost: catch as new, rename, load another and back; a file name with markup is listed as text', { skip: ohneHost }, async () => {
  const legeBoesesPresetAb = wurzel => {
    mkdirSync(join(wurzel, 'Presets', 'Pads'), { recursive: true });
    writeFileSync(join(wurzel, 'Presets', 'Pads', BOESE + '.vorna'), '<?xml version="1.0"?><kein/>');
  };
  await mitHost({}, async (page, url, wurzel) => {
    const fehler = [];
    page.on('pageerror', e => fehler.push(String(e)));
    await page.addInitScript(mitschnitt);
    await oeffneErstmals(page, url);

    // The file placed before the start: its row holds the name as text, no element made from it.
    await page.waitForFunction(() => window.__stand.presets?.user?.pads?.length === 1, null, { timeout: 10000 });
    await page.locator('#ic-presets').click();
    await page.waitForFunction(() => !document.getElementById('pm').hidden, null, { timeout: 20000 });
    // The way to the row is not what is tested: a click a busy page did not take is given again.
    for (let versuch = 0; ; versuch++) {
      await page.locator('#pm-bank-user').click();
      await page.locator('#pm-tab-pads').click();
      const dort = await page.waitForFunction(() => window.__vorna.PM.bank === 'user' && window.__vorna.PM.tab === 'pads',
        null, { timeout: 5000 }).then(() => true, () => false);
      if (dort || versuch >= 2) break;
    }
    // The row may come after the tab's click (the list follows the host's answer): wait for it, not for a speed.
    const zeile = await page.waitForFunction(n => [...document.querySelectorAll('#pm-liste .pm-zeile:not(.pm-init) .pm-name')]
      .some(e => e.textContent === n), BOESE.toUpperCase(), { timeout: 20000 }).then(() => true, () => false);
    assert.ok(zeile, 'the row of the file with markup: ' + await page.evaluate(() => JSON.stringify({
      offen: !document.getElementById('pm').hidden, bank: window.__vorna.PM.bank, tab: window.__vorna.PM.tab,
      koll: window.__vorna.PM.koll, pads: window.__vorna.PM.liste.user?.pads?.length, stand: window.__stand.presets?.user?.pads?.length,
      zeilen: [...document.querySelectorAll('#pm-liste .pm-name')].map(e => e.textContent) })));
    const boese = await page.evaluate(() => [...document.querySelectorAll('#pm-liste .pm-zeile:not(.pm-init) .pm-name')]
      .map(e => ({ text: e.textContent, kinder: e.children.length })));
    assert.deepEqual(boese, [{ text: BOESE.toUpperCase(), kinder: 0 }]);
    assert.equal(await page.locator('#pm img, #pleiste img').count(), 0);
    assert.deepEqual(await page.evaluate(() => [typeof window.__xss, typeof window.__XSS]), ['undefined', 'undefined'], 'no handler ran');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('pm').hidden);

    await ersterLevel(page);
    await page.evaluate(() => window.__vorna.zeigeAnsicht('wesen'));
    const vorher = nutzerPresets(wurzel);

    // CATCH AS NEW: a new file, and the USER bank opens on its row in rename.
    let ab = await rahmenZahl(page);
    await page.locator('#ic-kapsel').click();
    const fang = (await befehle(page, ab)).filter(b => b.typ === 'presetSpeichern');
    assert.equal(fang.length, 1);
    assert.deepEqual([fang[0].level, fang[0].bauform], [1, 'RANDOM']);
    const neue = await warteAuf(() => { const l = nutzerPresets(wurzel).filter(n => !vorher.includes(n)); return l.length && l; },
      10000, 'the caught preset on disk');
    assert.equal(neue.length, 1, neue.join());
    const neu = neue[0];
    assert.match(neu, /^(Plucks-Keys|Pads|Texture)\/(GLITCH|MOVEMENT|RANDOM|AMBIENT|BODY|WEIRD) LV1\.vorna$/);
    const [kategorie, datei] = neu.split('/');
    const fangName = datei.replace(/\.vorna$/, '');
    await page.waitForFunction(n => {
      const el = document.activeElement;
      return !document.getElementById('pm').hidden && window.__vorna.PM.bank === 'user' && el && el.classList.contains('pm-name')
        && el.isContentEditable && el.textContent === n && el.closest('.pm-zeile').classList.contains('gewaehlt')
        && el.closest('.pm-zeile').dataset.key === window.__vorna.PM.akt;
    }, fangName, { timeout: 10000 });

    // A typed name and Enter rename the file.
    ab = await rahmenZahl(page);
    await page.keyboard.type('  mein   fang ');
    await page.keyboard.press('Enter');
    const umbenennen = (await befehle(page, ab)).filter(b => b.typ === 'presetUmbenennen');
    assert.deepEqual(umbenennen.map(({ bank, name }) => ({ bank, name })), [{ bank: 'user', name: 'MEIN FANG' }]);
    await warteAuf(() => existsSync(join(wurzel, 'Presets', kategorie, 'MEIN FANG.vorna')) && !existsSync(join(wurzel, 'Presets', neu)),
      10000, 'the file renamed');

    // Another preset: the die rolls the effects (the level locked), which changes this one; the
    // second catch goes through the choice the save button then offers.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('pm').hidden);
    await page.locator('#lv-schloss').click();
    await page.locator('#ic-wuerfel').click();
    await page.waitForFunction(() => window.__stand.kannUpdate === true, null, { timeout: 10000 });
    await page.locator('#ic-kapsel').click();
    await page.locator('#pm-wahl-neu').click();
    await warteAuf(() => existsSync(join(wurzel, 'Presets', neu)), 10000, 'the second caught preset on disk');
    await page.waitForFunction(n => document.activeElement?.isContentEditable && document.activeElement.textContent === n, fangName, { timeout: 10000 });
    await page.keyboard.press('Escape');   // keeps its name
    await page.waitForFunction(() => !window.__vorna.PM.umbenennen);

    // Load the other one, then this one: its name in the preset bar.
    await ladeZeile(page, fangName);
    await ladeZeile(page, 'MEIN FANG');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('pm').hidden && !document.getElementById('pleiste').hidden);
    assert.equal(await page.locator('#pl-name').textContent(), 'MEIN FANG');
    assert.equal(await page.locator('#pl-stern').textContent(), '', 'just loaded: not changed');
    assert.deepEqual(nutzerPresets(wurzel), [`Pads/${BOESE}.vorna`, neu, `${kategorie}/MEIN FANG.vorna`].sort());

    // Whenever a frame brought the preset or the list, the preset the page then knew stood in the
    // list at its address (after the rename too, when the list comes again with it).
    const bekannt = {}, daneben = [];
    for (const z of await zustaende(page)) {
      Object.assign(bekannt, z);
      if (!('preset' in z || 'presets' in z) || !bekannt.preset) continue;
      const { name, bank, kategorie: kat, nr } = bekannt.preset;
      if (bekannt.presets?.[bank]?.[kat]?.[nr - 1]?.[0] !== name) daneben.push(JSON.stringify(bekannt.preset));
    }
    assert.deepEqual(daneben, []);
    assert.deepEqual(fehler, []);
  }, legeBoesesPresetAb);
});
