// The retro renderer: sizes, the rasterizer on a fixture buffer, the output table against a
// reference written here, frames without trails, calm air, tearing, the drawing loop and the sky wave.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite, starteBrowser, laufe, offeneSeite, seiteMitUhr } from './hilfe/browser.mjs';
import { starteWirt } from './hilfe/wirt.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite({ breite: 741, hoehe: 1007 });

// ---- reference of the output conversion
const BAYER = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];
function refQuant(v, x, y) {
  const q = Math.floor((v + (BAYER[(y % 4) * 4 + (x % 4)] / 16 - 0.47) * 6) / 6 + 0.5);
  return q < 0 ? 0 : q > 42 ? 255 : q * 6;
}
function refAusgabe(rgb, x, y) {
  const [r, g_, b] = rgb.map(v => refQuant(v, x, y)), s = 1.2, c = 1.03;
  const m = [[0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s], [0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s], [0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s]];
  return m.map(z => Math.min(255, Math.max(0, Math.trunc((z[0] * r + z[1] * g_ + z[2] * b) * c + 127.5 * (1 - c)))));
}

test('Sizes: the pitch, the main canvases at two windows and the smallest buffer', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    const c = document.createElement('canvas').getContext('2d');
    return {
      pitch: [100, 300, 412, 413, 600, 1000].map(w => v.retroPitch(w)),
      cv: [document.getElementById('cv').width, document.getElementById('cv').height, document.getElementById('cvW').width, document.getElementById('cvW').height],
      klein: (({ LW, LH }) => [LW, LH])(v.drawRetro(c, 10, 10, 1, null, {}, 2, false)),
    };
  });
  assert.deepEqual(r.pitch, [2, 2, 2, 413 / 206, 600 / 206, 1000 / 206]);
  assert.deepEqual(r.cv, [206, 236, 206, 236]);
  assert.deepEqual(r.klein, [24, 20]);

  const browser = await starteBrowser(), wirt = await starteWirt();
  const s = await offeneSeite(browser, wirt, { breite: 370, hoehe: 503 });
  try {
    await s.page.waitForFunction(() => document.getElementById('cv').width === 150);
    assert.deepEqual(await s.page.evaluate(() => [document.getElementById('cv').width, document.getElementById('cv').height]), [150, 172]);
  } finally { await s.kontext.close(); await wirt.schliesse(); await browser.close(); }
});

test('rasterTri: zero area, clipping, a split quad without gaps, the mean colour at the centroid', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    const neu = () => ({ w: 16, h: 12, d: new Float32Array(16 * 12 * 3).fill(-1) });
    const bemalt = b => { let n = 0; for (let i = 0; i < b.w * b.h; i++) if (b.d[i * 3] !== -1) n++; return n; };
    const rot = [255, 0, 0], F = [rot, rot, rot];
    const a = neu(); v.rasterTri(a, [[2, 2], [8, 8], [14, 14]], F); v.rasterTri(a, [[3, 3], [3, 3], [9, 1]], F);
    const b = neu(); b.box = [99, 99, -1, -1];
    v.rasterTri(b, [[-10, -4], [10, 2], [-4, 20]], F);
    let aussen = 0; for (const x of b.d) if (!Number.isFinite(x)) aussen++;
    const q = neu();
    v.rasterTri(q, [[2, 2], [13, 2], [13, 10]], F); v.rasterTri(q, [[2, 2], [13, 10], [2, 10]], F);
    const luecken = [];
    for (let y = 2; y < 10; y++) for (let x = 2; x < 13; x++) if (q.d[(y * 16 + x) * 3] === -1) luecken.push([x, y]);
    const m = neu(); v.rasterTri(m, [[0.5, 0.5], [9.5, 0.5], [0.5, 9.5]], [[255, 0, 0], [0, 255, 0], [0, 0, 255]]);
    const j = (3 * 16 + 3) * 3;
    return { null: bemalt(a), halb: bemalt(b), aussen, box: b.box, luecken, mitte: [m.d[j], m.d[j + 1], m.d[j + 2]], laenge: b.d.length };
  });
  assert.equal(r.null, 0);
  assert.ok(r.halb > 10 && r.aussen === 0 && r.laenge === 16 * 12 * 3);
  assert.deepEqual(r.box, [0, 0, 10, 11]);
  assert.deepEqual(r.luecken, []);
  for (const k of r.mitte) assert.ok(Math.abs(k - 85) < 1e-3, String(r.mitte));
});

