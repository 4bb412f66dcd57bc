// The device shell: it fills the window at the ratio 1200 : 1631 and sits centred at any other.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { starteWirt, SEITE } from './hilfe/wirt.mjs';
import { chromiumDa, starteBrowser, offeneSeite, pixel, laufe, laedt } from './hilfe/browser.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const KOERPER = (() => {
  const m = readFileSync(join(SEITE, 'img', 'geraet.svg'), 'utf8').match(/id="koerper" fill="#([0-9A-Fa-f]{6})"/);
  return [0, 2, 4].map(i => parseInt(m[1].slice(i, i + 2), 16));
})();
const HINTERGRUND = [0x15, 0x18, 0x1d];

let browser, wirt;
before(async () => { if (chromiumDa) { browser = await starteBrowser(); wirt = await starteWirt(); } });
after(async () => { if (wirt) await wirt.schliesse(); if (browser) await browser.close(); });

const nahe = (ist, soll, toleranz, was) => assert.ok(Math.abs(ist - soll) <= toleranz, `${was}: ${ist} statt ${soll}`);
const farbe = (ist, soll, was) => soll.forEach((k, i) => nahe(ist[i], k, 3, `${was} Kanal ${i}`));

test('At 1200 x 1631 screen, EVOLVE and grip strip lie where the picture has them', { skip: ohneChromium }, async () => {
  const { page, kontext } = await offeneSeite(browser, wirt, { breite: 1200, hoehe: 1631 });
  try {
    const r = await page.evaluate(() => Object.fromEntries(['#main', '#hw-vorna', '#hw-fx', '#hw-mix', '.fzieh'].map(s => {
      const b = document.querySelector(s).getBoundingClientRect();
      return [s, [b.left, b.top, b.width, b.height]];
    })));
    for (const [s, soll] of [
      ['#main', [113.9, 198.0, 972.1, 1114.9]],
      ['.fzieh', [0, 0, 1200, 196.1]],
      ['#hw-vorna', [600 - 81, 1485.5 - 81, 162, 162]],
      ['#hw-fx', [336 - 63, 1485.5 - 63, 126, 126]],
      ['#hw-mix', [864 - 63, 1485.5 - 63, 126, 126]],
    ]) soll.forEach((v, i) => nahe(r[s][i], v, 0.5, `${s}[${i}]`));
    const ebenen = await page.evaluate(() => ['#main', '#geraet', '.fzieh', '#hw-vorna', '#cvW', '#cvFade', '.lcd']
      .map(s => getComputedStyle(document.querySelector(s)).zIndex));
    assert.deepEqual(ebenen, ['1', '3', '4', '5', '1', '2', '6']);
  } finally { await kontext.close(); }
});

test('The device body reaches every window edge at the ratio 1200 : 1631 and is centred at another', { skip: ohneChromium }, async () => {
  for (const [b, h] of [[1200, 1631], [647, 879]]) {
    const { page, kontext } = await offeneSeite(browser, wirt, { breite: b, hoehe: h });
    try {
      const bild = await page.screenshot();
      const p = await pixel(page, bild, [[1, h >> 1], [b - 2, h >> 1], [b >> 1, 1], [b >> 1, h - 2]]);
      p.forEach((px, i) => farbe(px, KOERPER, `${b}x${h} Rand ${i}`));
    } finally { await kontext.close(); }
  }
  const { page, kontext } = await offeneSeite(browser, wirt, { breite: 1000, hoehe: 800 });
  try {
    const s = 800 / 1631, rand = (1000 - 1200 * s) / 2;
    const bild = await page.screenshot();
    const p = await pixel(page, bild, [[2, 400], [997, 400], [Math.floor(rand) - 2, 400], [Math.ceil(1000 - rand) + 1, 400],
      [Math.ceil(rand) + 2, 400], [Math.floor(1000 - rand) - 3, 400], [500, 1], [500, 798]]);
    p.slice(0, 4).forEach((px, i) => farbe(px, HINTERGRUND, `1000x800 daneben ${i}`));
    p.slice(4).forEach((px, i) => farbe(px, KOERPER, `1000x800 Gerät ${i}`));
    const main = await page.evaluate(() => document.getElementById('main').getBoundingClientRect().toJSON());
    nahe(main.left + main.width / 2, 500, 0.5, 'Bildschirm mittig');
  } finally { await kontext.close(); }
});

