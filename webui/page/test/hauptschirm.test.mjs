// The main screen: views, the level bar, EVOLVE with its spin and progress bar, the status row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { starteWirt } from './hilfe/wirt.mjs';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { volleZustand, FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, uhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let browser, wirt, page, editor;
gemeinsameUhrSeite(g => { ({ browser, wirt, page, editor } = g); });

const anwenden = z => page.evaluate(z => window.vorna.zustand(z), z);
const v = (fn, arg) => page.evaluate(fn, arg);
const label = () => v(() => document.getElementById('lv-text').textContent);
const ruhe = async () => {
  await v(() => { window.__vorna.zeigeAnsicht('wesen'); });
  await laufe(page, 1500, 250);
  await anwenden(volleZustand({ level: 4, arbeit: { von: 0, offen: 0 }, rechnet: false }));
};

test('Views: tabs, FX and MIX buttons and EVOLVE move between views as the buttons say', { skip: ohneChromium }, async () => {
  const klick = {
    fx: () => page.click('#hw-fx'),
    mix: () => page.click('#hw-mix'),
    evolve: () => page.click('#hw-vorna'),
    kobbels: () => page.click('#tab-wesen'),
    oneshots: () => page.click('#tab-welle'),
  };
  for (const [weg, taste, soll, gesendet] of [
    [['wesen'], 'fx', 'fx', [{ typ: 'ansicht', name: 'fx' }]],
    [['wesen', 'fx'], 'fx', 'wesen', [{ typ: 'ansicht', name: 'wesen' }]],
    [['welle', 'fx'], 'fx', 'welle', [{ typ: 'ansicht', name: 'welle' }]],
    [['welle', 'fx'], 'mix', 'mix', [{ typ: 'ansicht', name: 'mix' }]],
    [['welle', 'mix'], 'fx', 'fx', [{ typ: 'ansicht', name: 'fx' }]],
    [['welle', 'mix', 'fx'], 'fx', 'welle', [{ typ: 'ansicht', name: 'welle' }]],
    [['welle', 'mix'], 'evolve', 'welle', [{ typ: 'ansicht', name: 'welle' }]],
    [['wesen', 'fx'], 'evolve', 'wesen', [{ typ: 'ansicht', name: 'wesen' }]],
    [['wesen'], 'kobbels', 'wesen', []],
    [['wesen'], 'oneshots', 'welle', [{ typ: 'ansicht', name: 'welle' }]],
    [['welle'], 'kobbels', 'wesen', [{ typ: 'ansicht', name: 'wesen' }]],
    [['welle'], 'evolve', 'welle', [{ typ: 'evolveDruck' }, { typ: 'evolveLoslassen', gehalten: false }]],
  ]) {
    await ruhe();
    await v(w => { for (const a of w) window.__vorna.zeigeAnsicht(a); }, weg);
    const mit = await mitschreiben(page);
    await klick[taste]();
    const r = await v(() => {
      const main = document.getElementById('main').getBoundingClientRect();
      const reihe = document.getElementById('statusreihe');
      const sichtbar = id => getComputedStyle(document.getElementById(id)).display !== 'none';
      return {
        ansicht: window.vorna.lesen().ansicht,
        hell: ['hw-fx', 'hw-vorna', 'hw-mix'].filter(id => document.getElementById(id).classList.contains('an')),
        tabs: sichtbar('tabs') ? ['tab-wesen', 'tab-welle'].filter(id => document.getElementById(id).getAttribute('aria-selected') === 'true') : null,
        reihe: sichtbar('statusreihe') ? Math.round((main.bottom - reihe.getBoundingClientRect().bottom) / main.width * 1000) / 10 : null,
        seiten: sichtbar('seiten'),
        fx: sichtbar('fxansicht'), mix: sichtbar('mixansicht'),
      };
    });
    const fall = weg.join('>') + ' + ' + taste;
    assert.deepEqual(await mit(), gesendet, fall);
    assert.equal(r.ansicht, soll, fall);
    assert.deepEqual(r.hell, { fx: ['hw-fx'], mix: ['hw-mix'] }[soll] || ['hw-vorna'], fall);
    const je = (tabelle, sonst) => (soll in tabelle ? tabelle[soll] : sonst);
    assert.deepEqual(r.tabs, je({ fx: null, mix: null, welle: ['tab-welle'] }, ['tab-wesen']), fall);
    assert.equal(r.reihe, je({ fx: null, mix: null, welle: 3 }, 13), fall);
    assert.equal(r.seiten, soll === 'wesen', fall);
    assert.deepEqual([r.fx, r.mix], [soll === 'fx', soll === 'mix'], fall);
  }
  await ruhe();
});