test('Output table: sampled entries equal the reference, and its anchors', { skip: ohneChromium }, async () => {
  const proben = [];
  let z = 12345;
  const zufall = () => { z = (Math.imul(z, 1103515245) + 12345) >>> 0; return z / 4294967296; };
  for (let i = 0; i < 3000; i++) proben.push([[zufall() * 270 - 8, zufall() * 270 - 8, zufall() * 270 - 8], Math.floor(zufall() * 206), Math.floor(zufall() * 236)]);
  const r = await g.page.evaluate(proben => {
    const v = window.__vorna, stufe = q => q > 42 ? 255 : q * 6;
    return {
      proben: proben.map(([c, x, y]) => v.farbeNachTabelle(c[0], c[1], c[2], x, y)),
      quant: [[3, 0, 0], [3, 0, 3], [255, 0, 0], [255, 0, 3]].map(([w, x, y]) => stufe(v.quant(w, x, y))),
      grau: v.farbeNachTabelle(126, 126, 126, 0, 0), farbe: v.farbeNachTabelle(120, 60, 30, 0, 0),
    };
  }, proben);
  assert.deepEqual(r.proben, proben.map(([c, x, y]) => refAusgabe(c, x, y)));
  assert.deepEqual(r.quant, [0, 6, 252, 255]);
  assert.deepEqual(r.grau, [125, 125, 125]);
  assert.deepEqual(r.farbe, [129, 55, 18]);
});

test('Frames: what the creature left is transparent next frame; calm air moves nothing; only GLITCH tears', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    v.schleifeStopp();
    const S = v.S, t = performance.now();
    S.menuX = 0.3; v.weltZeichnen(t);
    S.menuX = 0; v.weltZeichnen(t + 5);
    const cvW = document.getElementById('cvW');
    const d = cvW.getContext('2d').getImageData(0, 0, cvW.width, cvW.height).data;
    const b = v.WELT.letzteBox;
    let draussen = 0, drinnen = 0;
    for (let y = 0; y < cvW.height; y++) for (let x = 0; x < cvW.width; x++) {
      const a = d[(y * cvW.width + x) * 4 + 3];
      const innen = x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3];
      if (!innen && a !== 0) draussen++;
      if (innen && a !== 0) drinnen++;
    }
    // calm and windy moments of the gusts
    let ruhig = null, windig = null;
    for (let s = 0; s < 200 && (ruhig === null || windig === null); s += 0.25) {
      const w = v.weltBoe(s);
      if (w < 0.02 && ruhig === null) ruhig = s;
      if (w > 0.5 && windig === null) windig = s;
    }
    const welt = v.retroWorld(206, 236);
    const bewegtRuhig = v.weltStatik(welt, false).bewegt.filter(i => welt.tris[i].q.tb).length;
    const bewegtWind = v.weltStatik(welt, true).bewegt.filter(i => welt.tris[i].q.tb).length;
    const rueckA = v.weltBild(welt, ruhig * 1000, { w: 206, h: 236, d: new Float32Array(206 * 236 * 3) }).d.slice();
    const rueckB = v.weltBild(welt, ruhig * 1000, { w: 206, h: 236, d: new Float32Array(206 * 236 * 3) }).d;
    const gleich = rueckA.every((x, i) => x === rueckB[i]);
    const risse = mode => {
      const vor = v.WELT.risse;
      for (let i = 0; i < 1000; i++) v.drawRetro(null, 600, 688, mode, v.KOBBEL.wesen, {}, 600 / 206, true);
      return v.WELT.risse - vor;
    };
    const glitch = risse(0), andere = [1, 2, 3, 4, 5].map(m => { const vor = v.WELT.risse; for (let i = 0; i < 200; i++) v.drawRetro(null, 600, 688, m, null, {}, 600 / 206, true); return v.WELT.risse - vor; });
    v.schleifeStart();
    return { draussen, drinnen, ruhig, windig, bewegtRuhig, bewegtWind, gleich, glitch, andere, mindest: v.weltBoe(ruhig) };
  });
  assert.equal(r.draussen, 0);
  assert.ok(r.drinnen > 50);
  assert.ok(r.ruhig !== null && r.windig !== null);
  assert.equal(r.bewegtRuhig, 0);
  assert.ok(r.bewegtWind > 500);
  assert.ok(r.gleich);
  assert.ok(r.glitch >= 230 && r.glitch <= 330, String(r.glitch));
  assert.deepEqual(r.andere, [0, 0, 0, 0, 0]);
});

