// The listening session panel, the introduction with its "?" button and the window grip, on a page
// whose clock only the test moves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, laufe } from './hilfe/browser.mjs';
import { FEINDLICHE_NAMEN, pruefeNurText } from './hilfe/zustaende.mjs';
import { gemeinsameUhrSeite, mitschreiben } from './hilfe/editor.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
let page, wirt;
gemeinsameUhrSeite(g => { ({ page, wirt } = g); });

const v = (fn, arg) => page.evaluate(fn, arg);
const hoer = h => v(h => window.vorna.zustand({ hoer: h }), h);
const angebot = (extra = {}) => Object.assign({ moeglich: true, an: true, offen: true, varianten: 3, jetzt: 1, urteile: ['offen', 'offen', 'offen'],
  angehoert: 3, angebote: 7, gruende: [[], [], []], notizen: ['', '', ''], durchlauf: { text: 'Lauf A', kriterium: 'normal' }, gesamt: 12,
  zielGesamt: 300, fehler: null, vorigeMoeglich: true, phase: null }, extra);
const sichtbar = sel => v(s => { const e = document.querySelector(s); return !!e && getComputedStyle(e).display !== 'none' && !e.closest('[hidden]'); }, sel);

test('Session: moeglich false hides button and panel; the normal round judges, withdraws and chooses', { skip: ohneChromium }, async () => {
  await hoer(angebot({ moeglich: false }));
  assert.deepEqual([await sichtbar('#hoer-knopf'), await sichtbar('#hoer')], [false, false]);
  await hoer(angebot());
  assert.deepEqual([await sichtbar('#hoer-knopf'), await sichtbar('#hoer')], [true, true]);
  assert.equal(await v(() => document.getElementById('hoer-kopf').textContent), 'Lauf A12 / 300');
  let mit = await mitschreiben(page);
  await page.click('#hoer .hoer-ja');
  await page.click('#hoer .hoer-ja');
  await page.click('#hoer .hoer-nein');
  assert.deepEqual((await mit()).map(p => p.urteil), ['ja', 'offen', 'nein']);
  assert.deepEqual([await sichtbar('#hoer-gruende'), await v(() => document.getElementById('hoer-frage').textContent)], [true, 'WARUM NEIN?'],
    'a no asks why');
  assert.equal(await v(() => document.querySelector('#hoer-status').textContent), '1/3 BEWERTET#7');

  mit = await mitschreiben(page);
  await page.click('#hoer .hoer-grund[data-grund="hell"]');
  await page.click('#hoer-notiz');
  await page.keyboard.type('zu spitz');
  await laufe(page, 300, 50);
  await page.keyboard.type('!');
  await laufe(page, 590, 10);
  const vorher = (await mit()).length;
  await laufe(page, 30, 10);
  const gesendet = await mit();
  assert.equal(vorher, 1, 'nothing within 600 ms of the last key');
  assert.deepEqual(gesendet, [{ typ: 'hoerGruende', variante: 1, gruende: ['hell'], notiz: '' }, { typ: 'hoerGruende', variante: 1, gruende: ['hell'], notiz: 'zu spitz!' }],
    'the note goes once, 600 ms after the last key');
  await page.keyboard.press('Enter');
  assert.equal((await mit()).length, 2, 'leaving the field does not send it again');

  // keys judge and play; the choosing phase takes Enter
  mit = await mitschreiben(page);
  for (const taste of ['2', '9', 'j']) await page.keyboard.press(taste);
  assert.deepEqual(await mit(), [{ typ: 'hoerAnhoeren', variante: 2 }, { typ: 'hoerUrteil', variante: 1, urteil: 'ja' }]);
  await hoer({ urteile: ['ja', 'nein', 'ja'], jetzt: 3 });
  assert.equal(await v(() => document.querySelector('#hoer-status').textContent), 'WEITER MIT13#7');
  mit = await mitschreiben(page);
  await page.keyboard.press('Enter');
  await page.click('#hoer .hoer-weiter >> nth=0');
  assert.deepEqual(await mit(), [{ typ: 'hoerWeiter', variante: 3 }, { typ: 'hoerWeiter', variante: 1 }]);

  // a new error is spoken once; captions from the log stay text
  await v(() => { window.__gesagt = []; window.__vorna.SLOT.sprich = t => window.__gesagt.push(t); });
  await hoer({ fehler: 'Kein Angebot' });
  await hoer({ gesamt: 13 });
  await hoer({ fehler: 'Kein Angebot' });
  assert.deepEqual(await v(() => window.__gesagt), ['Kein Angebot']);
  await hoer({ durchlauf: { text: FEINDLICHE_NAMEN[0], kriterium: 'normal' } });
  assert.equal(await pruefeNurText(page, '#hoer-kopf .hoer-titel', FEINDLICHE_NAMEN[0]), null);
});

