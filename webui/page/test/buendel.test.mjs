// The bundled files: fonts and licences as the packages ship them, the fonts style sheet,
// the built page and the device picture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { starteWirt, SEITE, BUENDEL } from './hilfe/wirt.mjs';
import { chromiumDa, starteBrowser, neueSeite } from './hilfe/browser.mjs';
import { baueSeite } from '../build.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const paket = createRequire(import.meta.url);
const lies = p => readFileSync(join(SEITE, p));

const SCHRIFTEN = [
  ['Atkinson Hyperlegible', 400, 'AtkinsonHyperlegible-400.woff2', '@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-400-normal.woff2'],
  ['Atkinson Hyperlegible', 700, 'AtkinsonHyperlegible-700.woff2', '@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-700-normal.woff2'],
  ['Chakra Petch', 500, 'ChakraPetch-500.woff2', '@fontsource/chakra-petch/files/chakra-petch-latin-500-normal.woff2'],
  ['Chakra Petch', 600, 'ChakraPetch-600.woff2', '@fontsource/chakra-petch/files/chakra-petch-latin-600-normal.woff2'],
  ['Chakra Petch', 700, 'ChakraPetch-700.woff2', '@fontsource/chakra-petch/files/chakra-petch-latin-700-normal.woff2'],
  ['Silkscreen', 400, 'Silkscreen-400.woff2', '@fontsource/silkscreen/files/silkscreen-latin-400-normal.woff2'],
];
const BEREICH = 'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD';

let browser, wirt;
before(async () => { if (chromiumDa) { browser = await starteBrowser(); wirt = await starteWirt(); } });
after(async () => { if (wirt) await wirt.schliesse(); if (browser) await browser.close(); });

test('Fonts and licence texts are the packages\' own files', () => {
  for (const [, , datei, quelle] of SCHRIFTEN) assert.ok(lies('fonts/' + datei).equals(readFileSync(paket.resolve(quelle))), datei);
  for (const [ofl, pkg] of [['AtkinsonHyperlegible', 'atkinson-hyperlegible'], ['ChakraPetch', 'chakra-petch'], ['Silkscreen', 'silkscreen']]) {
    assert.ok(lies(`fonts/OFL-${ofl}.txt`).equals(readFileSync(paket.resolve(`@fontsource/${pkg}/LICENSE`))), ofl);
  }
  for (const [name, pfad] of Object.entries(BUENDEL)) assert.ok(lies(pfad).length > 0, name);
});

