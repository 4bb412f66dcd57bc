// The Kobbel generator: random core and choice against a reference written here from their
// formulas, canonical seeds, repeatable builds, stages and colours, the creature seed and its report.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite, starteBrowser, seiteMitUhr, laufe } from './hilfe/browser.mjs';
import { starteWirt } from './hilfe/wirt.mjs';
import { volleZustand } from './hilfe/zustaende.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';

// ---- reference (32-bit arithmetic, nothing taken from the page)
const imul = Math.imul;
function refMul(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = imul(a ^ (a >>> 15), 1 | a);
    t = (t + imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
function refH(...xs) {
  let h = 2166136261;
  for (const x0 of xs) { const x = Math.trunc(x0) | 0; h = (h ^ (imul(x + 0x9E3779B9, 2654435761) >>> 0)) >>> 0; h = imul(h, 16777619) >>> 0; }
  return h;
}
const refRnd = (s, i) => 2 * refMul(refH(s, i))() - 1;
function refVnoise(s, t) { const i = Math.floor(t), f = t - i, u = f * f * (3 - 2 * f); return refRnd(s, i) * (1 - u) + refRnd(s, i + 1) * u; }
function refH_(text) { let h = 2166136261; for (let i = 0; i < text.length; i++) h = imul(h ^ text.charCodeAt(i), 16777619) >>> 0; return h; }
const refZ = (s, k) => refMul(refH(s, k))();
const refWahl = s => [Math.floor(refZ(s, 4242) * 6) % 6, Math.floor(refZ(s, 4243) * 8) % 8, refZ(s, 9001) < 1 / 200 ? 1 : 0];
const refFam = s => [4, 0, 1, 3, 5, 2][Math.floor(refZ(s, 515) * 6) % 6];

const ZAHLEN = [0, 1, 2, 7, 2 ** 31, 2 ** 32 - 1, -1, 2.9, -2.9, 123456789, -(2 ** 31)];
const TEXTE = ['', 'a', 'foobar', 'grass', 'Müller', 'e\u0301', '😀', 'x😀\u0308y', 'needles'];

const g = gemeinsameSeite();

test('Random core equals the reference bit for bit, and its anchors', { skip: ohneChromium }, async () => {
  const seite = await g.page.evaluate(([zahlen, texte]) => {
    const v = window.__vorna;
    const m = v.mul(0);
    return {
      mul0: [m(), m()],
      mul: zahlen.map(s => { const f = v.mul(s); return [f(), f(), f()]; }),
      H0: v.H(), H12: v.H(1, 2), Hn: [v.H(-2.9), v.H(-2)],
      H: zahlen.flatMap(a => zahlen.map(b => v.H(a, b))),
      H1: zahlen.map(a => v.H(a)),
      rnd: zahlen.flatMap(a => zahlen.map(b => v.rnd(a, b))),
      vn: zahlen.flatMap(s => [-1, -0.5, 0, 0.5, 1, 2.25, -3.75].map(t => v.vnoise(s, t))),
      vnGanz: [-1, 0, 1, 5].map(n => [v.vnoise(9, n), v.rnd(9, n), v.vnoise(9, n + 0.5), (v.rnd(9, n) + v.rnd(9, n + 1)) / 2]),
      H_: texte.map(t => v.H_(t)),
    };
  }, [ZAHLEN, TEXTE]);
  assert.deepEqual(seite.mul0, [0.26642920868471265, 0.0003297457005828619]);
  assert.equal(seite.H0, 2166136261);
  assert.equal(seite.H12, 2988445106);
  assert.equal(seite.Hn[0], seite.Hn[1]);
  assert.deepEqual(seite.mul, ZAHLEN.map(s => { const f = refMul(s); return [f(), f(), f()]; }));
  assert.deepEqual(seite.H, ZAHLEN.flatMap(a => ZAHLEN.map(b => refH(a, b))));
  assert.deepEqual(seite.H1, ZAHLEN.map(a => refH(a)));
  assert.deepEqual(seite.rnd, ZAHLEN.flatMap(a => ZAHLEN.map(b => refRnd(a, b))));
  assert.deepEqual(seite.vn, ZAHLEN.flatMap(s => [-1, -0.5, 0, 0.5, 1, 2.25, -3.75].map(t => refVnoise(s, t))));
  for (const [vn, r, halb, mitte] of seite.vnGanz) { assert.equal(vn, r); assert.ok(Math.abs(halb - mitte) < 1e-15); }
  assert.deepEqual(seite.H_, TEXTE.map(refH_));
  assert.deepEqual(seite.H_.slice(1, 3), [0xE40C292C, 0xBF9CF968]);
  assert.equal(seite.H_[6], 0xCB31C4B8);
});

test('Choice and family of every seed 1..99,999 equal the reference; canonical seeds per kind', { skip: ohneChromium }, async () => {
  const [wahl, fam, kanon] = await g.page.evaluate(() => {
    const v = window.__vorna, w = new Int8Array(99999 * 3), f = new Int8Array(99999);
    for (let s = 1; s <= 99999; s++) {
      const c = v.kobbelWahl(s);
      w[(s - 1) * 3] = c.art; w[(s - 1) * 3 + 1] = c.variante; w[(s - 1) * 3 + 2] = c.selten ? 1 : 0;
      f[s - 1] = v.famVon(s % 6, s);
    }
    const kanon = [];
    for (const selten of [false, true]) for (let a = 0; a < 6; a++) {
      let s = 1;
      while (!(v.kobbelWahl(s).art === a && v.kobbelWahl(s).selten === selten)) s++;
      kanon.push(v.kanonSaat(s));
    }
    return [Array.from(w), Array.from(f), kanon];
  });
  const refW = [], refF = [];
  for (let s = 1; s <= 99999; s++) { refW.push(...refWahl(s)); refF.push(refFam(s)); }
  assert.deepEqual(wahl, refW);
  assert.deepEqual(fam, refF);
  assert.deepEqual(kanon, [49, 39, 85, 16, 35, 108, 1063, 5857, 566, 1670, 81, 1050]);
});

test('One kind and rarity builds the same creature whatever the seed; repeated builds are equal', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna, fehler = [];
    // two regular seeds of each kind, and two rare ones of kind 0
    const paare = [];
    for (let a = 0; a < 6; a++) {
      const s = []; for (let x = 1; s.length < 2; x++) { const c = v.kobbelWahl(x); if (c.art === a && !c.selten) s.push(x); }
      paare.push(s);
    }
    { const s = []; for (let x = 1; s.length < 2; x++) { const c = v.kobbelWahl(x); if (c.art === 0 && c.selten) s.push(x); } paare.push(s); }
    const form = b => JSON.stringify([b.tris, b.face]);
    for (let mi = 0; mi < 6; mi++) for (const lv of [0, 1, 8, 16, 24, 32, 40]) for (const [s1, s2] of paare) {
      const a = form(v.build(mi, lv, s1)), b = form(v.build(mi, lv, s2)), c = form(v.build(mi, lv, s1));
      if (a !== b) fehler.push(`${mi}/${lv}: ${s1} und ${s2} verschieden`);
      if (a !== c) fehler.push(`${mi}/${lv}/${s1}: zweiter Bau anders`);
    }
    return { fehler, paare };
  });
  assert.deepEqual(r.fehler, []);
  assert.ok(r.paare.every(([a, b]) => a !== b));
});

