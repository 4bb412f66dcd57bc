// Against vorna_seitenhost: names from disk that carry every control character (and U+2028,
// U+2029) reach the page through the real bridge and channel: preset names, the factory library's
// folders and entries, a one-shot in a slot, the report text of a deletion; the page stays alive
// and shows each as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ohneHost, mitHost, mitschnitt, oeffneErstmals, wavBytes } from './hilfe/seitenhost.mjs';

const ZEICHEN = [...Array.from({ length: 31 }, (_, i) => String.fromCharCode(i + 1)), '\u007f', '\u2028', '\u2029'];
const hex = c => c.charCodeAt(0).toString(16).padStart(2, '0');
const PRESETS = ZEICHEN.map(c => 'P' + hex(c) + c + 'X');
// every control character in one folder name and in the file names below it ("/" is none of them)
const ORDNER = 'Ordner' + ZEICHEN.join('');
const TOENE = ZEICHEN.map(c => 'Ton' + hex(c) + c + 'Y');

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
    assert.deepEqual(await v(() => window.__rahmen.filter(([r, d]) => { if (r !== 'ein') return false; try { JSON.parse(d); return false; } catch (e) { return true; } }).length), 0);
    assert.deepEqual(fehler, []);
  }, anlegen);
});