test('fonts.css declares the six faces in order, blocking, with the Latin range', () => {
  const css = lies('fonts/fonts.css').toString('utf8');
  assert.match(css, /^\/\*[^\n]*SIL Open Font License 1\.1[^\n]*Latin[^\n]*\*\/\n/);
  const regeln = [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(m => Object.fromEntries(
    m[1].split(';').filter(s => s.trim()).map(s => { const i = s.indexOf(':'); return [s.slice(0, i).trim(), s.slice(i + 1).trim()]; })));
  assert.deepEqual(regeln.map(r => [r['font-family'], Number(r['font-weight']), r.src]),
    SCHRIFTEN.map(([f, w, d]) => [`"${f}"`, w, `url("${d}") format("woff2")`]));
  for (const r of regeln) {
    assert.equal(r['font-style'], 'normal');
    assert.equal(r['font-display'], 'block');
    assert.equal(r['unicode-range'].replace(/\s/g, ''), BEREICH);
  }
});

test('index.html: document type first, CRLF only, UTF-8, rebuilt to the same bytes; no markup from strings', () => {
  const seite = lies('index.html');
  assert.ok(seite.subarray(0, 17).equals(Buffer.from('<!DOCTYPE html>\r\n')));
  const text = new TextDecoder('utf-8', { fatal: true }).decode(seite);
  assert.equal(/\r(?!\n)|(?<!\r)\n/.test(text), false, 'only CRLF line ends');
  assert.ok(baueSeite().equals(seite), 'index.html is what build.mjs writes from src/');
  assert.equal((text.match(/<script\b/g) || []).length, 1);
  const quellen = [];
  const sammle = d => { for (const e of readdirSync(d, { withFileTypes: true })) e.isDirectory() ? sammle(join(d, e.name)) : quellen.push(join(d, e.name)); };
  sammle(join(SEITE, 'src'));
  for (const q of quellen) assert.doesNotMatch(readFileSync(q, 'utf8'), /innerHTML|outerHTML|insertAdjacentHTML|document\.write/, q);
});

test('Head and body markup in their order; every bundled file answers; the six fonts load', { skip: ohneChromium }, async () => {
  const { page, kontext } = await neueSeite(browser);
  try {
    await page.goto(wirt.url);
    const kopf = await page.evaluate(text => {
      const d = new DOMParser().parseFromString(text, 'text/html');
      const k = [...d.head.children].map(e => [e.tagName.toLowerCase(),
        e.getAttribute('charset') || e.getAttribute('content') || e.getAttribute('rel') || (e.tagName === 'TITLE' ? e.textContent : e.tagName === 'STYLE' ? (e.textContent.includes('vornaNotauf') ? 'notauf' : 'stil') : ''),
        e.tagName === 'LINK' ? [e.getAttribute('href'), e.getAttribute('as'), e.getAttribute('type'), e.hasAttribute('crossorigin')] : null]);
      const geraet = d.getElementById('device');
      return {
        html: d.documentElement.className, k,
        wrap: d.body.firstElementChild.className + '>' + geraet.parentElement.className,
        geraet: [...geraet.children].map(e => e.id || e.className),
        bild: d.getElementById('geraet').getAttribute('src'),
        schirm: [...d.getElementById('main').children].map(e => e.id || e.className),
        an: d.getElementById('hw-vorna').classList.contains('an'),
        namen: ['hw-fx', 'hw-vorna', 'hw-mix'].map(id => d.getElementById(id).getAttribute('aria-label')),
        tabs: ['tab-wesen', 'tab-welle'].map(id => d.getElementById(id).textContent),
      };
    }, lies('index.html').toString('utf8'));
    assert.deepEqual(kopf, {
      html: 'laedt',
      k: [['meta', 'utf-8', null], ['meta', 'width=device-width,initial-scale=1', null], ['title', 'VORNA!', null], ['style', 'notauf', null],
        ['link', 'preload', ['fonts/Silkscreen-400.woff2', 'font', 'font/woff2', true]], ['link', 'stylesheet', ['fonts/fonts.css', null, null, false]],
        ['style', 'stil', null]],
      wrap: 'wrap>wrap',
      geraet: ['main', 'hw-fx', 'hw-vorna', 'hw-mix', 'geraet', 'fzieh'],
      bild: 'img/geraet.webp?v=4',
      schirm: ['cv', 'tabs', 'lcd'],
      an: true,
      namen: ['FX', 'EVOLVE', 'MIX'],
      tabs: ['KOBBELS', 'ONE-SHOTS'],
    });
    const status = await page.evaluate(async pfade => Promise.all(pfade.map(p => fetch(p).then(r => [r.status, r.headers.get('content-type')]))),
      ['', 'index.html?x=1#top', 'img/geraet.webp?v=4', 'fonts/fonts.css', 'a/b/fonts.css', 'fonts/OFL-ChakraPetch.txt', 'index%2Ehtml', 'fonts.CSS', '../x', 'nichts.js']);
    assert.deepEqual(status, [[200, 'text/html'], [200, 'text/html'], [200, 'image/webp'], [200, 'text/css'], [200, 'text/css'], [200, 'text/plain'],
      [200, 'text/html'], [404, 'text/plain'], [404, 'text/plain'], [404, 'text/plain']]);
    const schriften = await page.evaluate(async () => {
      await Promise.all([...document.fonts].map(f => f.load().catch(() => {})));
      return [...document.fonts].map(f => [f.family.replace(/"/g, ''), f.weight, f.status]);
    });
    // the six bundled faces, then the same six for the page's symbols (carried in the page)
    assert.deepEqual(schriften, [...SCHRIFTEN, ...SCHRIFTEN].map(([f, w]) => [f, String(w), 'loaded']));
  } finally { await kontext.close(); }
});

test('Device picture: 1320 x 1751, transparent rim and screen, opaque body and caps', { skip: ohneChromium }, async () => {
  const { page, kontext } = await neueSeite(browser);
  try {
    await page.goto(wirt.url);
    const r = await page.evaluate(async () => {
      const img = new Image();
      img.src = 'img/geraet.webp?v=4';
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const a = ctx.getImageData(0, 0, c.width, c.height).data;
      const alpha = (x, y) => a[(y * c.width + x) * 4 + 3];
      let randMax = 0, schirmMax = 0;
      for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) {
        if (x < 60 || y < 60 || x >= c.width - 60 || y >= c.height - 60) randMax = Math.max(randMax, alpha(x, y));
      }
      // the screen shrunk by 3 px on every side, rounded corners included (pixel centres)
      const [sx, sy, sw, sh, sr] = [173.9 + 3, 258 + 3, 972.1 - 6, 1114.9 - 6, 33.6 - 3];
      const innen = (px, py) => {
        const dx = Math.max(sx + sr - px, 0, px - (sx + sw - sr)), dy = Math.max(sy + sr - py, 0, py - (sy + sh - sr));
        return px >= sx && px <= sx + sw && py >= sy && py <= sy + sh && dx * dx + dy * dy <= sr * sr;
      };
      let schirmPunkte = 0;
      for (let y = 250; y < 1380; y++) for (let x = 170; x < 1150; x++) {
        if (innen(x + 0.5, y + 0.5)) { schirmPunkte++; schirmMax = Math.max(schirmMax, alpha(x, y)); }
      }
      const koerper = [[70, 875], [1250, 875], [660, 70], [660, 1681], [140, 240], [1180, 240], [160, 1400], [1160, 1600], [528, 1545], [792, 1545], [660, 200]]
        .map(([x, y]) => alpha(x, y));
      const kappen = [[396, 1545], [660, 1545], [924, 1545]].map(([x, y]) => alpha(x, y));
      return { w: c.width, h: c.height, randMax, schirmMax, koerper, kappen, schirm: schirmPunkte > 1000000 };
    });
    assert.deepEqual(r, { w: 1320, h: 1751, randMax: 0, schirmMax: 0, koerper: Array(11).fill(255), kappen: [255, 255, 255], schirm: true });
  } finally { await kontext.close(); }
});
