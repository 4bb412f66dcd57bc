// End to end: the page in Chromium against the headless page host of the build (real processor,
// bridge, loopback server), with a temporary data root.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromiumDa, starteBrowser, neueSeite } from './hilfe/browser.mjs';

const HOST = process.env.VORNA_SEITENHOST || '';
const grund = !chromiumDa ? 'kein Chromium' : !HOST ? 'vorna_seitenhost ist nicht gebaut (VORNA_SEITENHOST leer)'
  : !existsSync(HOST) ? `vorna_seitenhost fehlt unter ${HOST}` : false;

async function starteHost(wurzel) {
  const kind = spawn(HOST, [wurzel], { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, HOME: wurzel, XDG_CONFIG_HOME: join(wurzel, '.config') } });
  const url = await new Promise((gut, schlecht) => {
    let puffer = '';
    const zeit = setTimeout(() => schlecht(new Error('vorna_seitenhost nannte keine Adresse')), 20000);
    kind.stdout.on('data', d => {
      puffer += d;
      const m = puffer.match(/http:\/\/127\.0\.0\.1:\d+\/[^\s/]+\//);
      if (m) { clearTimeout(zeit); gut(m[0]); }
    });
    kind.on('exit', c => { clearTimeout(zeit); schlecht(new Error(`vorna_seitenhost endete mit ${c}`)); });
  });
  return { kind, url };
}

async function beende(kind) {
  if (kind.exitCode !== null) return kind.exitCode;
  const ende = new Promise(r => kind.once('exit', (c, s) => r(c ?? s)));
  kind.kill('SIGTERM');
  const zeit = setTimeout(() => kind.kill('SIGKILL'), 10000);
  const r = await ende;
  clearTimeout(zeit);
  return r;
}

test('Against vorna_seitenhost: handshake, full state, reveal, aufgedeckt; fonts and picture answer', { skip: grund }, async () => {
  const wurzel = mkdtempSync(join(tmpdir(), 'vorna-seite-'));
  const { kind, url } = await starteHost(wurzel);
  const browser = await starteBrowser();
  try {
    const { page } = await neueSeite(browser);
    // records what travels over the page channel, both ways
    await page.addInitScript(() => {
      window.__rahmen = [];
      const Basis = window.WebSocket;
      window.WebSocket = class extends Basis {
        constructor(...a) { super(...a); this.addEventListener('message', m => window.__rahmen.push(['ein', String(m.data)])); }
        send(d) { window.__rahmen.push(['aus', String(d)]); super.send(d); }
      };
    });
    await page.goto(url);
    await page.waitForFunction(() => !document.documentElement.classList.contains('laedt'), null, { timeout: 8000 });
    await page.waitForFunction(() => window.__rahmen.some(([r, d]) => r === 'aus' && d.includes('"aufgedeckt"')));
    const rahmen = (await page.evaluate(() => window.__rahmen)).map(([r, d]) => [r, JSON.parse(d)]);
    const aus = rahmen.filter(([r]) => r === 'aus').map(([, f]) => f);
    assert.deepEqual(aus.slice(0, 2), [{ e: 'vorna', p: { typ: 'bereit' } }, { e: 'vorna', p: { typ: 'rezeptHolen', spur: -1 } }]);
    const voll = rahmen.find(([r, f]) => r === 'ein' && f.e === 'vornaZustand' && f.p && f.p.voll === true);
    assert.ok(voll, 'a full state arrives');
    for (const k of ['level', 'modus', 'seed', 'fx', 'mix']) assert.ok(k in voll[1].p, k);
    const auf = aus.filter(f => f.p && f.p.typ === 'aufgedeckt');
    assert.equal(auf.length, 1);
    assert.ok(Number.isInteger(auf[0].p.seiteMs));
    const status = await page.evaluate(async () => Promise.all(['fonts/Silkscreen-400.woff2', 'fonts/ChakraPetch-600.woff2', 'fonts/fonts.css', 'img/geraet.webp?v=4']
      .map(p => fetch(p).then(r => r.status))));
    assert.deepEqual(status, [200, 200, 200, 200]);
  } finally {
    await browser.close();
    await beende(kind);
    rmSync(wurzel, { recursive: true, force: true });
  }
});
