// Capsule pictures, mini creatures, the save symbol and the catch with reduced motion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite, neueSeite } from './hilfe/browser.mjs';
import { starteWirt } from './hilfe/wirt.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite();
const v = (fn, arg) => g.page.evaluate(fn, arg);

test('Capsule: lower half shaded from the family colour, rim, highlight, lid and rarity as drawn pixel by pixel', { skip: ohneChromium }, async () => {
  const r = await v(() => {
    const w = window.__vorna;
    const px = (cv, x, y) => Array.from(cv.getContext('2d').getImageData(x, y, 1, 1).data);
    const faelle = [];
    // a regular seed of each family colour and the rare seed 81
    for (const [mode, level, seed] of [[1, 3, 4711], [0, 12, 90210], [4, 30, 7], [2, 5, 81], [2, 0, 81]]) {
      const cv = w.kapselBild(mode, level, seed, true);
      faelle.push({ mode, level, seed, body: w.MODES[w.famVon(mode, seed)].body, selten: w.kapselSelten(level, seed),
        p: [[8, 13], [8, 20], [1, 14], [4, 15], [1, 3], [14, 6], [0, 15], [5, 16]].map(([x, y]) => px(cv, x, y)) });
    }
    return faelle;
  });
  const nah = (ist, soll, fall) => { for (let i = 0; i < 3; i++) assert.ok(Math.abs(ist[i] - soll[i]) <= 1.5, `${fall}: ${ist} statt ${soll}`); };
  for (const f of r) {
    const fall = `${f.mode}/${f.level}/${f.seed}`;
    const c = f.selten ? [236, 180, 40] : f.body;
    const unten = k => c.map(x => Math.min(255, x * k + 18));
    nah(f.p[0], unten(1), fall + ' (8,13)');
    nah(f.p[1], unten(1 - 0.4 * 7 / 9), fall + ' (8,20)');
    nah(f.p[2], [22, 32, 42], fall + ' rim');
    nah(f.p[3], unten(1 - 0.4 * 2 / 9).map(x => 0.45 * x + 0.55 * 255), fall + ' highlight');
    if (f.selten) {
      nah(f.p[4], [255, 226, 122], fall + ' sparkle'); nah(f.p[5], [255, 255, 255], fall + ' sparkle');
      nah(f.p[6], [255, 226, 122], fall + ' sparkle'); nah(f.p[7], [255, 244, 192], fall + ' pale');
    } else assert.equal(f.p[4][3], 0, fall + ': no sparkle outside the oval');
  }
  assert.deepEqual(r.map(f => f.selten), [false, false, false, true, false], 'seed 81 is rare only above the egg');
});

test('Capsule: a creature only when closed and hatched; caches keep open and closed apart; a failed creature caches an empty picture', { skip: ohneChromium }, async () => {
  const r = await v(() => {
    const w = window.__vorna, K = w.KAPSEL;
    // the inside of the oval above the lower half, where only the glass lies unless a creature sits there
    const innen = cv => { const d = cv.getContext('2d').getImageData(3, 9, 10, 3).data; let n = 0; for (let i = 3; i < d.length; i += 4) if (d[i] > 200) n++; return n; };
    const vorher = K.gemalt;
    const zu = w.kapselBild(3, 20, 555, false), zu2 = w.kapselBild(3, 20, 555, false), auf = w.kapselBild(3, 20, 555, true);
    const ei = w.kapselBild(3, 0, 555, false);
    const gemalt = K.gemalt - vorher;
    const bauen = K.bauen;
    K.bauen = () => { throw new Error('kaputt'); };
    const mini = w.miniMonster(1, 9, 12345, false, 24), miniVorher = K.miniGemalt;
    const mini2 = w.miniMonster(1, 9, 12345, false, 24);
    K.bauen = bauen;
    return { gleich: zu === zu2, getrennt: zu !== auf, gemalt, zu: innen(zu), auf: innen(auf), ei: innen(ei),
      mini: [mini.width, mini.height], miniGleich: mini === mini2, miniNeu: K.miniGemalt - miniVorher };
  });
  assert.equal(r.gleich, true, 'a repeat comes from the cache');
  assert.equal(r.getrennt, true);
  assert.equal(r.gemalt, 3, 'closed, open and egg drawn once each');
  assert.ok(r.zu > 10, `closed capsule holds the creature (${r.zu} opaque pixels)`);
  assert.equal(r.auf, 0, 'open capsule is empty');
  assert.equal(r.ei, 0, 'level 0 shows no creature');
  assert.deepEqual(r.mini, [1, 1], 'a creature that fails to build gives the empty picture');
  assert.equal(r.miniGleich, true);
  assert.equal(r.miniNeu, 0, 'and the empty picture is cached');
});