test('Egg, stages, floating, scale, rare accent and the special faces', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna;
    let selten = 1; while (!v.kobbelWahl(selten).selten) selten++;
    const eier = [];
    for (let mi = 0; mi < 6; mi++) for (const lv of [0, -5, undefined]) for (const s of [4711, selten]) {
      const b = v.build(mi, lv, s);
      const farben = new Set(b.tris.map(t => t.c.join(',')));
      eier.push({ mi, lv: String(lv), s, st: b.st, selten: b.selten, augen: b.eyes.length, face: b.face, farben: [...farben].sort(),
        alle: b.tris.every(t => t.plain && t.koerper) });
    }
    const stufen = [1, 7, 8, 15, 16, 24, 31, 32, 39, 40, 120].map(lv => [lv, v.stageOf(lv), v.build(2, lv, 4711).st]);
    const schwebt = [];
    for (let a = 0; a < 6; a++) {
      let s = 1; while (!(v.kobbelWahl(s).art === a && !v.kobbelWahl(s).selten)) s++;
      for (let mi = 0; mi < 6; mi++) for (const lv of [0, 5]) schwebt.push([mi, a, lv, v.build(mi, lv, s).hover]);
    }
    const groesse = [0, 1, 8, 16, 24, 32, 40].map(lv => v.build(1, lv, 4711).SZ);
    const akzent = [0, 1, 20, 31].map(lv => v.build(3, lv, selten).M.accent.map(Math.round));
    // every family x kind x rarity x look builds
    let gebaut = 0; const alt = [];
    for (let mi = 0; mi < 6; mi++) for (let a = 0; a < 6; a++) for (const sel of [false, true]) {
      let s = 1; while (!(v.kobbelWahl(s).art === a && v.kobbelWahl(s).selten === sel)) s++;
      for (const lv of [0, 1, 8, 16, 24, 32, 40]) {
        const b = v.build(mi, lv, s);
        if (b.tris.length > 0 && b.tris.every(t => t.p.every(p => p.every(Number.isFinite)))) gebaut++;
        if (lv === 40) alt.push(b.eyes.every(e => e.lid === 0.5) && b.face.eyes.every(e => e.lid === 0.5));
      }
    }
    let klassisch = 1; while (v.kobbelWahl(klassisch).art !== 0 || v.kobbelWahl(klassisch).selten) klassisch++;
    const weird = [1, 8, 24].map(lv => v.build(5, lv, klassisch).eyes.length);
    return { eier, stufen, schwebt, groesse, akzent, gebaut, alt, weird, familie: v.MODES[3].accent };
  });
  for (const e of r.eier) {
    assert.equal(e.st, 0, `Ei ${e.mi}/${e.lv}`);
    assert.equal(e.selten, false);
    assert.equal(e.augen, 0);
    assert.equal(e.face, null);
    assert.ok(e.alle, 'egg faces are plain and body');
    assert.ok(e.farben.every(f => f === '247,245,236' || f === '124,200,104'), `${e.mi}: ${e.farben}`);
    assert.equal(e.farben.length, 2);
  }
  const LVL = [0, 1, 8, 16, 24, 32, 40], BILD = [0, 1, 2, 3, 4, 4, 5];
  for (const [lv, stufe, bild] of r.stufen) {
    let soll = 0; LVL.forEach((l, i) => { if (lv >= l) soll = i; });
    assert.equal(stufe, soll, `Stufe von ${lv}`);
    assert.equal(bild, BILD[soll], `Bild von ${lv}`);
  }
  for (const [mi, a, lv, hover] of r.schwebt) assert.equal(hover, lv > 0 && (mi === 3 || a === 5) ? 0.22 : 0, `${mi}/${a}/${lv}`);
  assert.deepEqual(r.groesse, [0.66, 0.5, 0.64, 0.74, 0.82, 0.82, 0.8]);
  assert.deepEqual(r.akzent[0], r.familie);
  for (const a of r.akzent.slice(1)) assert.deepEqual(a, [255, 206, 64]);
  assert.equal(r.gebaut, 6 * 6 * 2 * 7);
  assert.ok(r.alt.every(Boolean), 'old ones have half lids');
  assert.deepEqual(r.weird, [3, 3, 3]);
});