test('Label: LOADING... until the first state, then level and stage; names from the editor stay text', { skip: ohneChromium }, async () => {
  const w = await starteWirt();
  w.antwort('bereit', null);
  const s = await uhrSeite(browser, w);   // the gate opens after 4 s without a state
  try {
    const text = () => s.page.evaluate(() => document.getElementById('lv-text').textContent);
    assert.equal(await text(), 'LOADING...');
    assert.deepEqual(await s.page.evaluate(() => [window.__vorna.state.mode,
      ...['strangebar', 'modi'].map(id => getComputedStyle(document.getElementById(id)).display)]), [2, 'none', 'none'],
      'RANDOM until the first state; STRANGE bar and modes menu never shown');
    const z = volleZustand({ level: 0 });
    delete z.kannZurueck; delete z.kannVor;
    w.sende('vornaZustand', z);
    await s.page.waitForFunction(() => window.__vorna.S.plugDa);
    assert.equal(await text(), 'LEVEL 0 - EGG');
  } finally { await s.kontext.close(); await w.schliesse(); }

  for (const [level, soll] of [[0, 'LEVEL 0 - EGG'], [1, 'LEVEL 1 - BABY'], [7, 'LEVEL 7 - BABY'], [8, 'LEVEL 8 - KID'],
    [16, 'LEVEL 16 - TEEN'], [17, 'LEVEL 17 - TEEN'], [24, 'LEVEL 24 - UNC'], [32, 'LEVEL 32 - GROWN'],
    [40, 'LEVEL 40 - GRAMPS'], [120, 'LEVEL 120 - GRAMPS'], [-3, 'LEVEL 0 - EGG']]) {
    await anwenden({ level });
    assert.equal(await label(), soll, String(level));
  }
  for (const name of FEINDLICHE_NAMEN) {
    await anwenden({ level: 6, stufe: name });
    assert.equal(await pruefeNurText(page, '#lv-text', 'LEVEL 6 - ' + name), null);
  }
  await anwenden({ stufe: null, level: 4 });
  assert.equal(await label(), 'LEVEL 4 - BABY');
});

test('Arrows: enabled by kannVor and kannZurueck, before them by the level; disabled ones are pale and silent', { skip: ohneChromium }, async () => {
  const w = await starteWirt();
  const z = volleZustand({ level: 0 });
  delete z.kannZurueck; delete z.kannVor;
  w.antwort('bereit', x => x.sende('vornaZustand', z));
  const s = await uhrSeite(browser, w);
  const pfeile = p => p.evaluate(() => ['lv-zurueck', 'lv-vor'].map(id => getComputedStyle(document.getElementById(id)).opacity));
  try {
    assert.deepEqual(await pfeile(s.page), ['0.45', '1'], 'level 0, nothing known');
    await s.page.evaluate(() => window.vorna.zustand({ level: 2 }));
    assert.deepEqual(await pfeile(s.page), ['1', '1'], 'level 2, nothing known');
  } finally { await s.kontext.close(); await w.schliesse(); }

  for (const [zust, soll] of [
    [{ kannZurueck: false, kannVor: true }, ['0.45', '1']],
    [{ kannZurueck: true, kannVor: false }, ['1', '0.45']],
    [{ kannZurueck: true, kannVor: true }, ['1', '1']],
  ]) {
    await anwenden({ level: 5, ...zust });
    assert.deepEqual(await pfeile(page), soll, JSON.stringify(zust));
  }
  await anwenden({ level: 5, kannZurueck: false, kannVor: false });
  let mit = await mitschreiben(page);
  await page.click('#lv-zurueck', { force: true });
  await page.click('#lv-vor', { force: true });
  assert.deepEqual(await mit(), []);

  editor.setzeLevel(5);
  await anwenden({ level: 5, kannZurueck: true, kannVor: true });
  mit = await mitschreiben(page);
  await v(() => document.getElementById('lv-vor').addEventListener('click', () => {
    window.__nachKlick = document.getElementById('lv-text').textContent;
  }, { once: true }));
  await page.click('#lv-vor');
  assert.deepEqual(await mit(), [{ typ: 'levelVor', level: 6 }]);
  assert.equal(await v(() => window.__nachKlick), 'LEVEL 5 - BABY', 'the label waits for the state');
  await page.waitForFunction(() => window.__vorna.state.level === 6);
  assert.equal(await label(), 'LEVEL 6 - BABY');
  mit = await mitschreiben(page);
  await page.click('#lv-zurueck');
  assert.deepEqual(await mit(), [{ typ: 'levelZurueck', level: 5 }]);
  await page.waitForFunction(() => window.__vorna.state.level === 5);
  editor.setzeLevel(0);
  await anwenden({ level: 0, kannZurueck: true });
  mit = await mitschreiben(page);
  await page.click('#lv-zurueck');
  assert.deepEqual(await mit(), [{ typ: 'levelZurueck', level: 0 }]);
  await wirt.erwarte(w => w.vorna().filter(p => p.typ === 'levelZurueck').length >= 2);
  await ruhe();
});

