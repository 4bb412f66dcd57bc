// Debian's Chromium, headless, driven by playwright-core (no browser download).
import { chromium } from 'playwright-core';
import { existsSync } from 'node:fs';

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
  if (uhr) await page.clock.install({ time: 0 });
  return { page, kontext, fehler };
}

// Moves the page's clock on in small steps, giving real promises (fonts, decoding) time between them.
export async function laufe(page, ms, schritt = 20) {
  for (let t = 0; t < ms; t += schritt) {
    await page.clock.runFor(Math.min(schritt, ms - t));
    await new Promise(r => setTimeout(r, 2));
  }
}

export const laedt = page => page.evaluate(() => document.documentElement.classList.contains('laedt'));
