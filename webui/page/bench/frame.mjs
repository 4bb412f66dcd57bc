// Cost of the main screen's frame step in the page (a measurement, not a test): a window 600 CSS
// pixels wide (206 x 236 retro pixels), 900 frames of 33.3 ms page time through gusts and calm,
// the creature moving (hops, turns, eyes following) for a BODY Kobbel at level 24 and a rare GLITCH
// one at level 40. Goals: median at most 2 ms, 95th percentile at most 4 ms over all frames.
// Reference from the same run: one table conversion and putImageData of a whole buffer, so a busy
// machine shows as a slow reference; `kleinsteVonDrei` takes each frame's least time over three
// passes, which a busy machine inflates least. Run: node bench/frame.mjs [width]
import { starteWirt } from '../test/hilfe/wirt.mjs';
import { starteBrowser, offeneSeite } from '../test/hilfe/browser.mjs';
import { loadavg } from 'node:os';

const breite = Number(process.argv[2]) || 600;
const browser = await starteBrowser();
const wirt = await starteWirt();
const s = await offeneSeite(browser, wirt, { breite, hoehe: Math.round(breite * 1.36) });
try {
  const r = await s.page.evaluate(() => {
    const v = window.__vorna, S = v.S;
    v.schleifeStopp();
    let selten = 1; while (!v.kobbelWahl(selten).selten) selten++;
    const faelle = [['BODY, level 24', 4, 24, 4711], ['rare GLITCH, level 40', 0, 40, selten]];
    const stat = l => { const a = l.slice().sort((x, y) => x - y); return { n: a.length, median: a[Math.floor(a.length / 2)] || 0, p95: a[Math.floor(a.length * 0.95)] || 0 }; };
    const aus = {};
    const main = document.getElementById('main').getBoundingClientRect();
    aus.retro = Math.round(main.width / v.retroPitch(main.width)) + ' x ' + Math.round(main.height / v.retroPitch(main.width));
    for (const [name, mi, lv, saat] of faelle) {
      v.KOBBEL.wesen = v.build(mi, lv, saat);
      v.state.mode = mi;
      // three passes over the same frames; a frame's least time filters out a busy machine's
      // preemptions (the passes do the same work: same times, same moves)
      const mal = [], hinter = [];
      for (let lauf = 0; lauf < 3; lauf++) {
        const zeiten = [];
        S.t = null; S.spinA = S.spinZiel = 0; S.hop = 0; if (v.HINTERGRUND) v.HINTERGRUND.t = -Infinity;
        for (let i = 0; i < 900; i++) {
          const t = 100000 + i * 33.3, vor = v.WELT.hintergruende;
          // the creature moves: a hop now and then, a slow turn, the eyes wandering
          if (i % 24 === 0) S.hop = 1;
          S.spinZiel = (S.spinZiel || 0) + 0.04;
          S.blickZiel = { x: Math.sin(i / 17), y: 0.5 * Math.sin(i / 23) };
          const t0 = performance.now();
          v.frame(t);
          zeiten.push(performance.now() - t0);
          if (lauf === 0) hinter.push(v.WELT.hintergruende !== vor);
        }
        mal.push(zeiten);
      }
      const alle = mal[0], kleinste = alle.map((_, i) => Math.min(mal[0][i], mal[1][i], mal[2][i]));
      aus[name] = {
        alle: stat(alle), ohneHintergrund: stat(alle.filter((_, i) => !hinter[i])), mitHintergrund: stat(alle.filter((_, i) => hinter[i])),
        kleinsteVonDrei: stat(kleinste),
      };
    }
    const buf = { w: 206, h: 236, d: new Float32Array(206 * 236 * 3).map((_, i) => (i * 37) % 256) };
    const c = document.getElementById('cv').getContext('2d'), id = c.createImageData(206, 236), u = new Uint32Array(id.data.buffer);
    const ref = [];
    for (let i = 0; i < 300; i++) { const t0 = performance.now(); v.wandle(buf, u); c.putImageData(id, 0, 0); ref.push(performance.now() - t0); }
    aus['reference: convert + putImageData 206x236'] = stat(ref);
    return aus;
  });
  const runde = (k, x) => typeof x === 'number' && !Number.isInteger(x) ? Math.round(x * 1000) / 1000 : x;
  console.log(`window ${breite} CSS px, retro ${r.retro}; machine load ${loadavg().map(x => x.toFixed(1)).join(' ')}`);
  delete r.retro;
  for (const [name, werte] of Object.entries(r)) console.log(name.padEnd(44), JSON.stringify(werte, runde));
  console.log('goals: median <= 2 ms, p95 <= 4 ms over all frames (ms above: alle, kleinsteVonDrei)');
} finally { await s.kontext.close(); await wirt.schliesse(); await browser.close(); }