test('Save symbol: its 144 pixels are the twelve rows; lid rows 0..5 and base rows 6..11 are separate groups', { skip: ohneChromium }, async () => {
  const r = await v(async () => {
    const svg = document.querySelector('#ic-kapsel .speicher-symbol');
    const img = new Image();
    img.src = 'data:image/svg+xml,' + encodeURIComponent(new XMLSerializer().serializeToString(svg));
    await img.decode();
    const c = document.createElement('canvas');
    c.width = c.height = 12;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0, 12, 12);
    const d = ctx.getImageData(0, 0, 12, 12).data;
    const farben = { '22,32,42': '#', '207,231,242': 'g', '255,255,255': 'w', '45,63,102': 'n', '246,248,252': 'L' };
    const zeilen = [];
    for (let y = 0; y < 12; y++) {
      let z = '';
      for (let x = 0; x < 12; x++) { const i = (y * 12 + x) * 4; z += d[i + 3] === 0 ? '.' : farben[[d[i], d[i + 1], d[i + 2]].join(',')] || '?'; }
      zeilen.push(z);
    }
    const reihen = sel => [...new Set([...svg.querySelectorAll(sel + ' rect')].map(q => Number(q.getAttribute('y'))))].sort((a, b) => a - b);
    return { zeilen, deckel: reihen('.sp-deckel'), boden: reihen('.sp-boden') };
  });
  assert.deepEqual(r.zeilen, ['....####....', '...#wggg#...', '..#wggggg#..', '..#wggggg#..', '..#gggggg#..', '..#gggggg#..',
    '..########..', '..#nnnnnn#..', '..#nLLLLn#..', '..#nLLLLn#..', '...#nnnn#...', '....####....']);
  assert.deepEqual(r.deckel, [0, 1, 2, 3, 4, 5]);
  assert.deepEqual(r.boden, [6, 7, 8, 9, 10, 11]);
});

test('Catch with reduced motion: only a hop, no overlay, the creature layer stays', { skip: ohneChromium }, async () => {
  const w = await starteWirt();
  const s = await neueSeite(g.browser);
  try {
    await s.page.emulateMedia({ reducedMotion: 'reduce' });
    const auf = () => w.vorna().some(p => p.typ === 'aufgedeckt');
    await s.page.goto(w.url);
    await w.erwarte(auf, 8000);
    const r = await s.page.evaluate(() => {
      const S = window.__vorna.S;
      S.hop = 0;
      const lief = window.__vorna.einfangen();
      return { lief, hop: S.hop, decke: document.querySelectorAll('.fang-decke').length, sicht: document.getElementById('cvW').style.visibility };
    });
    assert.deepEqual(r, { lief: false, hop: 1, decke: 0, sicht: '' });
    assert.deepEqual(s.fehler, []);
  } finally { await s.kontext.close(); await w.schliesse(); }
});

test('Catch: the lid swings open, the creature flows away in an overlay, then the lid closes and the creature returns', { skip: ohneChromium }, async () => {
  const r = await v(async () => {
    const w = window.__vorna;
    const warte = ms => new Promise(res => setTimeout(res, ms));
    const deckel = () => document.querySelector('#ic-kapsel .sp-deckel').style.transform;
    const lief = w.einfangen();
    const offen = deckel();
    await warte(120);
    const mitten = { decke: document.querySelectorAll('.fang-decke').length, versteckt: document.getElementById('cvW').style.visibility, teilchen: w.FANGLAUF.teilchen };
    for (let i = 0; i < 60 && (w.FANGLAUF.laeuft || document.querySelector('.fang-decke')); i++) await warte(50);
    const zu = deckel();
    await warte(700);
    return { lief, offen, mitten, zu, danach: { decke: document.querySelectorAll('.fang-decke').length, sicht: document.getElementById('cvW').style.visibility } };
  });
  assert.equal(r.lief, true);
  assert.equal(r.offen, 'translate(1.5px, 0px) rotate(20deg)');
  assert.deepEqual([r.mitten.decke, r.mitten.versteckt], [1, 'hidden']);
  assert.ok(r.mitten.teilchen > 0, 'pixels of the creature are on their way');
  assert.equal(r.zu, 'none', 'the lid closes when the stream is gone');
  assert.deepEqual(r.danach, { decke: 0, sicht: '' });
});