test('Session: a variety round without the previous level disables VORIGE and IM WECHSEL; the alternation runs every 2.5 s and stops with the offer', { skip: ohneChromium }, async () => {
  await hoer(angebot({ durchlauf: { text: 'Vielfalt', kriterium: 'vielfalt' }, vorigeMoeglich: false, jetzt: 2 }));
  assert.deepEqual(await v(() => ['.hoer-vorige', '.hoer-wechsel'].map(s => document.querySelector('#hoer ' + s).disabled)), [true, true]);
  assert.deepEqual([await sichtbar('#hoer .hoer-ja'), await sichtbar('#hoer .hoer-gut')], [false, false], 'no JA and no REALLY GOOD in variety rounds');
  let mit = await mitschreiben(page);
  await page.keyboard.press('0');
  assert.deepEqual(await mit(), [], 'key 0 does nothing');

  await hoer({ vorigeMoeglich: true });
  mit = await mitschreiben(page);
  await page.click('#hoer .hoer-wechsel');
  await laufe(page, 2600, 100);
  await laufe(page, 2500, 100);
  assert.deepEqual(await mit(), [{ typ: 'hoerVorige' }, { typ: 'hoerAnhoeren', variante: 2 }, { typ: 'hoerVorige' }]);
  await hoer({ offen: false });
  await laufe(page, 6000, 250);
  assert.equal((await mit()).length, 3, 'a closed offer stops the alternation');
  await hoer(angebot({ moeglich: false }));
});

test('Introduction: false, 0 and "false" keep it closed; true opens it again; the veil lets nothing through; "?" in the corner', { skip: ohneChromium }, async () => {
  const offen = () => v(() => !document.getElementById('einf').hidden);
  const einfuehrung = async wert => {
    wirt.sende('vornaEinfuehrung', wert);
    wirt.sende('vornaZustand', { gain: 1 });   // a marker behind it: once it is applied, the event before it was too
    await page.waitForFunction(() => window.__vorna.WERTE.gain === 1);
    await v(() => window.vorna.zustand({ gain: 0 }));
  };
  for (const wert of [false, 0, 'false']) {
    await einfuehrung(wert);
    assert.equal(await offen(), false, JSON.stringify(wert));
  }
  await einfuehrung(true);
  assert.deepEqual([await offen(), await v(() => document.activeElement.id)], [true, 'einf-los']);
  let mit = await mitschreiben(page);
  await page.mouse.click(320, 300);
  await page.mouse.click(5, 5);
  assert.deepEqual(await mit(), [], 'no wesenAngetippt through the veil');
  await page.click('#einf-nie');
  assert.deepEqual(await mit(), [{ typ: 'einfuehrungZu', art: 'nie' }]);
  await einfuehrung(true);
  assert.equal(await offen(), true, 'true opens it even after "Don’t show again"');
  mit = await mitschreiben(page);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.click('#einf-hilfe');
  await page.click('#einf-los');
  assert.deepEqual(await mit(), [{ typ: 'einfuehrungZu', art: 'los' }, { typ: 'einfuehrungHilfe' }, { typ: 'einfuehrungZu', art: 'los' }],
    'Escape closes once; "?" opens it');
  const r = await v(() => { const b = document.getElementById('einf-hilfe').getBoundingClientRect(); return [b.width, innerWidth - b.right, innerHeight - b.bottom]; });
  assert.equal(r[0], 24);
  for (const abstand of r.slice(1)) assert.ok(Math.abs(abstand - 10) <= 1, `10 px inside the visible device: ${r}`);
});

test('Grip: a press sends exactly fensterZiehen and captures nothing; the pointer stays the arrow', { skip: ohneChromium }, async () => {
  const mit = await mitschreiben(page);
  await v(() => { window.__fang = 0; document.addEventListener('gotpointercapture', () => window.__fang++, true); });
  const b = await page.locator('.fzieh').boundingBox();
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2 + 40, b.y + b.height / 2 + 20);
  await page.mouse.up();
  assert.deepEqual(await mit(), [{ typ: 'fensterZiehen' }]);
  assert.deepEqual(await v(() => [window.__fang, ...['.fzieh', '#main', '.wrap'].map(s => getComputedStyle(document.querySelector(s)).cursor)]), [0, 'default', 'default', 'default']);
});