test('Utilities: placeholders for missing ids, canvas sizing capped at ratio 2, a redraw 80 ms after the last resize', { skip: ohneChromium }, async () => {
  const kontext = await browser.newContext({ viewport: { width: 647, height: 879 }, deviceScaleFactor: 3 });
  const page = await kontext.newPage();
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  try {
    await page.goto(wirt.url);
    await page.waitForFunction(() => window.__vorna && window.__vorna.TOR.skript);
    const r = await page.evaluate(() => {
      const v = window.__vorna;
      const a = v.$('gibtEsNicht'), b = v.$('gibtEsNicht');
      const c = document.createElement('canvas');
      c.style.cssText = 'position:absolute;width:100.5px;height:0px';
      document.body.append(c);
      const m = v.sizeCanvas(c);
      const vorher = [c.width, c.height];
      const m2 = v.sizeCanvas(c);
      return { gleich: a === b, lose: !a.isConnected, echt: v.$('main') === document.getElementById('main'),
        w: m.w, h: m.h, px: vorher, gleichGross: [c.width, c.height], m2: [m2.w, m2.h], transform: m.ctx.getTransform().a,
        clamp: [v.clamp(-1), v.clamp(2), v.clamp(0.3), v.clamp(5, 0, 3), v.clamp(-9, -2, 2)] };
    });
    assert.deepEqual(r, { gleich: true, lose: true, echt: true, w: 100.5, h: 1, px: [201, 2], gleichGross: [201, 2], m2: [100.5, 1],
      transform: 2, clamp: [0, 1, 0.3, 3, -2] });

    for (let t = 0; t < 6000 && await laedt(page); t += 50) await laufe(page, 50);
    assert.equal(await laedt(page), false);
    // the drawing loop stands still while hidden, so only the resize redraw counts
    await page.evaluate(() => window.vorna.sichtbar(false));
    const bilder = () => page.evaluate(() => window.__vorna.zaehler.bilder);
    // a watcher of our own, called after the page's observer in the same rendering step
    await page.evaluate(() => { window.__groessen = 0; new ResizeObserver(() => { window.__groessen++; }).observe(document.body); });
    await page.waitForFunction(() => window.__groessen === 1);
    const groesse = async (b, h, n) => { await page.setViewportSize({ width: b, height: h }); await page.waitForFunction(n => window.__groessen === n, n); };
    const vorher = await bilder();
    await groesse(700, 900, 2);
    await page.clock.runFor(60);
    await groesse(720, 950, 3);
    await page.clock.runFor(60);
    assert.equal(await bilder(), vorher, 'not before 80 ms of quiet');
    await page.clock.runFor(30);
    assert.ok(await bilder() > vorher, 'redrawn once it was quiet for 80 ms');
  } finally { await kontext.close(); }
});

test('The caps on the buttons are the picture\'s own caps, in place; a press moves them down', { skip: ohneChromium }, async () => {
  const { page, kontext } = await offeneSeite(browser, wirt, { breite: 1200, hoehe: 1631 });
  try {
    await page.mouse.move(5, 5);
    const bereich = { x: 240, y: 1380, width: 720, height: 220 };
    const mit = await page.screenshot({ clip: bereich });
    await page.addStyleTag({ content: '.hw::before{visibility:hidden}' });
    const ohne = await page.screenshot({ clip: bereich });
    // the mean colour difference inside the visible part of each cap (its clip is 93 % of the radius)
    const abstand = await page.evaluate(async ([a, b, x0, y0]) => {
      const lade = async d => { const i = new Image(); i.src = 'data:image/png;base64,' + d; await i.decode(); const c = document.createElement('canvas');
        c.width = i.naturalWidth; c.height = i.naturalHeight; const x = c.getContext('2d'); x.drawImage(i, 0, 0); return x.getImageData(0, 0, c.width, c.height); };
      const [pa, pb] = [await lade(a), await lade(b)];
      let summe = 0, n = 0;
      for (const [cx, cy, r] of [[336, 1485.5, 63], [600, 1485.5, 81], [864, 1485.5, 63]])
        for (let y = Math.floor(cy - r); y <= cy + r; y++) for (let x = Math.floor(cx - r); x <= cx + r; x++) {
          if ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > (0.9 * r) ** 2) continue;
          const i = ((y - y0) * pa.width + (x - x0)) * 4;
          for (let k = 0; k < 3; k++) { summe += Math.abs(pa.data[i + k] - pb.data[i + k]); n++; }
        }
      return summe / n;
    }, [mit.toString('base64'), ohne.toString('base64'), bereich.x, bereich.y]);
    assert.ok(abstand <= 0.5, `cap copy off by ${abstand} per channel on average`);

    await page.addStyleTag({ content: '.hw::before{visibility:visible;transition:none!important}' });
    await page.mouse.move(600, 1485.5);
    await page.mouse.down();
    const gedrueckt = await page.evaluate(() => [document.getElementById('hw-vorna').classList.contains('drueck'), getComputedStyle(document.getElementById('hw-vorna'), '::before').transform]);
    await page.mouse.up();
    const los = await page.evaluate(() => document.getElementById('hw-vorna').classList.contains('drueck'));
    assert.equal(gedrueckt[0], true);
    assert.notEqual(gedrueckt[1], 'none');
    assert.equal(los, false);
  } finally { await kontext.close(); }
});