// Speech lines the page asks for, and how often the main screen was refreshed.
const beobachten = () => v(() => {
  window.__gesagt = [];
  window.__vorna.SLOT.sprich = t => window.__gesagt.push(t);
});
const stand = () => v(() => ({ updates: window.__vorna.zaehler.updates, spin: window.__vorna.S.evoDreh !== null,
  balken: !document.getElementById('evobar').hidden, gesagt: window.__gesagt.slice() }));
const vorne = () => v(() => { const S = window.__vorna.S; return [S.spinA === S.spinZiel, Math.abs(S.spinA / (2 * Math.PI) - Math.round(S.spinA / (2 * Math.PI))) < 1e-9]; });

test('EVOLVE: refused without a one-shot, fed on the egg, else pressed and released, spun once and back facing forwards', { skip: ohneChromium }, async () => {
  await ruhe();
  await beobachten();
  await anwenden({ kannEvolve: false });
  let mit = await mitschreiben(page);
  await page.click('#hw-vorna');
  assert.deepEqual(await mit(), []);
  assert.deepEqual((await stand()).gesagt, ['Drop in a one-shot first!']);

  await anwenden({ kannEvolve: true, level: 0 });
  await beobachten();
  mit = await mitschreiben(page);
  await page.click('#hw-vorna');
  assert.deepEqual(await mit(), [{ typ: 'evolveDruck' }, { typ: 'evolveLoslassen', gehalten: false }]);
  assert.deepEqual(await stand(), { updates: (await stand()).updates, spin: false, balken: false, gesagt: ['FEED ME FIRST!'] });

  await anwenden({ level: 4 });
  await beobachten();
  mit = await mitschreiben(page);
  await page.click('#hw-vorna');
  assert.deepEqual(await mit(), [{ typ: 'evolveDruck' }, { typ: 'evolveLoslassen', gehalten: false }]);
  await anwenden({ rechnet: true, arbeit: { von: 2, offen: 2 } });
  const vorher = (await stand()).updates;
  await laufe(page, 180);
  assert.equal((await stand()).updates, vorher, 'the change waits for the half turn');
  await laufe(page, 60);
  assert.equal((await stand()).updates, vorher + 1);
  await laufe(page, 1500, 250);
  assert.deepEqual(await stand(), { updates: vorher + 1, spin: true, balken: true, gesagt: [] }, 'turning on while the work runs');
  await anwenden({ rechnet: false, arbeit: { von: 0, offen: 0 } });
  await laufe(page, 2500, 250);
  const s = await stand();
  assert.equal(s.spin, false);
  assert.equal(s.balken, false);
  assert.deepEqual(await vorne(), [true, true]);
});

