// Against vorna_seitenhost: names from disk that carry every control character (and U+2028,
// U+2029) reach the page through the real bridge and channel: preset names, the factory library's
// folders and entries, a one-shot in a slot, the report text of a deletion, the level library's
// preset names; the page stays alive and shows each as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, readFileSync, renameSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { ohneHost, mitHost, mitschnitt, oeffneErstmals, wavBytes, ersterLevel, nutzerPresets, warteAuf, rahmenZahl } from './hilfe/seitenhost.mjs';

const ZEICHEN = [...Array.from({ length: 31 }, (_, i) => String.fromCharCode(i + 1)), '\u007f', '\u2028', '\u2029'];
const hex = c => c.charCodeAt(0).toString(16).padStart(2, '0');
const PRESETS = ZEICHEN.map(c => 'P' + hex(c) + c + 'X');
// every control character in one folder name and in the file names below it ("/" is none of them)
const ORDNER = 'Ordner' + ZEICHEN.join('');
const TOENE = ZEICHEN.map(c => 'Ton' + hex(c) + c + 'Y');

// Every frame received was JSON.
const keinKaputterRahmen = page => page.evaluate(() => window.__rahmen.filter(([r, d]) => {
  if (r !== 'ein') return false;
  try { JSON.parse(d); return false; } catch (e) { return true; }
}).length);

test('Against vorna_seitenhost: control characters in names from disk arrive as text, the page alive', { skip: ohneHost }, async () => {
  const anlegen = wurzel => {
    mkdirSync(join(wurzel, 'Presets', 'Pads'), { recursive: true });
    for (const n of PRESETS) writeFileSync(join(wurzel, 'Presets', 'Pads', n + '.vorna'), '<?xml version="1.0"?><kein/>');
    const ordner = join(wurzel, 'Werk', 'One-Shots', ORDNER);
    mkdirSync(ordner, { recursive: true });
    for (const n of TOENE) writeFileSync(join(ordner, n + '.wav'), wavBytes(2205, 400));
  };
  await mitHost({}, async (page, url) => {
    const fehler = [];
    page.on('pageerror', e => fehler.push(String(e)));
    await page.addInitScript(mitschnitt);
    // the full state carries all of it: the page opens only when it could read that frame
    await oeffneErstmals(page, url);
    const v = (fn, arg) => page.evaluate(fn, arg);

    // preset names, each a row holding its name as text
    await page.waitForFunction(n => window.__stand.presets?.user?.pads?.length === n, PRESETS.length, { timeout: 10000 });
    await v(() => { const w = window.__vorna; w.PM.bank = 'user'; w.PM.tab = 'pads'; w.PM.sel = 0; w.pmAuf(true); });
    const zeilen = await v(() => [...document.querySelectorAll('#pm-liste .pm-zeile:not(.pm-init) .pm-name')]
      .map(e => ({ text: e.textContent, kinder: e.children.length })));
    assert.deepEqual(zeilen.map(z => z.text).sort(), PRESETS.map(n => n.toUpperCase()).sort());
    assert.ok(zeilen.every(z => z.kinder === 0));
    await v(() => window.__vorna.pmAuf(false));

    // the factory library: entries as listed, shown in the library view
    await page.waitForFunction(n => Object.values(window.__stand.bibliothek?.factory || {}).flat().filter(x => x.startsWith('TON')).length === n,
      TOENE.length, { timeout: 20000 });
    const [kategorie] = await v(() => Object.entries(window.__stand.bibliothek.factory).find(([, l]) => l.some(x => x.startsWith('TON'))));
    const gelistet = await v(k => window.__stand.bibliothek.factory[k].filter(x => x.startsWith('TON')), kategorie);
    assert.deepEqual(gelistet.slice().sort(), TOENE.map(n => n.toUpperCase()).sort());
    await v(() => { window.__vorna.zeigeAnsicht('welle'); document.getElementById('q-lib').click(); document.getElementById('bib-factory').click(); });
    await v(k => { const knopf = [...document.querySelectorAll('#bib button')].find(b => b.textContent === k); if (knopf) knopf.click(); }, kategorie);
    const gezeigt = await v(() => [...document.querySelectorAll('.bib-eintrag .bib-name')].map(e => e.textContent));
    for (const n of TOENE) assert.ok(gezeigt.includes(n.toUpperCase()), 'library row ' + JSON.stringify(n));

    // a one-shot from there in slot 1
    const bel = TOENE.find(n => n.includes('\u0007')).toUpperCase();
    await v(([k, n]) => window.__vorna.melde('oneShotLaden', { platz: 1, quelle: 'factory', kategorie: k, name: n }), [kategorie, bel]);
    await page.waitForFunction(n => window.__stand.slots?.[0]?.name === n, bel, { timeout: 20000 });
    assert.ok(await v(n => document.querySelector('.slot[data-platz="1"]').textContent.includes(n), bel), 'the slot shows its name');

    // a report text naming a preset
    const name = PRESETS.find(n => n.includes('\u001b')).toUpperCase();
    const nr = 1 + await v(n => window.__stand.presets.user.pads.findIndex(e => e[0] === n), name);
    assert.ok(nr > 0);
    await v(nr => window.__vorna.melde('presetLoeschen', { bank: 'user', kategorie: 'pads', nr }), nr);
    const soll = 'Preset "' + PRESETS.find(n => n.includes('\u001b')) + '" moved to the recycle bin.';
    await page.waitForFunction(t => window.__stand.hinweis === t, soll, { timeout: 10000 });
    assert.equal(await v(() => document.getElementById('naechst-marke').textContent), soll);

    // every frame was JSON, nothing went wrong on the page
    assert.equal(await keinKaputterRahmen(page), 0);
    assert.deepEqual(fehler, []);
  }, anlegen);
});

