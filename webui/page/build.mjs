// Writes index.html from src/: the template, the style sheet and the scripts in a fixed order,
// joined into one inline script (one closure). No dependencies; the same sources give the same bytes.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const hier = dirname(fileURLToPath(import.meta.url));
export const SKRIPTE = [
  '10-werkzeug.js', '20-zustand.js', '30-melden.js', '40-aufnahme.js',
  '50-tor.js', '60-schale.js', '62-geste.js', '63-stufen.js', '64-hauptschirm.js', '65-statusreihe.js',
  '66-fx.js', '67-mix.js', '68-oneshots.js', '69-welle.js', '70-tastatur.js', '71-spuren.js', '81-kreatur.js',
  '82-verhalten.js', '83-welt.js', '84-kapsel.js', '85-presets.js', '86-sammlung.js', '87-zufall.js', '88-bibliothek.js',
  '89-hoeren.js', '89-rezept.js', '90-start.js', '95-schleife.js',
];
export const STILE = ['stil.css', 'stil-hauptschirm.css', 'stil-regler.css', 'stil-oneshots.css', 'stil-presets.css',
  'stil-extras.css'];

const lies = p => readFileSync(join(hier, 'src', p), 'utf8').replace(/\r\n?/g, '\n');
const ohneEnde = s => s.replace(/\s+$/, '');

export function baueSeite() {
  const stil = STILE.map(n => ohneEnde(lies(n))).join('\n\n');
  const teile = SKRIPTE.map(n => ohneEnde(lies('js/' + n)));
  const skript = "(() => {\n'use strict';\n" + teile.join('\n\n') + '\n})();';
  for (const [name, inhalt] of [['stil.css', stil], ['script', skript]]) {
    if (/<\/(style|script)/i.test(inhalt)) throw new Error(`${name} would close its element early`);
  }
  const vorlage = lies('seite.html');
  if (vorlage.split('@@STIL@@').length !== 2 || vorlage.split('@@SKRIPT@@').length !== 2) throw new Error('seite.html: markers missing');
  const seite = vorlage.replace('@@STIL@@', () => stil).replace('@@SKRIPT@@', () => skript);
  return Buffer.from(seite.replace(/\n/g, '\r\n'), 'utf8');
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  writeFileSync(join(hier, 'index.html'), baueSeite());
}
