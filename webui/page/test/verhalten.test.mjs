// The creature's behaviour on the page clock: speech and the bridge's hints, the main screen's
// texts, idling and sleep, cheeky lines, singing, the egg, dragging and dropping, the mute menu.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { volleZustand, FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, uhrSeite, mitschreiben } from './hilfe/editor.mjs';
import { starteWirt } from './hilfe/wirt.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let browser, page;
gemeinsameUhrSeite(g => { ({ browser, page } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const anwenden = (z, p = page) => p.evaluate(z => window.vorna.zustand(z), z);
const jetzt = (p = page) => p.evaluate(() => performance.now());

// Every bubble that opens, with its time and text (also one that replaces an open one).
async function blasenMitschreiben(p = page) {
  await p.evaluate(() => {
    const vv = window.__vorna, b = document.getElementById('blase');
    if (window.__blasenBeob) window.__blasenBeob.disconnect();
    window.__blasen = [];
    let letzt = null;
    window.__blasenBeob = new MutationObserver(() => {
      if (!b.hidden && vv.SP.an && vv.SP.t0 !== letzt) { letzt = vv.SP.t0; window.__blasen.push({ t: performance.now(), txt: vv.SP.txt }); }
    });
    window.__blasenBeob.observe(b, { attributes: true, attributeFilter: ['hidden', 'class'] });
  });
  return () => p.evaluate(() => window.__blasen.slice());
}
const gezeigt = (p = page) => p.evaluate(() => (document.getElementById('blase').hidden ? null : document.getElementById('blase-text').textContent));

// A calm, awake creature at level 5 in the main view, nothing pending.
async function ruhe(p = page, level = 5) {
  await p.evaluate(() => { window.__vorna.zeigeAnsicht('wesen'); });
  await anwenden(volleZustand({ level, hinweis: null, tasten: { n: 0, anschlag: 0, klingt: true } }), p);
  await laufe(p, 800, 50);
  await p.evaluate(() => {
    const { S, SP } = window.__vorna;
    window.__vorna.blaseZu();
    Object.assign(S, { still: false, evolveT: -Infinity, singtBis: 0, K: 0, parts: [], nein: null, vollGesagt: false, wachsenT: 0, wuerfelWarte: false,
      futter: null, kau: null, futterWartet: false });
    SP.ruhe = 0;
    SP.frechBis = performance.now() + 1e9;
    window.__vorna.aktiv();
  });
}

async function wesenMitte(p = page) {
  return p.evaluate(() => {
    const b = window.__vorna.S.box, r = document.getElementById('main').getBoundingClientRect();
    return { x: r.left + (b.x0 + b.x1) / 2 * r.width, y: r.top + (b.y0 + b.y1) / 2 * r.height };
  });
}

test('Speech: a character every 38 ms, the text exactly, closed 3,400 ms after it is complete (1,800 ms singing), then 700 ms quiet', { skip: ohneChromium }, async () => {
  const txt = 'AB CD\nEFG!';
  for (const [singend, steht] of [[false, 3400], [true, 1800]]) {
    await ruhe();
    const t0 = await v(([t, s]) => {
      const { S } = window.__vorna;
      if (s) { S.K = 1; S.singtBis = performance.now() + 1e7; }
      window.__vorna.sagen(t);
      return window.__vorna.SP.t0;
    }, [txt, singend]);
    for (const bis of [50, 130, 260]) {
      await laufe(page, bis - (await jetzt() - t0));
      const e = await jetzt() - t0, n = (await gezeigt()).length;
      assert.ok(n >= Math.floor((e - 17) / 38) && n <= Math.floor(e / 38), `${n} characters after ${e} ms`);
    }
    const fertig = t0 + txt.length * 38;
    await laufe(page, fertig + steht - 40 - await jetzt());
    assert.equal(await gezeigt(), txt, 'the whole text, line break kept');
    await laufe(page, 100);
    assert.equal(await gezeigt(), null, `closed ${steht} ms after the text was complete`);
    const ruheBis = await v(() => window.__vorna.SP.ruhe);
    assert.ok(ruheBis >= fertig + steht + 700 && ruheBis <= fertig + steht + 760, 'quiet for 700 ms after closing');
    await v(() => { window.__vorna.S.singtBis = 0; window.__vorna.S.K = 0; });
  }

  await ruhe();
  const hoehe = async t => {
    await v(t => window.__vorna.sagen(t), t);
    await laufe(page, 300);
    assert.equal(await gezeigt(), t);
    // The layout height: the opening animation scales the box on the real clock, not the page's.
    return v(() => document.getElementById('blase').offsetHeight);
  };
  assert.ok(await hoehe('AB\nCD') > 1.3 * await hoehe('AB CD'), 'the line break breaks the line');
});

// At rest with nobody at the controls a typed-out bubble is drawn at the resting pace; its typing
// and the last moments before it closes at the busy one. The world behind is recomputed every
// third resting frame.
test('Frame pace with a bubble: 30 a second while it types, 15 while it stands, 30 again before it closes', { skip: ohneChromium }, async () => {
  await ruhe();
  await page.mouse.move(5, 5);
  await laufe(page, 1100, 100);
  const zaehle = async ms => {
    const [b0, h0] = await v(() => [window.__vorna.SCHLEIFE.gezeichnet, window.__vorna.WELT.hintergruende]);
    await laufe(page, ms, 50);
    const [b1, h1] = await v(() => [window.__vorna.SCHLEIFE.gezeichnet, window.__vorna.WELT.hintergruende]);
    return [(b1 - b0) * 1000 / ms, (h1 - h0) * 1000 / ms];
  };
  const txt = 'A LINE LONG ENOUGH TO TYPE FOR A SECOND';
  const t0 = await v(t => { window.__vorna.sagen(t); return window.__vorna.SP.t0; }, txt);
  const [tippt] = await zaehle(1000);
  assert.ok(tippt >= 26 && tippt <= 33, `${tippt} frames a second while typing`);
  await laufe(page, t0 + txt.length * 38 + 200 - await jetzt());
  const [steht, welt] = await zaehle(2000);
  assert.ok(steht >= 14 && steht <= 16.5, `${steht} frames a second while it stands`);
  assert.ok(welt >= 4.5 && welt <= 6, `${welt} world pictures a second while it stands`);
  await laufe(page, t0 + txt.length * 38 + 3400 - 40 - await jetzt());
  assert.ok(await gezeigt() !== null, 'still open 40 ms before it closes');
  await laufe(page, 100);
  assert.equal(await gezeigt(), null, 'closed on time');
});

test('Speech: a frame stamped just before the text started runs whole (the EVOLVE spin in it goes on)', { skip: ohneChromium }, async () => {
  await ruhe();
  const r = await v(() => {
    const vv = window.__vorna, t = performance.now();
    vv.sagen('HUH?!');
    vv.S.evoDreh = null;
    vv.evoDrehung(() => { window.__halb = true; });
    window.__halb = false;
    vv.S.evoDreh.t0 = t - 300;
    vv.frame(t - 4);
    return [window.__halb, vv.S.t];
  });
  assert.deepEqual(r, [true, await jetzt() - 4]);
  await laufe(page, 1000);
});

test('Speech: nothing during the growth spin, a dice wait or when controls cover every place', { skip: ohneChromium }, async () => {
  for (const [name, vorher] of [
    ['growth spin', () => { window.__vorna.S.wachsenT = performance.now(); }],
    ['dice wait', () => { window.__vorna.S.wuerfelWarte = true; }],
    ['covered', () => {
      const b = document.createElement('button');
      b.id = 'testdecke';
      b.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;z-index:0;opacity:0.01';
      document.getElementById('main').append(b);
    }],
  ]) {
    await ruhe();
    await page.evaluate(vorher);
    await v(() => window.__vorna.sagen('HELLO'));
    await laufe(page, 300);
    assert.equal(await gezeigt(), null, name);
    await v(() => { document.getElementById('testdecke')?.remove(); window.__vorna.S.wachsenT = 0; window.__vorna.S.wuerfelWarte = false; });
  }
  await v(() => window.__vorna.sagen('HELLO'));
  await laufe(page, 300);
  assert.equal(await gezeigt(), 'HELLO', 'spoken again once free');
});

test('Hints: the bridge\'s texts show as text, "!" texts stay silent, a hint held by EVOLVE shows at 600 ms, a muted creature shows hints', { skip: ohneChromium }, async () => {
  for (const [hinweis, soll] of [
    ['Could not read <b>k.wav</b>.', 'Could not read <b>k.wav</b>.'],
    ['! Changes apply from the next level.', null],
    ...FEINDLICHE_NAMEN.map(n => [n, n]),
  ]) {
    await ruhe();
    await anwenden({ hinweis });
    await laufe(page, hinweis.length * 38 + 100);
    if (soll === null) assert.equal(await gezeigt(), null, hinweis);
    else assert.equal(await pruefeNurText(page, '#blase-text', soll), null, hinweis);
  }

  await ruhe();
  const blasen = await blasenMitschreiben();
  await page.click('#hw-vorna');
  const druck = await jetzt();
  await laufe(page, 200);
  await anwenden({ hinweis: 'Printing - one moment.' });
  await laufe(page, 340);
  assert.deepEqual(await blasen(), [], 'held while EVOLVE was pressed less than 600 ms ago');
  await laufe(page, 120);
  const b = await blasen();
  assert.deepEqual(b.map(x => x.txt), ['Printing - one moment.']);
  assert.ok(b[0].t - druck >= 600 && b[0].t - druck < 640, `shown ${b[0].t - druck} ms after the press`);

  await ruhe();
  await v(() => { window.__vorna.S.still = true; });
  await v(() => window.__vorna.sagen('CHATTER'));
  await anwenden({ hinweis: 'Saved KICK to Exports' });
  await laufe(page, 1000);
  assert.equal(await gezeigt(), 'Saved KICK to Exports', 'a muted creature still shows the instrument\'s answers');
});

test('Main screen texts: no one-shot, EVOLVE on the egg, the stage sentence 650 ms after the change, RARE! after 250 ms', { skip: ohneChromium }, async () => {
  const seltene = await v(() => { for (let s = 1; s < 99999; s++) if (window.__vorna.kobbelWahl(s).selten) return s; return null; });
  for (const [name, vorher, tun, soll, nach] of [
    ['kannEvolve false', { level: 5, kannEvolve: false }, 'evolve', 'Drop in a one-shot first!', [0, 40]],
    ['egg', { level: 0 }, 'evolve', 'FEED ME FIRST!', [0, 40]],
    ['stage change', { level: 7 }, 'evolve+8', "I'M A KID NOW!", [650, 700]],
    ['rare', { level: 3 }, { kobbelSaat: seltene, level: 4 }, 'RARE!', [250, 300]],
  ]) {
    await ruhe(page, vorher.level);
    await anwenden(vorher);
    const blasen = await blasenMitschreiben();
    let t0;
    if (tun === 'evolve' || tun === 'evolve+8') {
      await page.click('#hw-vorna');
      t0 = await jetzt();
      if (tun === 'evolve+8') { await laufe(page, 100); await anwenden({ level: 8 }); t0 = await jetzt(); }
    } else { t0 = await jetzt(); await anwenden(tun); }
    await laufe(page, 1200);
    const b = (await blasen()).filter(x => x.txt === soll);
    assert.equal(b.length, 1, name);
    assert.ok(b[0].t - t0 >= nach[0] && b[0].t - t0 <= nach[1], `${name}: ${b[0].t - t0} ms`);
    await anwenden({ kannEvolve: true });
  }
});

test('Idle: wandering eyes after 9 s, one yawn at 15 s, asleep at 23 s with a z every 1,100 ms at 15 frames a second; a move wakes it', { skip: ohneChromium }, async () => {
  await ruhe();
  await page.mouse.move(5, 5);
  await v(() => { window.__vorna.SP.frechBis = performance.now() + 1e9; });
  const blasen = await blasenMitschreiben();
  const blick = () => v(() => ({ ...window.__vorna.S.blickZiel }));
  const start = await jetzt();
  await laufe(page, 8800 - (await jetzt() - start), 200);
  const still = await blick();
  await laufe(page, 600, 100);
  const wandert = await blick();
  assert.deepEqual(still, { x: -1, y: -1 }, 'before 9 s the eyes follow the pointer in the corner');
  assert.ok(Math.abs(wandert.x) <= 0.9 && Math.abs(wandert.y) <= 0.3 && wandert.x !== -1, 'they wander after 9 s');
  await laufe(page, 23500 - (await jetzt() - start), 200);
  assert.deepEqual((await blasen()).map(b => [b.txt, Math.round((b.t - start) / 100) / 10]).map(([t, s]) => [t, s >= 15 && s < 15.2]), [['*YAAAWN*', true]]);
  const schlaf = await v(() => ({ schlaeft: window.__vorna.S.schlaeft, blase: document.getElementById('blase').hidden }));
  assert.deepEqual(schlaf, { schlaeft: true, blase: true });
  const zVorher = await v(() => window.__vorna.S.parts.filter(p => p.typ === 'z').length);
  const bilder = await v(() => window.__vorna.SCHLEIFE.gezeichnet);
  await laufe(page, 4400, 100);
  const z = await v(() => window.__vorna.S.parts.filter(p => p.typ === 'z').map(p => [p.farbe.join(','), p.gr >= 7 && p.gr <= 10]));
  const proSekunde = (await v(() => window.__vorna.SCHLEIFE.gezeichnet) - bilder) / 4.4;
  assert.ok(z.length >= zVorher + 3 && z.length <= zVorher + 5, `${z.length - zVorher} sleep letters in 4.4 s`);
  assert.ok(z.every(([f, gr]) => f === '40,48,64' && gr));
  assert.ok(proSekunde >= 14 && proSekunde <= 16.5, `${proSekunde} frames a second asleep`);

  const vorher = await blasen();
  await page.mouse.move(300, 400);
  const weck = await jetzt();
  const hop = await v(() => window.__vorna.S.hop);
  await laufe(page, 400);
  const neu = (await blasen()).slice(vorher.length);
  assert.ok(hop > 0, 'it hops');
  assert.deepEqual(neu.map(b => b.txt), ['HUH?!']);
  assert.ok(neu[0].t - weck >= 200 && neu[0].t - weck < 240);
  assert.equal(await v(() => window.__vorna.S.schlaeft), false);
});

test('Cheeky lines: 40 to 90 s apart, never one twice in a row, none while muted or asleep', { skip: ohneChromium }, async () => {
  const w = await starteWirt();
  const s = await uhrSeite(browser, w, { breite: 170, hoehe: 231 });
  try {
    const p = s.page;
    await ruhe(p);
    await p.evaluate(() => { window.__vorna.SP.frechBis = null; });
    const blasen = await blasenMitschreiben(p);
    const start = await jetzt(p);
    let bewegt = 0;
    const phase = async (ms, bewegen) => {
      for (let t = 0; t < ms; t += 5000) {
        if (bewegen) { await p.mouse.move(20 + (t / 5000) % 2, 200); bewegt = await jetzt(p); }
        await p.clock.runFor(5000);
      }
    };
    await phase(12 * 60000, true);
    const zeilen = await blasen();
    const ruheListe = await p.evaluate(() => window.__vorna.FRECH.ruhe);
    assert.ok(zeilen.length >= 7 && zeilen.length <= 18, `${zeilen.length} lines in 12 minutes`);
    assert.ok(zeilen.every(z => ruheListe.includes(z.txt)));
    const abstaende = zeilen.map((z, i) => z.t - (i ? zeilen[i - 1].t : start));
    assert.ok(abstaende.every(a => a >= 40000 && a <= 90100), JSON.stringify(abstaende));
    assert.ok(zeilen.every((z, i) => !i || z.txt !== zeilen[i - 1].txt), 'never the same line twice in a row');

    await p.evaluate(() => { window.__vorna.S.still = true; });
    await phase(3 * 60000, true);
    assert.equal((await blasen()).length, zeilen.length, 'muted');
    await p.evaluate(() => { window.__vorna.S.still = false; });
    await phase(3 * 60000, false);
    const danach = (await blasen()).slice(zeilen.length);
    assert.deepEqual(danach.filter(z => z.txt === '*YAAAWN*').map(z => Math.round((z.t - bewegt) / 1000)), [15]);
    assert.deepEqual(danach.filter(z => z.t - bewegt > 23000), [], 'none while asleep');
  } finally { await s.kontext.close(); await w.schliesse(); }
});

test('Singing: a new key press sings at once unless nothing sounds; the sky sings above 0.12', { skip: ohneChromium }, async () => {
  let anschlag = 10;
  for (const [name, tun, soll] of [
    ['key press', () => anwenden({ tasten: { anschlag: ++anschlag, n: 1, klingt: true } }), true],
    ['key press, nothing loaded', () => anwenden({ tasten: { anschlag: ++anschlag, n: 1, klingt: false } }), false],
    ['sky 0.2', () => v(() => window.vorna.himmel(0.2)), true],
    ['sky 0.1', () => v(() => window.vorna.himmel(0.1)), false],
  ]) {
    await ruhe();
    await anwenden({ tasten: { anschlag, n: 0, klingt: true } });
    await v(() => Object.assign(window.__vorna.S, { parts: [], singtBis: 0, K: 0 }));
    await tun();
    const r = await v(() => ({ singt: window.__vorna.S.singtBis > performance.now(), noten: window.__vorna.S.parts.filter(p => p.typ === 'note').length }));
    assert.deepEqual(r, { singt: soll, noten: soll ? 2 : 0 }, name);
  }
  await anwenden({ tasten: { anschlag, n: 0, klingt: true } });
});

test('Egg: asks to be fed every 4,500 ms; a dropped file is sent, eaten, cracks 900 ms and opens to level 1', { skip: ohneChromium }, async () => {
  await ruhe(page, 0);
  const blasen = await blasenMitschreiben();
  await laufe(page, 9100, 100);
  const fragen = (await blasen()).filter(b => b.txt === 'FEED ME WITH\nONE-SHOTS!');
  assert.ok(fragen.length >= 1);
  assert.ok(fragen.every((b, i) => !i || Math.abs((b.t - fragen[i - 1].t) % 4500) < 60), 'on the 4,500 ms beat');

  const mit = await mitschreiben(page);
  const m = await wesenMitte();
  await v(m => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array([82, 73, 70, 70])], 'kick.wav', { type: 'audio/wav' }));
    const main = document.getElementById('main');
    for (const art of ['dragover', 'drop']) main.dispatchEvent(new DragEvent(art, { dataTransfer: dt, clientX: m.x, clientY: m.y, bubbles: true, cancelable: true }));
  }, m);
  const t0 = await jetzt();
  assert.deepEqual(await mit(), [{ typ: 'fuettern', datei: 'kick.wav' }]);
  // polled: the crack and the opening come with the frames and timers that follow
  const bis = async (fn, ms) => { for (let t = 0; t < ms; t += 20) { const r = await v(fn); if (r !== null && r !== false) return r; await laufe(page, 20); } return null; };
  const knack = await bis(() => window.__vorna.S.knack, 1500);
  assert.ok(knack !== null && knack - t0 >= 420 && knack - t0 < 600, `the food arrives after 420 ms and the egg cracks (${knack - t0})`);
  const ei = async () => (await mit()).filter(p => p.typ === 'fuettern' || p.typ === 'schluepfen');
  assert.deepEqual(await ei(), [{ typ: 'fuettern', datei: 'kick.wav' }]);
  const offen = await bis(() => (window.vorna.lesen().level === 1 ? performance.now() : null), 2500);
  assert.ok(offen !== null && offen - knack >= 900 && offen - knack < 1100, `opens 900 ms after the crack (${offen - knack})`);
  assert.deepEqual(await ei(), [{ typ: 'fuettern', datei: 'kick.wav' }, { typ: 'schluepfen' }]);
});