test('EVOLVE during a spin finishes the first change at once and spins anew; with reduced motion the change comes at once', { skip: ohneChromium }, async () => {
  await ruhe();
  await beobachten();
  const u0 = (await stand()).updates;
  await page.click('#hw-vorna');
  await laufe(page, 100);
  const erste = await v(() => window.__vorna.S.evoDreh);
  assert.equal((await stand()).updates, u0);
  await page.click('#hw-vorna');
  const [u1, neu] = await v(() => [window.__vorna.zaehler.updates, window.__vorna.S.evoDreh.t0]);
  assert.equal(u1, u0 + 1, 'the first spin\'s change ran at the second press');
  assert.ok(neu > erste.t0, 'a new spin');
  // The half turn is 210 ms on; a loaded machine can lose a frame or two, so up to 400 ms count,
  // still before the 460 ms fallback that would hide a spin that never turns.
  await laufe(page, 240);
  for (let t = 240; t < 400 && (await stand()).updates < u0 + 2; t += 20) await laufe(page, 20);
  assert.equal((await stand()).updates, u0 + 2);
  await laufe(page, 3000, 250);
  assert.deepEqual(await vorne(), [true, true]);

  await page.emulateMedia({ reducedMotion: 'reduce' });
  try {
    const u2 = (await stand()).updates;
    await page.click('#hw-vorna');
    assert.equal((await stand()).updates, u2 + 1);
    assert.equal((await stand()).spin, false);
  } finally { await page.emulateMedia({ reducedMotion: 'no-preference' }); }
  await laufe(page, 1500, 250);
});

test('EVOLVE keeps the pressed creature on the screen until the half turn, then shows the new one', { skip: ohneChromium }, async () => {
  await ruhe();
  const [rot, blau] = await v(() => {
    const w = window.__vorna, such = fam => { let s = 1; while (w.famVon(0, s) !== fam || w.kobbelWahl(s).selten) s++; return s; };
    return [such(4), such(0)];
  });
  // BODY is red, GLITCH blue: the creature layer tells which one is drawn
  const farbe = () => v(() => {
    const c = document.getElementById('cvW'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let r = 0, b = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i + 3]) { r += d[i]; b += d[i + 2]; }
    return r > b ? 'BODY' : 'GLITCH';
  });
  await anwenden({ kobbelSaat: rot });
  await laufe(page, 200);
  assert.equal(await farbe(), 'BODY');
  await page.click('#hw-vorna');
  await anwenden({ kobbelSaat: blau });
  await laufe(page, 140);
  assert.equal(await farbe(), 'BODY', 'held during the first half');
  // past the half, and past the flash of the press, which whitens either
  await laufe(page, 500);
  assert.equal(await farbe(), 'GLITCH');
  await laufe(page, 2500, 250);
});

test('Held level: a rise during open work waits for the bar; a finished computation keeps the bar 720 ms; a fall shows at once', { skip: ohneChromium }, async () => {
  await ruhe();
  await page.click('#hw-vorna');
  await anwenden({ arbeit: { von: 4, offen: 3 }, rechnet: true });
  await laufe(page, 300);
  await anwenden({ level: 5 });
  assert.equal(await label(), 'LEVEL 4 - BABY');
  await laufe(page, 1000, 250);
  assert.equal(await label(), 'LEVEL 4 - BABY');
  await anwenden({ arbeit: { von: 0, offen: 0 }, rechnet: false });
  await laufe(page, 200, 50);
  assert.equal(await label(), 'LEVEL 4 - BABY', 'until the bar disappears');
  await page.waitForFunction(() => true);
  for (let i = 0; i < 40 && !(await v(() => document.getElementById('evobar').hidden)); i++) await laufe(page, 50);
  assert.equal(await label(), 'LEVEL 5 - BABY');

  // reported finished 300 ms after the press: the bar stays at least 720 ms
  await ruhe();
  await page.click('#hw-vorna');
  const t0 = await v(() => performance.now());
  await anwenden({ arbeit: { von: 2, offen: 2 }, rechnet: true });
  await laufe(page, 300);
  await anwenden({ arbeit: { von: 0, offen: 0 }, rechnet: false });
  let weg = null;
  for (let i = 0; i < 60 && weg === null; i++) {
    await laufe(page, 20);
    if (await v(() => document.getElementById('evobar').hidden)) weg = await v(() => performance.now()) - t0;
  }
  assert.ok(weg >= 720 && weg < 1300, `bar gone after ${weg} ms`);

  // a fall during the bar, and any level without a bar, at once
  await ruhe();
  await page.click('#hw-vorna');
  await anwenden({ arbeit: { von: 4, offen: 3 }, rechnet: true });
  await anwenden({ level: 2 });
  assert.equal(await label(), 'LEVEL 2 - BABY');
  await anwenden({ arbeit: { von: 0, offen: 0 }, rechnet: false });
  await laufe(page, 1500, 250);
  await anwenden({ level: 9 });
  assert.equal(await label(), 'LEVEL 9 - KID');
});