test('Face solver: a solved face has no faults; the cache hands out copies', { skip: ohneChromium }, async () => {
  const r = await g.page.evaluate(() => {
    const v = window.__vorna, aus = [];
    for (let mi = 0; mi < 6; mi++) for (const lv of [1, 8, 24, 40]) {
      const b = v.build(mi, lv, 4711);
      aus.push([b.face.ok, b.face.ok ? v.gesichtFehler(b.face).length : 0]);
    }
    const a = v.build(0, 8, 4711); a.face.eyes[0].r = 99;
    const b = v.build(0, 8, 4711);
    return { aus, kopie: b.face.eyes[0].r !== 99 };
  });
  assert.ok(r.aus.filter(([ok]) => ok).length >= r.aus.length / 2, JSON.stringify(r.aus));
  for (const [ok, n] of r.aus) if (ok) assert.equal(n, 0);
  assert.ok(r.kopie);
});

// ---- the creature seed and the report, on the page's own clock

const saaten = w => w.vorna().filter(p => p.typ === 'kobbelSaat');

test('A new creature seed when the egg opens, never within 2 s of a full state or a seed state', { skip: ohneChromium }, async () => {
  const browser = await starteBrowser();
  const wirt = await starteWirt();
  wirt.antwort('bereit', w => w.sende('vornaZustand', volleZustand({ level: 0, kobbelSaat: null })));
  const { page, kontext, fehler } = await seiteMitUhr(browser, wirt);
  try {
    await laufe(page, 2500);
    wirt.sende('vornaZustand', { level: 1 });
    await laufe(page, 100);
    assert.equal(saaten(wirt).length, 1);
    const saat = saaten(wirt)[0].saat;
    assert.ok(Number.isInteger(saat) && saat >= 1 && saat <= 99999, String(saat));
    assert.equal(await page.evaluate(() => window.__vorna.state.hseed), saat);

    // within 2000 ms of a full state
    wirt.sende('vornaZustand', volleZustand({ level: 0, kobbelSaat: null }));
    await laufe(page, 1000);
    wirt.sende('vornaZustand', { level: 1 });
    await laufe(page, 200);
    assert.equal(saaten(wirt).length, 1);
    // within 2000 ms of a state with kobbelSaat
    wirt.sende('vornaZustand', { level: 0 });
    await laufe(page, 2500);
    wirt.sende('vornaZustand', { kobbelSaat: 77 });
    await laufe(page, 1500);
    wirt.sende('vornaZustand', { level: 1 });
    await laufe(page, 200);
    assert.equal(saaten(wirt).length, 1);

    // the cryptographic generator fails: the ordinary one stands in
    await page.evaluate(() => { crypto.getRandomValues = () => { throw new Error('kein Zufall'); }; });
    wirt.sende('vornaZustand', { level: 0 });
    await laufe(page, 2500);
    wirt.sende('vornaZustand', { level: 1 });
    await laufe(page, 200);
    assert.equal(saaten(wirt).length, 2);
    const zweite = saaten(wirt)[1].saat;
    assert.ok(Number.isInteger(zweite) && zweite >= 1 && zweite <= 99999);
    assert.deepEqual(fehler, []);
  } finally { await kontext.close(); await wirt.schliesse(); await browser.close(); }
});