test('Egg opening from the editor: waits outside the main view, opens 350 ms after it returns; a full state cancels it', { skip: ohneChromium }, async () => {
  for (const abbrechen of [false, true]) {
    await ruhe(page, 0);
    await v(() => window.__vorna.zeigeAnsicht('welle'));
    await anwenden({ schluepfen: true, level: 3 });
    await laufe(page, 2000);
    assert.equal(await v(() => window.vorna.lesen().level), 0, 'held while ONE-SHOTS is shown');
    if (abbrechen) {
      await anwenden(volleZustand({ level: 0 }));
      await v(() => window.__vorna.zeigeAnsicht('wesen'));
      await laufe(page, 2000);
      assert.deepEqual(await v(() => [window.vorna.lesen().level, window.__vorna.S.knack]), [0, null], 'cancelled by a full state');
      continue;
    }
    await v(() => window.__vorna.zeigeAnsicht('wesen'));
    const t0 = await jetzt();
    await laufe(page, 330);
    assert.equal(await v(() => window.__vorna.S.knack), null);
    await laufe(page, 40);
    const knack = await v(() => window.__vorna.S.knack);
    assert.ok(knack - t0 >= 350 && knack - t0 < 380, 'the crack starts 350 ms after the main view returns');
    await laufe(page, 860);
    assert.equal(await v(() => window.vorna.lesen().level), 0, 'still cracking');
    await laufe(page, 60);
    assert.equal(await v(() => window.vorna.lesen().level), 3, 'the held level after the crack');
  }
});

