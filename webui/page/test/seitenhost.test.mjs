// End to end: the page in Chromium against the headless page host of the build (real processor,
// bridge, loopback server), with a temporary data root.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { ohneHost as grund, mitHost, mitschnitt, oeffne, legeAufPlatz, zeigeSlots } from './hilfe/seitenhost.mjs';

test('Against vorna_seitenhost: handshake, reveal, aufgedeckt; fonts and picture answer; the token is the only way in', { skip: grund }, async () => {
  await mitHost({}, async (page, url) => {
    await page.addInitScript(mitschnitt);
    await oeffne(page, url);
    await page.waitForFunction(() => window.__rahmen.some(([r, d]) => r === 'aus' && d.includes('"aufgedeckt"')));
    const aus = (await page.evaluate(() => window.__rahmen)).filter(([r]) => r === 'aus').map(([, d]) => JSON.parse(d));
    assert.deepEqual(aus.slice(0, 2), [{ e: 'vorna', p: { typ: 'bereit' } }, { e: 'vorna', p: { typ: 'rezeptHolen', spur: -1 } }]);
    const auf = aus.filter(f => f.p && f.p.typ === 'aufgedeckt');
    assert.equal(auf.length, 1);
    assert.ok(Number.isInteger(auf[0].p.seiteMs));
    const status = await page.evaluate(async () => Promise.all(['fonts/Silkscreen-400.woff2', 'fonts/ChakraPetch-600.woff2', 'fonts/fonts.css', 'img/geraet.webp?v=4', 'nix.js']
      .map(p => fetch(p).then(r => r.status))));
    assert.deepEqual(status, [200, 200, 200, 200, 404]);
    // The shim stands right after <head>, before every script of the page.
    const html = await (await fetch(url)).text();
    const kopf = html.indexOf('<head>') + 6;
    assert.ok(html.startsWith('<script>', kopf) && html.indexOf('window.__JUCE__', kopf) < html.indexOf('</script>', kopf));
    const anderer = url.replace(/\/[0-9a-f]+\/$/, '/' + '0'.repeat(32) + '/');
    assert.equal((await fetch(anderer)).status, 404);
  });
});

test('Against vorna_seitenhost: emits before the socket opened arrive, 1,000 emits reach the message thread in order, a throwing listener stops no later frame', { skip: grund }, async () => {
  await mitHost({ VORNA_SEITENHOST_ECHO: '1' }, async (page, url) => {
    await page.addInitScript(() => {
      // The shim's assignment of window.__JUCE__ comes right after it made the socket, which
      // cannot be open before this task ends: the probe is an emit before open.
      window.__vorOffen = [];
      let wert;
      Object.defineProperty(window, '__JUCE__', {
        configurable: true,
        get: () => wert,
        set: v => {
          wert = v;
          const b = v && v.backend;
          if (!b || window.__angemeldet) return;
          window.__angemeldet = true;
          b.addEventListener('vornaEcho', () => { throw new Error('listener that always throws'); });
          b.addEventListener('vornaEcho', p => window.__vorOffen.push(p));
          b.emitEvent('probe', { vorOffen: true });
          window.__vorSeite = typeof window.zeichneBild === 'undefined';
        },
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.__vorOffen.some(p => p.e === 'probe'), null, { timeout: 8000 });
    await page.evaluate(() => { for (let i = 0; i < 1000; i++) window.__JUCE__.backend.emitEvent('zaehler', { i }); });
    await page.waitForFunction(() => window.__vorOffen.filter(p => p.e === 'zaehler').length === 1000, null, { timeout: 15000 });
    const echos = await page.evaluate(() => window.__vorOffen);
    assert.deepEqual(echos.find(p => p.e === 'probe').p, { vorOffen: true });
    assert.equal(await page.evaluate(() => window.__vorSeite), true, 'the backend exists before the page script');
    assert.deepEqual(echos.filter(p => p.e === 'zaehler').map(p => p.p.i), [...Array(1000).keys()]);
  });
});

// The bridge answers "bereit" with the full state.
test('Against vorna_seitenhost: a full state arrives', { skip: grund }, async () => {
  await mitHost({}, async (page, url) => {
    await page.addInitScript(mitschnitt);
    await page.goto(url);
    await page.waitForFunction(() => window.__rahmen.some(([r, d]) => r === 'ein' && d.includes('"vornaZustand"')), null, { timeout: 8000 });
    const voll = (await page.evaluate(() => window.__rahmen)).map(([r, d]) => [r, JSON.parse(d)])
      .find(([r, f]) => r === 'ein' && f.e === 'vornaZustand' && f.p && f.p.voll === true);
    assert.ok(voll, 'a full state arrives');
    for (const k of ['level', 'modus', 'seed', 'fx', 'mix']) assert.ok(k in voll[1].p, k);
  });
});

// A synthesised WAV dropped on a slot travels as its bytes, lands in Imports/ and names the slot.
test('Against vorna_seitenhost: a WAV dropped on a slot lands in Imports/ and names the slot', { skip: grund }, async () => {
  await mitHost({}, async (page, url, wurzel) => {
    await oeffne(page, url);
    await zeigeSlots(page);
    for (const [platz, name] of [[2, 'Tom Low.wav'], [3, 'a:b?.wav']]) await legeAufPlatz(page, platz, name);
    await page.waitForFunction(() => ['TOM LOW', 'AB'].every((n, i) => document.querySelector(`.slot[data-platz="${i + 2}"] .slot-name`)?.textContent === n
      && window.__vorna.WERTE.slots?.[i + 1]?.name), null, { timeout: 10000 });
    assert.ok(existsSync(join(wurzel, 'Imports', 'Tom Low.wav')), 'the bytes are stored under Imports');
  });
});

// The drop script beside the shim: a file of exactly 64 MiB travels and is stored under Imports;
// one byte more is never sent.
test('Against vorna_seitenhost: a dropped file of 64 MiB is stored in Imports, one byte more is never sent', { skip: grund }, async () => {
  await mitHost({}, async (page, url, wurzel) => {
    await page.addInitScript(() => {
      window.__gesendet = [];
      const Basis = window.WebSocket;
      window.WebSocket = class extends Basis {
        send(d) {
          const t = String(d);
          window.__gesendet.push({ laenge: t.length, zuviel: t.includes('zuviel.wav'), gross: t.includes('gross.wav') });
          super.send(d);
        }
      };
    });
    await oeffne(page, url);
    await page.evaluate(() => {
      const grenze = 64 * 1024 * 1024;
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(grenze + 1)], 'zuviel.wav'));
      dt.items.add(new File([new Uint8Array(grenze).fill(7)], 'gross.wav'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => window.__gesendet.some(f => f.gross), null, { timeout: 30000 });
    const ziel = join(wurzel, 'Imports', 'gross.wav');
    const start = Date.now();
    while (!(existsSync(ziel) && statSync(ziel).size === 64 * 1024 * 1024) && Date.now() - start < 30000)
      await new Promise(r => setTimeout(r, 100));
    assert.equal(statSync(ziel).size, 64 * 1024 * 1024);
    assert.equal(existsSync(join(wurzel, 'Imports', 'zuviel.wav')), false);
    assert.equal((await page.evaluate(() => window.__gesendet)).some(f => f.zuviel), false);
  });
});
