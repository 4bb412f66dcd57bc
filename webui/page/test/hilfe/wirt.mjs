// A stand-in for the editor: serves the page folder the way the web editor does (token in the
// path, only the last segment counts, the shim and the drop script after <head>), carries the
// page's events over the WebSocket and answers them per typ.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { WebSocketServer } from 'ws';
import { volleZustand } from './zustaende.mjs';

export const SEITE = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SKRIPTE = join(SEITE, '..', 'skripte');

// The twelve bundled files, by name, and where they lie in the page folder.
export const BUENDEL = {
  'AtkinsonHyperlegible-400.woff2': 'fonts/AtkinsonHyperlegible-400.woff2',
  'AtkinsonHyperlegible-700.woff2': 'fonts/AtkinsonHyperlegible-700.woff2',
  'ChakraPetch-500.woff2': 'fonts/ChakraPetch-500.woff2',
  'ChakraPetch-600.woff2': 'fonts/ChakraPetch-600.woff2',
  'ChakraPetch-700.woff2': 'fonts/ChakraPetch-700.woff2',
  'OFL-AtkinsonHyperlegible.txt': 'fonts/OFL-AtkinsonHyperlegible.txt',
  'OFL-ChakraPetch.txt': 'fonts/OFL-ChakraPetch.txt',
  'OFL-Silkscreen.txt': 'fonts/OFL-Silkscreen.txt',
  'Silkscreen-400.woff2': 'fonts/Silkscreen-400.woff2',
  'fonts.css': 'fonts/fonts.css',
  'geraet.webp': 'img/geraet.webp',
  'index.html': 'index.html',
};

const MIME = { html: 'text/html', css: 'text/css', js: 'text/javascript', woff2: 'font/woff2', webp: 'image/webp',
  png: 'image/png', svg: 'image/svg+xml', json: 'application/json', txt: 'text/plain', md: 'text/plain' };

export function dateiName(rest) {
  let p = rest.split('?')[0].split('#')[0];
  p = p.slice(p.lastIndexOf('/') + 1).replace(/\+/g, ' ');
  const bytes = [];
  for (let i = 0; i < p.length; i++) {
    if (p[i] === '%' && /^[0-9a-fA-F]{2}$/.test(p.slice(i + 1, i + 3))) { bytes.push(parseInt(p.slice(i + 1, i + 3), 16)); i += 2; }
    else bytes.push(...Buffer.from(p[i], 'utf8'));
  }
  const name = Buffer.from(bytes).toString('utf8');
  return name === '' ? 'index.html' : name;
}

export function mimeVon(name) {
  const punkt = name.lastIndexOf('.');
  return MIME[(punkt >= 0 ? name.slice(punkt + 1) : name).toLowerCase()] || 'application/octet-stream';
}

export function mitEinschub(html) {
  const shim = readFileSync(join(SKRIPTE, 'juce-backend.js'), 'utf8');
  const drop = readFileSync(join(SKRIPTE, 'datei-ablage.js'), 'utf8');
  const text = html.toString('utf8');
  const i = text.indexOf('<head>');
  if (i < 0) throw new Error('index.html ohne <head>');
  const ein = '<script>' + shim + '</script><script>' + drop + '</script>';
  return Buffer.from(text.slice(0, i + 6) + ein + text.slice(i + 6), 'utf8');
}

export async function starteWirt(optionen = {}) {
  const token = randomBytes(16).toString('hex');
  const nachrichten = [];      // every {e, p} the page sent, in order
  const antworten = new Map([['bereit', w => w.sende('vornaZustand', volleZustand())]]);
  const gehalten = new Map();  // file name -> parked responses
  const zuHalten = new Set(optionen.halte || []);
  const anfragen = [];         // [name, status]
  let sitzung = null;
  const wartende = [];

  const liefere = (res, name) => {
    let daten = readFileSync(join(SEITE, BUENDEL[name]));
    if (name === 'index.html' && !optionen.ohneEinschub) daten = mitEinschub(daten);
    res.writeHead(200, { 'Content-Type': mimeVon(name), 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff' });
    res.end(daten);
  };

  const server = createServer((req, res) => {
    const praefix = '/' + token + '/';
    const name = req.method === 'GET' && req.url.startsWith(praefix) ? dateiName(req.url.slice(praefix.length)) : null;
    if (name === null || !Object.prototype.hasOwnProperty.call(BUENDEL, name)) {
      anfragen.push([req.url, 404]);
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    anfragen.push([name, 200]);
    if (zuHalten.has(name)) {
      if (!gehalten.has(name)) gehalten.set(name, []);
      gehalten.get(name).push(res);
      return;
    }
    liefere(res, name);
  });

  const wss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (req, sock, kopf) => {
    if (req.url !== '/' + token + '/__kanal') { sock.destroy(); return; }
    wss.handleUpgrade(req, sock, kopf, ws => {
      if (sitzung) sitzung.close();
      sitzung = ws;
      ws.on('message', (daten, binaer) => {
        if (binaer) return;
        let r;
        try { r = JSON.parse(daten.toString('utf8')); } catch (e) { return; }
        if (!r || typeof r.e !== 'string') return;
        nachrichten.push({ e: r.e, p: r.p });
        if (r.e === 'vorna' && r.p && antworten.get(r.p.typ)) antworten.get(r.p.typ)(wirt, r.p);
        for (const w of wartende.splice(0)) w();
      });
    });
  });

  await new Promise(r => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;

  const wirt = {
    token, port,
    url: `http://127.0.0.1:${port}/${token}/`,
    nachrichten,
    anfragen,
    vorna: () => nachrichten.filter(n => n.e === 'vorna').map(n => n.p),
    dateien: () => nachrichten.filter(n => n.e === 'vornaDatei').map(n => n.p),
    sende(e, p) { if (sitzung && sitzung.readyState === 1) sitzung.send(JSON.stringify({ e, p })); },
    // fn(wirt, payload), or null: no answer to that typ
    antwort(typ, fn) { if (fn) antworten.set(typ, fn); else antworten.delete(typ); },
    halte(name) { zuHalten.add(name); },
    gibFrei(name) {
      zuHalten.delete(name);
      for (const res of gehalten.get(name) || []) liefere(res, name);
      gehalten.delete(name);
    },
    // resolves once a page message satisfies test (checked on every arrival)
    async erwarte(test, ms = 3000) {
      const bis = Date.now() + ms;
      for (;;) {
        const n = test(wirt);
        if (n) return n;
        if (Date.now() > bis) throw new Error('Wirt: erwartete Nachricht kam nicht');
        await new Promise(r => { wartende.push(r); setTimeout(r, 25); });
      }
    },
    async schliesse() {
      for (const liste of gehalten.values()) for (const res of liste) res.destroy();
      for (const c of wss.clients) c.terminate();
      wss.close();
      server.closeAllConnections();
      await new Promise(r => server.close(r));
    },
  };
  return wirt;
}