test('Screen: an unchanged frame puts nothing back; a new background puts back less than the screen and shows what a whole conversion shows', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    v.schleifeStopp();
    const P = CanvasRenderingContext2D.prototype, alt = P.putImageData, puts = { cv: 0, cvW: 0 };
    P.putImageData = function (...a) { puts[this.canvas.id] = (puts[this.canvas.id] || 0) + 1; return alt.apply(this, a); };
    try {
      const pose = { t: 500000, hop: 0, spinA: 0.3 };
      v.drawRetro(null, 600, 688, 1, v.KOBBEL.wesen, pose, 600 / 206, true);
      puts.cv = puts.cvW = 0;
      v.drawRetro(null, 600, 688, 1, v.KOBBEL.wesen, Object.assign({}, pose), 600 / 206, true);
      const gleich = Object.assign({}, puts);
      // backgrounds through calm and wind; each time the screen must equal a whole conversion
      const welt = v.retroWorld(206, 236), frisch = { w: 206, h: 236, d: new Float32Array(206 * 236 * 3) };
      const cv = document.getElementById('cv'), u = new Uint32Array(206 * 236);
      let abweichend = 0, geschrieben = 0, hintergruende = 0;
      for (let i = 1; i <= 60; i++) {
        const t = 500000 + i * 700, vor = v.WELT.hintergrundPixel;
        v.drawRetro(null, 600, 688, 1, null, { t }, 600 / 206, true);
        if (v.HINTERGRUND.t !== t) continue;
        hintergruende++;
        geschrieben += v.WELT.hintergrundPixel - vor;
        v.wandle(v.weltBild(welt, t, frisch), u);
        const d = new Uint32Array(cv.getContext('2d').getImageData(0, 0, 206, 236).data.buffer);
        for (let k = 0; k < u.length; k++) if (d[k] !== u[k]) abweichend++;
      }
      return { gleich, abweichend, anteil: geschrieben / (hintergruende * 206 * 236), hintergruende };
    } finally { P.putImageData = alt; v.schleifeStart(); }
  });
  assert.deepEqual(r.gleich, { cv: 0, cvW: 0 }, 'the same picture again costs no put');
  assert.equal(r.hintergruende, 60);
  assert.equal(r.abweichend, 0, 'what is on the screen is what a whole conversion gives');
  assert.ok(r.anteil < 0.9, 'a new background puts back only what changed: ' + r.anteil);
});

test('Thumbnails: drawn off-screen and scaled up into the given canvas; the screen layers stay as they are', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    v.schleifeStopp();
    const cvW = document.getElementById('cvW');
    const vorher = cvW.getContext('2d').getImageData(0, 0, cvW.width, cvW.height).data.join();
    const c = document.createElement('canvas'); c.width = 120; c.height = 140;
    const ctx = c.getContext('2d');
    const aus = v.drawRetro(ctx, 120, 140, 4, v.build(4, 24, 4711), { t: 5000 }, 2, false);
    const d = ctx.getImageData(0, 0, 120, 140).data;
    let deckend = 0; for (let i = 3; i < d.length; i += 4) if (d[i] === 255) deckend++;
    const nachher = cvW.getContext('2d').getImageData(0, 0, cvW.width, cvW.height).data.join();
    // hard pixels: each retro pixel is a 2 x 2 block
    let bloecke = true;
    for (let y = 0; y < 140; y += 2) for (let x = 0; x < 120; x += 2) {
      const i = (y * 120 + x) * 4, j = ((y + 1) * 120 + x + 1) * 4;
      if (d[i] !== d[j] || d[i + 1] !== d[j + 1] || d[i + 2] !== d[j + 2]) bloecke = false;
    }
    v.schleifeStart();
    return { deckend, gleich: vorher === nachher, groesse: [aus.LW, aus.LH], bloecke, box: !!aus.box };
  });
  assert.equal(r.deckend, 120 * 140);
  assert.ok(r.gleich);
  assert.deepEqual(r.groesse, [60, 70]);
  assert.ok(r.bloecke);
  assert.ok(r.box);
});

