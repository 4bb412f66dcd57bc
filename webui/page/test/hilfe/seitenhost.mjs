// The headless page host of the build (real processor, bridge, loopback server) for the end-to-end
// tests: start and end it, record the channel, drop a synthesised WAV on a slot.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromiumDa, starteBrowser, neueSeite } from './browser.mjs';

export const HOST = process.env.VORNA_SEITENHOST || '';
export const ohneHost = !chromiumDa ? 'kein Chromium' : !HOST ? 'vorna_seitenhost ist nicht gebaut (VORNA_SEITENHOST leer)'
  : !existsSync(HOST) ? `vorna_seitenhost fehlt unter ${HOST}` : false;

const neueWurzel = () => mkdtempSync(join(tmpdir(), 'vorna-seite-'));

export async function starteHost(wurzel, env = {}) {
  const kind = spawn(HOST, [wurzel], { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, ...env, HOME: wurzel, XDG_CONFIG_HOME: join(wurzel, '.config') } });
  const url = await new Promise((gut, schlecht) => {
    let puffer = '';
    const zeit = setTimeout(() => { kind.kill('SIGKILL'); schlecht(new Error('vorna_seitenhost nannte keine Adresse')); }, 20000);
    kind.stdout.on('data', d => {
      puffer += d;
      const m = puffer.match(/http:\/\/127\.0\.0\.1:\d+\/[^\s/]+\//);
      if (m) { clearTimeout(zeit); gut(m[0]); }
    });
    kind.on('exit', c => { clearTimeout(zeit); schlecht(new Error(`vorna_seitenhost endete mit ${c}`)); });
  });
  return { kind, url };
}

// SIGTERM; the exit code (or the signal's name when it had to be killed).
export async function beende(kind) {
  if (kind.exitCode !== null) return kind.exitCode;
  const ende = new Promise(r => kind.once('exit', (c, s) => r(c ?? s)));
  kind.kill('SIGTERM');
  const zeit = setTimeout(() => kind.kill('SIGKILL'), 10000);
  const r = await ende;
  clearTimeout(zeit);
  return r;
}

// Records what travels over the page channel, both ways (an init script of the page); the state
// frames also add up in window.__stand as the page's intake does.
export function mitschnitt() {
  window.__rahmen = [];
  window.__stand = {};
  const Basis = window.WebSocket;
  window.WebSocket = class extends Basis {
    constructor(...a) {
      super(...a);
      this.addEventListener('message', m => {
        window.__rahmen.push(['ein', String(m.data)]);
        try {
          const f = JSON.parse(String(m.data));
          if (f.e === 'vornaZustand' && f.p && typeof f.p === 'object') Object.assign(window.__stand, f.p);
        } catch (e) { /* not ours to judge */ }
      });
    }
    send(d) { window.__rahmen.push(['aus', String(d)]); super.send(d); }
  };
}

// A host on a fresh data root and a browser; fn(page, url, wurzel). vorher(wurzel) runs before the
// host starts (files placed in the data root). Ends with SIGTERM and asserts exit 0.
export async function mitHost(env, fn, vorher = null) {
  const wurzel = neueWurzel();
  let kind = null, browser = null;
  try {
    if (vorher) await vorher(wurzel);
    const h = await starteHost(wurzel, env);
    kind = h.kind;
    browser = await starteBrowser();
    const { page } = await neueSeite(browser);
    await fn(page, h.url, wurzel);
  } finally {
    if (browser) await browser.close();
    if (kind) assert.equal(await beende(kind), 0, 'SIGTERM ends the host cleanly');
    rmSync(wurzel, { recursive: true, force: true });
  }
}

// Every preset file below the user preset folder, as "Category/NAME.vorna".
export function nutzerPresets(wurzel) {
  const ordner = join(wurzel, 'Presets');
  if (!existsSync(ordner)) return [];
  return readdirSync(ordner, { recursive: true }).map(String).filter(n => n.endsWith('.vorna')).sort();
}

export async function warteAuf(bedingung, ms, was) {
  const bis = Date.now() + ms;
  for (;;) {
    const wert = bedingung();
    if (wert) return wert;
    if (Date.now() > bis) assert.fail(`${was}: nicht in ${ms} ms`);
    await new Promise(r => setTimeout(r, 50));
  }
}

