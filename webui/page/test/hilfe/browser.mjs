// Debian's Chromium, headless, driven by playwright-core (no browser download).
import { chromium } from 'playwright-core';
import { existsSync } from 'node:fs';
import { before, after } from 'node:test';
import { starteWirt } from './wirt.mjs';

export const CHROMIUM = process.env.VORNA_CHROMIUM || '/usr/bin/chromium';
export const chromiumDa = existsSync(CHROMIUM);

export async function starteBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox', '--disable-gpu'] });
}

// A fresh context per test: viewport in CSS pixels at device pixel ratio 1.
export async function neueSeite(browser, { breite = 647, hoehe = 879, skripte = true, uhr = false } = {}) {
  const kontext = await browser.newContext({ viewport: { width: breite, height: hoehe }, deviceScaleFactor: 1, javaScriptEnabled: skripte });
  const page = await kontext.newPage();
  const fehler = [];
  page.on('pageerror', e => fehler.push(String(e)));
  // the page's clock stands still; only the test moves it
  if (uhr) { await page.clock.install({ time: 0 }); await page.clock.pauseAt(1000); }
  return { page, kontext, fehler };
}

// Moves the page's clock on in small steps, giving real promises (fonts, decoding) time between them.
export async function laufe(page, ms, schritt = 20) {
  for (let t = 0; t < ms; t += schritt) {
    await page.clock.runFor(Math.min(schritt, ms - t));
    await new Promise(r => setTimeout(r, 5));
  }
}

export const laedt = page => page.evaluate(() => document.documentElement.classList.contains('laedt'));

// Loads the page from the fake editor (which answers bereit with a full state) and waits for the reveal.
export async function offeneSeite(browser, wirt, optionen = {}) {
  const s = await neueSeite(browser, optionen);
  const auf = () => wirt.vorna().filter(p => p.typ === 'aufgedeckt').length;
  const vorher = auf();
  await s.page.goto(wirt.url);
  await wirt.erwarte(() => auf() > vorher, 8000);
  if (!optionen.uhr) await s.page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
  return s;
}

// Reads pixels of a PNG (a screenshot) through a canvas of the given page: [[r, g, b, a], ...].
export async function pixel(page, png, punkte) {
  return page.evaluate(async ([daten, punkte]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + daten;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth; c.height = img.naturalHeight;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return punkte.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data));
  }, [png.toString('base64'), punkte]);
}

// One browser, one fake editor and one revealed page shared by the tests of a file.
// vorbereiten(page) runs once the page is open.
export function gemeinsameSeite(optionen = {}, vorbereiten = null) {
  const g = {};
  before(async () => {
    if (!chromiumDa) return;
    g.browser = await starteBrowser();
    g.wirt = await starteWirt();
    g.seite = await offeneSeite(g.browser, g.wirt, optionen);
    g.page = g.seite.page;
    if (vorbereiten) await vorbereiten(g.page);
  });
  after(async () => {
    if (g.seite) await g.seite.kontext.close();
    if (g.wirt) await g.wirt.schliesse();
    if (g.browser) await g.browser.close();
  });
  return g;
}

// A page on its own paused clock, past the handshake (the reveal waits for the clock, so it is not awaited).
export async function seiteMitUhr(browser, wirt, optionen = {}) {
  const s = await neueSeite(browser, Object.assign({}, optionen, { uhr: true }));
  await s.page.goto(wirt.url);
  await wirt.erwarte(w => w.vorna().some(p => p.typ === 'bereit'));
  await laufe(s.page, 100);
  return s;
}
