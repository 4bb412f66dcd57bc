// Cost of one main-screen frame in the page (not a test): 900 frames of 33.3 ms page time through
// gusts and calm at 206 x 236 retro pixels, for a BODY Kobbel at level 24 and a rare GLITCH one at
// level 40. Reference from the same run: one table conversion and putImageData of a whole buffer.
// Run: node bench/frame.mjs
import { starteWirt } from '../test/hilfe/wirt.mjs';
import { starteBrowser, offeneSeite } from '../test/hilfe/browser.mjs';

const browser = await starteBrowser();
const wirt = await starteWirt();
const s = await offeneSeite(browser, wirt, { breite: 741, hoehe: 1007 });
try {
  const r = await s.page.evaluate(() => {
    const v = window.__vorna;
    v.schleifeStopp();
    let selten = 1; while (!v.kobbelWahl(selten).selten) selten++;
    const faelle = [['BODY, level 24', 4, 24, 4711], ['rare GLITCH, level 40', 0, 40, selten]];
    const stat = l => { const a = l.slice().sort((x, y) => x - y); return { n: a.length, median: a[Math.floor(a.length / 2)] || 0, p95: a[Math.floor(a.length * 0.95)] || 0 }; };
    const aus = {};
    for (const [name, mi, lv, saat] of faelle) {
      v.KOBBEL.wesen = v.build(mi, lv, saat);
      v.state.mode = mi;
      const einfach = [], neu = [];
      for (let i = 0; i < 900; i++) {
        const t = 100000 + i * 33.3, vor = v.WELT.hintergruende;
        const t0 = performance.now();
        v.frame(t);
        const dt = performance.now() - t0;
        (v.WELT.hintergruende !== vor ? neu : einfach).push(dt);
      }
      aus[name] = { ohneHintergrund: stat(einfach), mitHintergrund: stat(neu) };
    }
    // reference: whole-buffer conversion and putImageData
    const buf = { w: 206, h: 236, d: new Float32Array(206 * 236 * 3).map((_, i) => (i * 37) % 256) };
    const c = document.getElementById('cv').getContext('2d'), id = c.createImageData(206, 236), u = new Uint32Array(id.data.buffer);
    const ref = [];
    for (let i = 0; i < 300; i++) { const t0 = performance.now(); v.wandle(buf, u); c.putImageData(id, 0, 0); ref.push(performance.now() - t0); }
    aus['reference: convert + putImageData 206x236'] = stat(ref);
    return aus;
  });
  for (const [name, werte] of Object.entries(r)) console.log(name.padEnd(44), JSON.stringify(werte, (k, x) => typeof x === 'number' && !Number.isInteger(x) ? Math.round(x * 1000) / 1000 : x));
} finally { await s.kontext.close(); await wirt.schliesse(); await browser.close(); }