// The level library lists each stored level by its preset's file name. The product's own rename
// leaves control characters out (and keeps U+2028/U+2029); a preset renamed outside, as a file
// manager does, keeps all of them: one name holds them all (each level key is listed once, so
// copies of one preset would show a single row).
const EBENE = 'Ebene' + ZEICHEN.join('');

test('Against vorna_seitenhost: control characters in level names reach the level library as text, the page alive', { skip: ohneHost }, async () => {
  await mitHost({}, async (page, url, wurzel) => {
    const fehler = [];
    page.on('pageerror', e => fehler.push(String(e)));
    await page.addInitScript(mitschnitt);
    await oeffneErstmals(page, url);
    const stand = await ersterLevel(page);
    const t = stand.zonen.findIndex(z => z && z.leer !== true);
    assert.ok(t >= 0, 'a track holds the level');
    const v = (fn, arg) => page.evaluate(fn, arg);

    // caught as a preset: the product's own file, its levels' audio beside it
    await v(() => window.__vorna.zeigeAnsicht('wesen'));
    await page.locator('#ic-kapsel').click();
    const [datei] = await warteAuf(() => { const l = nutzerPresets(wurzel); return l.length && l; }, 10000, 'the caught preset on disk');
    const kategorie = datei.split('/')[0];
    // the page opens the caught row in rename once the catch is over; Escape keeps its name
    await page.waitForFunction(() => !document.getElementById('pm').hidden && document.activeElement?.isContentEditable, null, { timeout: 10000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !window.__vorna.PM.umbenennen);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('pm').hidden);

    // Opens the track's level library on ALL and answers its rows once one shows `name`.
    const bibliothekZeilen = async name => {
      await v(() => { window.__vorna.zeigeAnsicht('welle'); document.getElementById('q-gen').click(); });
      if (await v(() => !!document.getElementById('lbib'))) await page.locator(`.zone[data-nr="${t}"] .zone-buch`).click();
      await page.locator(`.zone[data-nr="${t}"] .zone-buch`).click();
      await page.locator('#lbib .lbib-gruppe[data-gruppe="ALL"]').click();
      await page.waitForFunction(n => [...document.querySelectorAll('#lbib .lbib-zeile[data-index] .lbib-name')].some(e => e.textContent === n),
        name, { timeout: 10000 });
      return v(() => [...document.querySelectorAll('#lbib .lbib-zeile[data-index] .lbib-name')].map(e => ({ text: e.textContent, kinder: e.children.length })));
    };

    // the page's rename: control characters dropped, U+2028 and U+2029 kept, on disk and in the library
    const umbenannt = 'GLOCKE\u2028\u2029X';
    const schluessel = kategorie.toLowerCase().replace('-', '');
    const nr = 1 + await v(([k, n]) => window.__stand.presets.user[k].findIndex(e => e[0] === n), [schluessel, datei.split('/')[1].replace(/\.vorna$/, '')]);
    assert.ok(nr > 0, 'the caught preset in the list');
    await v(([k, nr]) => window.__vorna.melde('presetUmbenennen', { bank: 'user', kategorie: k, nr, name: ' Glocke\u0007\u2028\u001b\u2029x ' }),
      [schluessel, nr]);
    await warteAuf(() => existsSync(join(wurzel, 'Presets', kategorie, umbenannt + '.vorna')), 10000, 'the preset renamed by the page');
    assert.deepEqual(nutzerPresets(wurzel), [`${kategorie}/${umbenannt}.vorna`]);
    const erste = await bibliothekZeilen(umbenannt);
    assert.ok(erste.length >= 1 && erste.every(z => z.text === umbenannt && z.kinder === 0), JSON.stringify(erste));

    // renamed outside the product, its audio folder with it: every control character in the name
    const ordner = join(wurzel, 'Presets', kategorie);
    renameSync(join(ordner, umbenannt + '.vorna-audio'), join(ordner, EBENE + '.vorna-audio'));
    renameSync(join(ordner, umbenannt + '.vorna'), join(ordner, EBENE + '.vorna'));
    const zeilen = await bibliothekZeilen(EBENE.toUpperCase());
    assert.equal(zeilen.length, erste.length, 'every level of the preset still listed');
    assert.ok(zeilen.every(z => z.text === EBENE.toUpperCase() && z.kinder === 0), JSON.stringify(zeilen));
    assert.ok((await v(() => window.__rahmen.filter(([r, d]) => r === 'ein' && d.includes('"vornaBibliothek"')).map(([, d]) => JSON.parse(d))))
      .some(f => f.p.ebenen.some(e => e.preset === EBENE)), 'the frame carried the name as it is on disk');

    // a favourite of it: the editor marks it, the row shows under FAVORITES, and the favourites file
    // (keys read back, the preset name a note beside them) stays XML: what XML cannot hold is U+FFFD
    const ab = await rahmenZahl(page);
    await page.locator('#lbib .lbib-zeile[data-index] .lbib-stern').first().click();
    await page.waitForFunction(([ab, n]) => window.__rahmen.slice(ab).some(([r, d]) => r === 'ein' && d.includes('"vornaBibliothek"')
      && JSON.parse(d).p.ebenen.some(e => e.preset === n && e.favorit === true)), [ab, EBENE], { timeout: 10000 });
    await page.locator('#lbib .lbib-gruppe[data-gruppe="FAVORITES"]').click();
    await page.waitForFunction(n => [...document.querySelectorAll('#lbib .lbib-zeile[data-index] .lbib-name')].some(e => e.textContent === n),
      EBENE.toUpperCase(), { timeout: 10000 });
    const favoriten = await warteAuf(() => { try { return readFileSync(join(wurzel, 'Einstellungen', 'Ebenen-Favoriten.xml'), 'utf8'); } catch (e) { return ''; } },
      10000, 'the favourites file');
    const gelesen = await v(x => {
      const d = new DOMParser().parseFromString(x, 'application/xml');
      return d.querySelector('parsererror') ? null : [...d.querySelectorAll('F')].map(f => f.getAttribute('preset'));
    }, favoriten);
    assert.deepEqual(gelesen, [[...EBENE].map(c => (c < ' ' && !'\t\n\r'.includes(c) ? '\ufffd' : c)).join('')], favoriten);

    assert.equal(await keinKaputterRahmen(page), 0);
    assert.deepEqual(fehler, []);
  });
});