test('Status row: knobs by drag and wheel, LAYER keeps a fresh click against the state, MULTILEVEL', { skip: ohneChromium }, async () => {
  await ruhe();
  await anwenden({ glide: 0, chaos: 98, vibrato: 2 });
  const mitte = id => v(id => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, r.height]; }, id);
  let mit = await mitschreiben(page);
  const [x, y, h] = await mitte('kn-glide');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y - 0.6 * h, { steps: 3 });
  await page.mouse.move(x, y - 1.2 * h, { steps: 3 });
  await page.mouse.up();
  const gesendet = await mit();
  assert.deepEqual(gesendet.at(-1), { typ: 'param', id: 'glide', wert: 50 });
  assert.ok(gesendet.every(p => p.typ === 'param' && p.id === 'glide'));

  for (const [id, dy, soll] of [['kn-glide', -100, 54], ['kn-glide', 100, 50], ['kn-chaos', -100, 100], ['kn-vibrato', 100, 0]]) {
    const [kx, ky] = await mitte(id);
    await page.mouse.move(kx, ky);
    mit = await mitschreiben(page);
    await page.mouse.wheel(0, dy);
    await page.waitForFunction(([k, s]) => window.__vorna.WERTE[k] === s, [id.slice(3), soll]);
    const p = await mit();
    assert.deepEqual(p, id === 'kn-chaos' || id === 'kn-vibrato' ? [{ typ: 'param', id: id.slice(3), wert: soll }] : [{ typ: 'param', id: 'glide', wert: soll }], id);
  }

  await anwenden({ layer: false });
  await laufe(page, 1000, 100);
  mit = await mitschreiben(page);
  await page.click('#st-layer');
  assert.deepEqual(await mit(), [{ typ: 'layer', an: true }]);
  const an = () => v(() => document.getElementById('st-layer').getAttribute('aria-pressed'));
  await laufe(page, 400);
  await anwenden({ layer: false });
  assert.equal(await an(), 'true', '400 ms after the click the state is ignored');
  await laufe(page, 200);
  await anwenden({ layer: false });
  assert.equal(await an(), 'false', '600 ms after the click it applies');

  mit = await mitschreiben(page);
  await anwenden({ multilevel: false });
  await page.click('#st-multilevel');
  assert.deepEqual(await mit(), [{ typ: 'multilevel', an: true }]);
  await anwenden({ multilevel: false });
  assert.equal(await v(() => document.getElementById('st-multilevel').getAttribute('aria-pressed')), 'false');
});

test('Stage change: an EVOLVE into a new stage glows, turns once more and says its sentence 650 ms later; other changes pop', { skip: ohneChromium }, async () => {
  for (const [von, nach, satz] of [[7, 8, "I'M A KID NOW!"], [15, 16, "I'M A TEEN NOW!"], [23, 24, 'ALL GROWN UP!'],
    [31, 32, "I'M OLD NOW..."], [39, 40, 'WOW!'], [3, 4, null]]) {
    await ruhe();
    await anwenden({ level: von });
    await laufe(page, 500, 250);
    await beobachten();
    await page.click('#hw-vorna');
    await anwenden({ level: nach });
    await laufe(page, 600);
    assert.deepEqual((await stand()).gesagt, [], `${von}→${nach} not yet`);
    if (satz) assert.ok(await v(() => window.__vorna.S.glow > 0.5), `${von}→${nach} glows`);
    await laufe(page, 100);
    assert.deepEqual((await stand()).gesagt, satz ? [satz] : [], `${von}→${nach}`);
  }
  await ruhe();
  await anwenden({ level: 9 });
  assert.equal(await v(() => window.__vorna.S.gross), 0.94, 'a level change without EVOLVE pops');
});