// The page opened and revealed.
export async function oeffne(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => !document.documentElement.classList.contains('laedt'), null, { timeout: 8000 });
}

// Opened on a fresh data root: the welcome card comes first and goes with its own button.
export async function oeffneErstmals(page, url) {
  await oeffne(page, url);
  await page.locator('#einf-los').click({ timeout: 8000 });
  await page.waitForFunction(() => document.getElementById('einf').hidden);
}

// The frames recorded so far, from index `ab` on (needs mitschnitt): the page's commands and the
// state frames, each in order.
export const rahmenZahl = page => page.evaluate(() => window.__rahmen.length);
const rahmen = (page, ab) => page.evaluate(ab => window.__rahmen.slice(ab).map(([r, d]) => [r, JSON.parse(d)]), ab);
export const befehle = async (page, ab = 0) => (await rahmen(page, ab)).filter(([r, f]) => r === 'aus' && f.e === 'vorna' && f.p).map(([, f]) => f.p);
export const zustaende = async (page, ab = 0) => (await rahmen(page, ab))
  .filter(([r, f]) => r === 'ein' && f.e === 'vornaZustand' && f.p && typeof f.p === 'object').map(([, f]) => f.p);

// A decaying sine as 16-bit mono WAV, 44.1 kHz: n samples, falling by 1/e every `abklingen`.
export function wavBytes(n = 2205, abklingen = 600) {
  const b = Buffer.alloc(44 + n * 2);
  b.write('RIFF', 0); b.writeUInt32LE(36 + n * 2, 4); b.write('WAVE', 8); b.write('fmt ', 12);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(44100, 24);
  b.writeUInt32LE(88200, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34); b.write('data', 36); b.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(12000 * Math.sin(i / 8) * Math.exp(-i / abklingen)), 44 + i * 2);
  return b;
}

// Drops the bytes as a file on slot `platz` (1-based) of the one-shot view, as a drag from the desktop does.
export async function legeAufPlatz(page, platz, name, bytes = wavBytes()) {
  await page.evaluate(([platz, name, daten]) => {
    const inhalt = Uint8Array.from(atob(daten), c => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([inhalt], name, { type: 'audio/wav' }));
    document.querySelector(`.slot[data-platz="${platz}"]`).dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [platz, name, bytes.toString('base64')]);
}

// Shows the one-shot view with its library, where the slots take drops.
export const zeigeSlots = page => page.evaluate(() => { window.__vorna.zeigeAnsicht('welle'); document.getElementById('q-lib').click(); });

// A one-shot on slot 1, then the page's EVOLVE control (pressed on the one-shot view, so the egg
// is not fed as well: its hatching is a press of its own) until the first level stands. The level
// is rendered on background threads: a loaded machine may take long. Needs mitschnitt; answers
// the state as it then stands. spuren false switches tracks mode off first (the page has no
// control for it; the classic editor sends the same command).
export async function ersterLevel(page, { spuren = true } = {}) {
  if (!spuren) {
    const vorher = await rahmenZahl(page);
    await page.evaluate(() => window.__vorna.melde('spurenModus', { an: false }));
    // the bridge answers with the zones again
    await page.waitForFunction(ab => window.__rahmen.slice(ab).some(([r, d]) => r === 'ein' && d.includes('"vornaZustand"') && d.includes('"zonen"')), vorher);
  }
  await zeigeSlots(page);
  await legeAufPlatz(page, 1, 'Erster Ton.wav', wavBytes(24000, 6000));
  await page.waitForFunction(() => window.__stand.kannEvolve === true && window.__stand.slots?.[0]?.name === 'ERSTER TON', null, { timeout: 20000 });
  const ab = await rahmenZahl(page);
  await page.locator('#hw-vorna').click();
  const gesendet = (await befehle(page, ab)).map(b => b.typ).filter(t => t.startsWith('evolve'));
  assert.deepEqual(gesendet, ['evolveDruck', 'evolveLoslassen'], 'the press on the egg is a tap: press and release at once');
  await page.waitForFunction(() => window.__stand.level === 1 && Number.isInteger(window.__stand.seed), null, { timeout: 60000, polling: 100 });
  return page.evaluate(() => structuredClone(window.__stand));
}