test('Dragging onto the creature: five full slots refuse with a head shake and one remark per drag; a folder goes to the library', { skip: ohneChromium }, async () => {
  await ruhe();
  await anwenden({ slots: ['A', 'B', 'C', 'D', 'E'].map(n => ({ name: n, welle: [] })) });
  const blasen = await blasenMitschreiben();
  const mit = await mitschreiben(page);
  const m = await wesenMitte();
  const ziehe = art => v(([art, m]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array([1])], 'snare.wav'));
    document.getElementById('main').dispatchEvent(new DragEvent(art, { dataTransfer: dt, clientX: m.x, clientY: m.y, bubbles: true, cancelable: true, relatedTarget: null }));
  }, [art, m]);
  const neinZeiten = [];
  for (let i = 0; i < 4; i++) {
    await ziehe('dragover');
    neinZeiten.push(await v(() => window.__vorna.S.nein));
    await laufe(page, 500);
  }
  await ziehe('drop');
  assert.deepEqual((await blasen()).map(b => b.txt), ["I'M FULL!\nREMOVE ONE FIRST."], 'said once during the drag');
  assert.equal(new Set(neinZeiten).size, 2, 'the head shakes at most every 900 ms');
  assert.deepEqual(await mit(), [], 'a refused drop sends nothing');
  await ziehe('dragleave');
  await laufe(page, 5000);
  await ziehe('dragover');
  assert.equal((await blasen()).length, 2, 'a new drag may remark again');

  await laufe(page, 1000);
  const vorNein = await v(() => window.__vorna.S.nein);
  await v(() => window.vorna.ziehen(0.5, 0.55));
  assert.ok(await v(() => window.__vorna.S.nein) > vorNein, 'the editor\'s drag over the window is refused the same way');
  await v(() => window.vorna.ziehen(null));

  await anwenden({ slots: [null, null, null, null, null] });
  await ruhe();
  const mitFressen = await mitschreiben(page);
  await v(() => window.vorna.ziehen(0.5, 0.55));
  const gierig = await v(() => [window.__vorna.S.gierig, window.__vorna.S.zieht === performance.now()]);
  await v(() => window.vorna.fressen());
  await laufe(page, 500);
  assert.ok(gierig[0] >= 0.45 && gierig[0] <= 1 && gierig[1], 'the mouth opens towards the file');
  assert.deepEqual([await mitFressen(), await v(() => window.__vorna.S.kau !== null)], [[{ typ: 'fuettern', datei: null }], true], 'fed and chewing');
  await v(() => window.vorna.ziehen(null));
  await laufe(page, 1500);
  const mitOrdner = await mitschreiben(page);
  const blasen2 = await blasenMitschreiben();
  await v(m => {
    const e = new Event('drop', { bubbles: true, cancelable: true });
    const ordner = { isDirectory: true, isFile: false, name: 'Drums', createReader: () => ({ readEntries: ok => ok([]) }) };
    Object.defineProperty(e, 'dataTransfer', { value: { types: ['Files'], files: [], items: [{ kind: 'file', webkitGetAsEntry: () => ordner, getAsFile: () => null }] } });
    Object.defineProperty(e, 'clientX', { value: m.x });
    Object.defineProperty(e, 'clientY', { value: m.y });
    document.getElementById('main').dispatchEvent(e);
  }, m);
  await laufe(page, 100);
  assert.deepEqual((await blasen2()).map(b => b.txt), ['Whole folders go in the library.']);
  assert.deepEqual((await mitOrdner()).filter(p => p.typ === 'fuettern'), []);
});