test('Growth spin: rechnet after a press or during a dice wait turns the creature, then on to a full turn; long after a press not', { skip: ohneChromium }, async () => {
  await ruhe();
  await page.click('#hw-vorna');
  await anwenden({ rechnet: true, arbeit: { von: 3, offen: 1 } });
  assert.equal(await v(() => window.__vorna.S.wachsenT), 0, 'not before the half turn');
  await laufe(page, 300);
  await anwenden({ rechnet: true });
  assert.ok(await v(() => window.__vorna.S.wachsenT > 0));
  await anwenden({ rechnet: false, arbeit: { von: 0, offen: 0 } });
  assert.equal(await v(() => window.__vorna.S.wachsenT), 0);
  await laufe(page, 3000, 250);
  assert.deepEqual(await vorne(), [true, true]);

  // no EVOLVE spin: the growth spin alone turns, one turn per 420 ms
  await v(() => { window.__vorna.S.wuerfelWarte = true; });
  await anwenden({ rechnet: true });
  const beginn = await v(() => window.__vorna.S.drehVon);
  await laufe(page, 840, 20);
  const gedreht = (await v(() => window.__vorna.S.spinZiel) - beginn) / (2 * Math.PI);
  assert.ok(gedreht > 1.8 && gedreht < 2.2, `${gedreht} turns in 840 ms`);
  await v(() => { window.__vorna.S.wuerfelWarte = false; });
  await anwenden({ rechnet: false });
  const ziel = await v(() => window.__vorna.S.spinZiel);
  const turns = ziel / (2 * Math.PI);
  assert.ok(Math.abs(turns - Math.round(turns)) < 1e-9 && ziel >= beginn + 2 * Math.PI, `target ${ziel} from ${beginn}`);
  await laufe(page, 3000, 250);
  assert.deepEqual(await vorne(), [true, true]);
  await anwenden({ rechnet: true });
  assert.equal(await v(() => window.__vorna.S.wachsenT), 0, 'long after the press');
  await anwenden({ rechnet: false });
});

test('Knob values from the editor wait while a knob is dragged and apply 920 ms later beyond rounding', { skip: ohneChromium }, async () => {
  await ruhe();
  await anwenden({ glide: 0, vibrato: 10 });
  const [x, y] = await v(() => { const r = document.getElementById('kn-glide').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 5, y - 5, { steps: 2 });
  await anwenden({ glide: 80, vibrato: 33 });
  const wert = await v(() => window.__vorna.WERTE.glide);
  assert.notEqual(wert, 80);
  await page.mouse.up();
  await laufe(page, 500);
  await anwenden({ glide: wert + 0.3 });
  assert.deepEqual(await v(() => [window.__vorna.WERTE.glide, window.__vorna.WERTE.vibrato]), [wert, 10], 'held together');
  await laufe(page, 430);
  assert.deepEqual(await v(() => [window.__vorna.WERTE.glide, window.__vorna.WERTE.vibrato]), [wert, 33], 'within rounding the page keeps its own');
});

test('A click on the world in the main view sends wesenAngetippt; on a control or in another view nothing', { skip: ohneChromium }, async () => {
  await ruhe();
  const mitte = await v(() => { const r = document.getElementById('main').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height * 0.45]; });
  for (const [ansicht, wo, soll] of [['wesen', mitte, [{ typ: 'wesenAngetippt' }]], ['wesen', '#tab-wesen', []],
    ['wesen', '#st-glide', []], ['fx', mitte, []], ['welle', mitte, []]]) {
    await v(a => window.__vorna.zeigeAnsicht(a), ansicht);
    const mit = await mitschreiben(page);
    if (typeof wo === 'string') await page.click(wo); else await page.mouse.click(...wo);
    assert.deepEqual(await mit(), soll, `${ansicht} ${wo}`);
  }
  await ruhe();
});

test('Without frames the EVOLVE change still comes after 460 ms; a new sound cross-fades for 520 ms, then the copy is gone', { skip: ohneChromium }, async () => {
  await ruhe();
  await v(() => window.vorna.sichtbar(false));
  try {
    const u0 = (await stand()).updates;
    await page.click('#hw-vorna');
    await laufe(page, 440, 20);
    assert.equal((await stand()).updates, u0);
    await laufe(page, 40, 20);
    assert.equal((await stand()).updates, u0 + 1);
  } finally { await v(() => window.vorna.sichtbar(true)); }
  await ruhe();

  const blende = () => v(() => { const f = document.getElementById('cvFade'); return [f.style.visibility, f.style.opacity]; });
  await anwenden({ seed: 777 });
  assert.deepEqual(await blende(), ['visible', '0']);
  await laufe(page, 500, 20);
  assert.equal((await blende())[0], 'visible');
  await laufe(page, 40, 20);
  assert.equal((await blende())[0], 'hidden');
});