test('Pose: the main screen\'s hop and jump lift the creature alike, its push moves it right and smaller, a shut eye changes only the face', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    const w = v.build(4, 24, 4711), c = document.createElement('canvas');
    c.width = 412; c.height = 472;
    const ctx = c.getContext('2d');
    const bild = pose => {
      const aus = v.drawRetro(ctx, 412, 472, 4, w, Object.assign({ t: 5000 }, pose), 2, false);
      const d = ctx.getImageData(0, 0, 412, 472).data;
      let h = 0; for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) >>> 0;
      return { box: aus.box, h };
    };
    return { ruhe: bild({}), hop: bild({ hop: 8 }), huepf: bild({ huepf: 8 }), schub: bild({ menuX: 0.265 }),
      zu: bild({ blink: 3 }), schlaeft: bild({ schlaeft: true }) };
  });
  const mitte = b => (b.x0 + b.x1) / 2, breite = b => b.x1 - b.x0;
  assert.ok(r.hop.box.y0 < r.ruhe.box.y0 - 0.02, 'a hop lifts');
  assert.deepEqual(r.huepf.box, r.hop.box);
  assert.ok(Math.abs(mitte(r.schub.box) - 0.73) < 0.02, `pushed to ${mitte(r.schub.box)}`);
  assert.ok(breite(r.schub.box) < breite(r.ruhe.box) * 0.8);
  assert.deepEqual(r.zu.box, r.ruhe.box);
  assert.notEqual(r.zu.h, r.ruhe.h, 'the eyes are shut');
  assert.equal(r.schlaeft.h, r.zu.h, 'asleep the eyes are shut too');
});

test('Loop: about 30 frames a second while someone is at the controls, about 15 when all rests; vornaSichtbar stops and restarts it; reduced motion keeps it off', { skip: ohneChromium }, async () => {
  const browser = await starteBrowser(), wirt = await starteWirt();
  const s = await seiteMitUhr(browser, wirt);
  const zahl = () => s.page.evaluate(() => window.__vorna.SCHLEIFE.gezeichnet);
  try {
    await laufe(s.page, 300);
    let a = await zahl();
    for (let t = 0; t < 2000; t += 100) {
      await s.page.evaluate(() => window.dispatchEvent(new PointerEvent('pointermove')));
      await laufe(s.page, 100, 50);
    }
    let proSekunde = ((await zahl()) - a) / 2;
    assert.ok(proSekunde >= 29 && proSekunde <= 32, 'with input: ' + proSekunde);
    // no input, the creature resting: a hop now and then may draw a few frames more
    await s.page.evaluate(() => { const S = window.__vorna.S; S.hop = 0; S.huepf = 0; S.spinZiel = S.spinA; });
    await laufe(s.page, 1500, 50);
    a = await zahl();
    await laufe(s.page, 2000, 50);
    proSekunde = ((await zahl()) - a) / 2;
    assert.ok(proSekunde >= 13 && proSekunde <= 20, 'resting: ' + proSekunde);
    for (const aus of [false, 0, 'false']) {
      await s.page.evaluate(w => window.vorna.sichtbar(w), aus);
      a = await zahl();
      await laufe(s.page, 500, 50);
      assert.equal(await zahl(), a, `stopped by ${JSON.stringify(aus)}`);
      await s.page.evaluate(() => window.vorna.sichtbar(true));
    }
    for (const an of [true, 1, 'ja']) {
      await s.page.evaluate(() => window.vorna.sichtbar(false));
      await s.page.evaluate(w => window.vorna.sichtbar(w), an);
      a = await zahl();
      await laufe(s.page, 500, 50);
      assert.ok((await zahl()) - a >= 5, `restarted by ${JSON.stringify(an)}`);
    }
  } finally { await s.kontext.close(); }

  const kontext = await browser.newContext({ viewport: { width: 647, height: 879 }, reducedMotion: 'reduce' });
  try {
    const page = await kontext.newPage();
    await page.goto(wirt.url);
    await page.waitForFunction(() => !document.documentElement.classList.contains('laedt'));
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => [window.__vorna.SCHLEIFE.laeuft, window.__vorna.SCHLEIFE.gezeichnet]), [false, 0]);
  } finally { await kontext.close(); await wirt.schliesse(); await browser.close(); }
});

test('Sky wave: a level of 0.1 shows within 150 ms and is gone 700 ms after; 0 shows nothing', { skip: ohneChromium }, async () => {
  const browser = await starteBrowser(), wirt = await starteWirt();
  const s = await seiteMitUhr(browser, wirt);
  const welle = () => s.page.evaluate(() => { const h = window.__vorna.HIMMEL; return { sicht: h.sicht, werte: h.ring.filter(x => x > 0).length }; });
  try {
    await laufe(s.page, 300);
    await s.page.evaluate(() => window.vorna.himmel(0));
    await laufe(s.page, 150);
    assert.deepEqual(await welle(), { sicht: 0, werte: 0 });
    await s.page.evaluate(() => window.vorna.himmel(0.1));
    await laufe(s.page, 150);
    const da = await welle();
    assert.ok(da.sicht > 0.5 && da.werte > 0, JSON.stringify(da));
    await laufe(s.page, 700);
    assert.deepEqual(await welle(), { sicht: 0, werte: 0 });
  } finally { await s.kontext.close(); await wirt.schliesse(); await browser.close(); }
});
