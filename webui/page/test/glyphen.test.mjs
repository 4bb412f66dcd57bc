// At 600 CSS pixels: the preset row's edit and delete buttons draw their icons (no font needed),
// every collection label fits its column with the row inside the width, a long word in the speech
// bubble breaks inside the bubble.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite } from './hilfe/browser.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite({ breite: 600, hoehe: 816 });
const v = (fn, arg) => g.page.evaluate(fn, arg);
const leer = () => ({ pluckskeys: [], pads: [], texture: [] });

test('Preset row: rename and delete are drawn icons, not characters a font may lack', { skip: ohneChromium }, async () => {
  await v(l => window.vorna.zustand({ presets: l }), { factory: leer(), user: { pluckskeys: [['GLOCKE', 0, 3, 10, false, 0]], pads: [], texture: [] } });
  await v(() => { const w = window.__vorna; w.PM.bank = 'user'; w.PM.tab = 'pluckskeys'; w.PM.sel = 0; w.pmAuf(true); });
  const knoepfe = await v(() => ['.pm-stift', '.pm-eimer'].map(k => {
    const b = document.querySelector('#pm-liste .pm-zeile:not(.pm-init) ' + k), r = b.getBoundingClientRect();
    return { text: b.textContent, bild: b.querySelectorAll('svg.pixel-symbol rect').length, breit: r.width > 4 && r.height > 4, name: b.getAttribute('aria-label') };
  }));
  await v(() => window.__vorna.pmAuf(false));
  for (const [k, name] of [[knoepfe[0], 'Rename'], [knoepfe[1], 'Delete']]) {
    assert.equal(k.text, '', name + ' has no glyph');
    assert.ok(k.bild > 10 && k.breit, name + ' shows its icon');
    assert.equal(k.name, name);
  }
});

test('Collection at 600 px: every kind label fits its column and no row scrolls sideways', { skip: ohneChromium }, async () => {
  await v(() => { const w = window.__vorna; w.pmAuf(false); w.pmAuf(true); w.pmReiter('koll'); });
  const r = await v(() => {
    const gitter = document.getElementById('koll-gitter');
    return {
      // the label's text ends before the row's first cell begins
      etiketten: [...gitter.querySelectorAll('.koll-reihe')].map(reihe => {
        const e = reihe.querySelector('.koll-art'), zelle = reihe.querySelector('.koll-zelle'), bereich = document.createRange();
        bereich.selectNodeContents(e);
        const t = bereich.getBoundingClientRect();
        return { text: e.textContent, passt: t.width > 0 && t.right <= zelle.getBoundingClientRect().left + 0.5 };
      }),
      seitwaerts: gitter.scrollWidth - gitter.clientWidth,
      zellen: [...gitter.querySelectorAll('.koll-zelle')].slice(0, 7).map(z => Math.round(z.getBoundingClientRect().width)),
    };
  });
  await v(() => window.__vorna.pmAuf(false));
  assert.ok(r.etiketten.some(e => e.text === 'MUSHROOM'));
  assert.deepEqual(r.etiketten.filter(e => !e.passt), [], 'labels cut off');
  assert.ok(r.seitwaerts <= 0, 'the row scrolls sideways by ' + r.seitwaerts);
  assert.ok(r.zellen.every(w => w >= 10), 'cells keep a size: ' + r.zellen);
});

test('Speech bubble: a long word breaks inside the bubble', { skip: ohneChromium }, async () => {
  const wort = 'SUPERCALIFRAGILISTICEXPIALIDOCIOUSNESSWITHOUTANYBREAK';
  await v(w => window.__vorna.sagen(w), wort);
  await g.page.waitForFunction(w => document.getElementById('blase').textContent === w, wort, { timeout: 10000 });
  const r = await v(() => {
    const b = document.getElementById('blase'), kasten = b.getBoundingClientRect(), main = document.getElementById('main').getBoundingClientRect();
    const bereich = document.createRange();
    bereich.selectNodeContents(b);
    const text = bereich.getBoundingClientRect();
    return { innen: text.left >= kasten.left - 0.5 && text.right <= kasten.right + 0.5, imSchirm: kasten.right <= main.right + 0.5, zeilen: Math.round(text.height / parseFloat(getComputedStyle(b).lineHeight)) };
  });
  assert.ok(r.innen, 'the word stays inside its border');
  assert.ok(r.imSchirm, 'the bubble stays on the screen');
  assert.ok(r.zeilen >= 2, 'the word is broken: ' + r.zeilen + ' lines');
});