test('Mute menu: one item that silences taps and lines but not hints, and reads back; a preset unmutes', { skip: ohneChromium }, async () => {
  await ruhe();
  const m = await wesenMitte();
  const menue = async () => {
    await page.mouse.click(m.x, m.y, { button: 'right' });
    return v(() => {
      const el = document.getElementById('stumm-menue');
      return el.hidden ? null : [...el.querySelectorAll('button')].map(b => b.textContent);
    });
  };
  assert.deepEqual(await menue(), ['SHUT THE FUCK UP']);
  await page.click('#stumm-punkt');
  assert.equal(await v(() => window.__vorna.S.still), true);
  const blasen = await blasenMitschreiben();
  await page.mouse.click(m.x, m.y);
  await v(() => window.__vorna.SLOT.erklaere('gain'));
  await laufe(page, 500);
  assert.deepEqual(await blasen(), [], 'a tap and a hover say nothing');
  await anwenden({ hinweis: 'Could not read x.wav.' });
  await laufe(page, 100);
  assert.deepEqual((await blasen()).map(b => b.txt), ['Could not read x.wav.']);
  assert.deepEqual(await menue(), ["I'M SORRY, YOU CAN TALK AGAIN"]);
  await page.mouse.click(5, 5);
  assert.equal(await v(() => document.getElementById('stumm-menue').hidden), true, 'a press outside closes it');
  await anwenden({ preset: { name: 'PAD' } });
  assert.equal(await v(() => window.__vorna.S.still), false);
  await page.mouse.click(m.x, m.y);
  await laufe(page, 100);
  assert.ok((await v(() => window.__vorna.FRECH.tipp)).includes((await blasen()).at(-1).txt), 'a tap line once it may talk');

  await ruhe(page, 0);
  assert.equal(await menue(), null, 'the egg has no menu');
});