test('kobbel goes once per change of family, seed or stage, with the shown creature', { skip: ohneChromium }, async () => {
  const browser = await starteBrowser();
  const wirt = await starteWirt();
  wirt.antwort('bereit', w => w.sende('vornaZustand', volleZustand({ level: 3, kobbelSaat: 90210 })));
  const { page, kontext } = await seiteMitUhr(browser, wirt);
  const berichte = () => wirt.vorna().filter(p => p.typ === 'kobbel');
  try {
    await laufe(page, 200);
    assert.equal(berichte().length, 1);
    for (const z of [{ level: 4 }, { level: 7 }, { tasten: { n: 1 } }, { modus: 3 }]) { wirt.sende('vornaZustand', z); await laufe(page, 60); }
    assert.equal(berichte().length, 1, 'same family, seed and stage');
    wirt.sende('vornaZustand', { level: 8 }); await laufe(page, 60);
    wirt.sende('vornaZustand', { kobbelSaat: 5 }); await laufe(page, 60);
    wirt.sende('vornaZustand', { kobbelSaat: 5 }); await laufe(page, 60);
    const b = berichte();
    assert.equal(b.length, 3);
    const wahl = refWahl(5);
    assert.deepEqual(b[2], { typ: 'kobbel', seed: 4711, kobbelSaat: 5, modus: refFam(5), familie: ['GLITCH', 'MOVEMENT', 'RANDOM', 'AMBIENT', 'BODY', 'WEIRD'][refFam(5)],
      art: wahl[0], artName: ['CLASSIC', 'SNAIL', 'MUSHROOM', 'CACTUS', 'CRAB', 'GHOST'][wahl[0]], variante: 1, selten: wahl[2] === 1, stufe: 2 });
    assert.equal(b[1].stufe, 2);
    assert.equal(b[1].kobbelSaat, 90210);
    const l = await page.evaluate(() => window.vorna.lesen());
    assert.equal(l.stufe, 'KID');
    assert.equal(l.kobbel.art, ['CLASSIC', 'SNAIL', 'MUSHROOM', 'CACTUS', 'CRAB', 'GHOST'][wahl[0]]);
  } finally { await kontext.close(); await wirt.schliesse(); await browser.close(); }
});
