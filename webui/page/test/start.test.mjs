// Start-up handshake and the reveal gate.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { starteWirt } from './hilfe/wirt.mjs';
import { chromiumDa, starteBrowser, neueSeite, laufe, laedt } from './hilfe/browser.mjs';
import { volleZustand } from './hilfe/zustaende.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let browser;
before(async () => { if (chromiumDa) browser = await starteBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('Handshake: bereit, then rezeptHolen, nothing else while building; one reveal after the full state', { skip: ohneChromium }, async () => {
  const wirt = await starteWirt();
  wirt.antwort('bereit', null);
  const { page, kontext, fehler } = await neueSeite(browser, { uhr: true });
  try {
    await page.addInitScript(() => {
      window.__klassen = [];
      new MutationObserver(liste => {
        for (const m of liste) if (m.target === document.documentElement)
          window.__klassen.push([m.target.className, window.__vorna ? window.__vorna.zaehler.bilder : -1]);
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ['class'] });
    });
    await page.goto(wirt.url);
    await wirt.erwarte(w => w.vorna().length >= 2);
    await laufe(page, 200);
    assert.deepEqual(wirt.vorna(), [{ typ: 'bereit' }, { typ: 'rezeptHolen', spur: -1 }]);
    assert.equal(await laedt(page), true);

    const bilderVorher = await page.evaluate(() => window.__vorna.zaehler.bilder);
    wirt.sende('vornaZustand', volleZustand());
    await page.waitForFunction(() => window.__vorna.TOR.zustand);
    // decoding is waited for 300 ms at most
    for (let t = 0; t < 500 && await laedt(page); t += 20) await laufe(page, 20);
    assert.equal(await laedt(page), false);
    const klassen = await page.evaluate(() => window.__klassen);
    const ohneLaedt = klassen.filter(([k]) => !k.split(' ').includes('laedt'));
    assert.equal(ohneLaedt.length, klassen.length - klassen.findIndex(([k]) => !k.split(' ').includes('laedt')));
    assert.ok(ohneLaedt[0][1] > bilderVorher, 'a frame is drawn before the device shows');

    await wirt.erwarte(w => w.vorna().some(p => p.typ === 'aufgedeckt'));
    const auf = wirt.vorna().filter(p => p.typ === 'aufgedeckt');
    assert.equal(auf.length, 1);
    assert.ok(Number.isInteger(auf[0].seiteMs));
    // besides the report of the creature the first state shows
    assert.deepEqual(wirt.vorna().map(p => p.typ).filter(t => t !== 'kobbel'), ['bereit', 'rezeptHolen', 'aufgedeckt']);
    assert.deepEqual(fehler, []);
  } finally { await kontext.close(); await wirt.schliesse(); }
});

test('Without any state the device shows after 4 s; with the picture held, after 5 s', { skip: ohneChromium }, async () => {
  for (const [fall, vorbereiten, noch, weg] of [
    ['kein Zustand', w => w.antwort('bereit', null), 3900, 4200],
    ['Bild gehalten', w => w.halte('geraet.webp'), 4900, 5200],
  ]) {
    const wirt = await starteWirt();
    vorbereiten(wirt);
    const { page, kontext } = await neueSeite(browser, { uhr: true });
    try {
      await page.goto(wirt.url, { waitUntil: 'domcontentloaded' });
      await wirt.erwarte(w => w.vorna().length >= 2);
      await laufe(page, noch, 100);
      assert.equal(await laedt(page), true, `${fall}: still hidden at ${noch} ms`);
      await laufe(page, weg - noch);
      assert.equal(await laedt(page), false, `${fall}: shown by ${weg} ms`);
      await wirt.erwarte(w => w.vorna().some(p => p.typ === 'aufgedeckt'));
    } finally { await kontext.close(); await wirt.schliesse(); }
  }
});

test('With scripts off the style sheet alone shows the device after 6 s', { skip: ohneChromium }, async () => {
  const wirt = await starteWirt();
  const { page, kontext } = await neueSeite(browser, { skripte: false });
  try {
    await page.goto(wirt.url);
    const sichtbar = () => page.evaluate(() => getComputedStyle(document.getElementById('device')).visibility);
    await page.waitForTimeout(1000);
    assert.equal(await sichtbar(), 'hidden');
    const bis = Date.now() + 6500;
    while (await sichtbar() !== 'visible' && Date.now() < bis) await page.waitForTimeout(100);
    assert.equal(await sichtbar(), 'visible');
    assert.equal(wirt.vorna().length, 0);
  } finally { await kontext.close(); await wirt.schliesse(); }
});

test('Without the editor\'s bridge the page shows its shell on its own and sends nothing', { skip: ohneChromium }, async () => {
  const wirt = await starteWirt({ ohneEinschub: true });
  const { page, kontext, fehler } = await neueSeite(browser);
  try {
    await page.goto(wirt.url);
    await page.waitForFunction(() => !document.documentElement.classList.contains('laedt'));
    const r = await page.evaluate(() => ({ verbunden: window.vorna.verbunden, gehoert: (() => { const l = []; window.vorna.bei(p => l.push(p)); window.__vorna.melde('probe', { a: 1 }); return l; })() }));
    assert.deepEqual(r, { verbunden: false, gehoert: [{ typ: 'probe', a: 1 }] });
    assert.deepEqual(wirt.nachrichten, []);
    assert.deepEqual(fehler, []);
  } finally { await kontext.close(); await wirt.schliesse(); }
});
