// The keyboard belongs to the host: keys outside text fields do nothing in the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumDa, gemeinsameSeite } from './hilfe/browser.mjs';

const ohneChromium = chromiumDa ? false : 'kein Chromium';
const g = gemeinsameSeite({}, async page => {
  await page.evaluate(() => {
    const main = document.getElementById('main');
    for (const [tag, id] of [['input', 'probeFeld'], ['textarea', 'probeBereich'], ['div', 'probeEditierbar']]) {
      const el = document.createElement(tag);
      el.id = id;
      el.className = 'ov';
      if (tag === 'div') el.contentEditable = 'true';
      el.style.cssText = `left:10%;top:${id === 'probeFeld' ? 30 : id === 'probeBereich' ? 40 : 50}%;width:40%;height:6%;background:#fff`;
      main.append(el);
    }
  });
});

test('A focused button gets no click, message or key event from any key, and loses the focus', { skip: ohneChromium }, async () => {
  const { page } = g;
  for (const id of ['hw-fx', 'hw-vorna', 'tab-welle']) {
    for (const taste of ['Space', 'Enter', 'a', 'K', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Tab']) {
      await page.evaluate(id => {
        window.__treffer = [];
        const b = document.getElementById(id);
        b.onclick = () => window.__treffer.push('click');
        document.onkeydown = document.onkeyup = document.onkeypress = e => window.__treffer.push(e.type);
        b.focus();
      }, id);
      const vorher = g.wirt.nachrichten.length;
      await page.keyboard.press(taste);
      const r = await page.evaluate(() => ({ treffer: window.__treffer, fokus: document.activeElement === document.body, ansicht: window.vorna.lesen().ansicht }));
      assert.deepEqual(r, { treffer: [], fokus: true, ansicht: 'wesen' }, `${id} ${taste}`);
      assert.deepEqual(g.wirt.nachrichten.slice(vorher), [], `${id} ${taste}`);
    }
  }
  await page.evaluate(() => { document.onkeydown = document.onkeyup = document.onkeypress = null; });
});

test('Text fields type', { skip: ohneChromium }, async () => {
  const { page } = g;
  for (const id of ['probeFeld', 'probeBereich', 'probeEditierbar']) {
    await page.focus('#' + id);
    await page.keyboard.type('Ab 1');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('x');
    const r = await page.evaluate(id => { const el = document.getElementById(id); return [el.value ?? el.textContent, document.activeElement === el]; }, id);
    assert.deepEqual(r, ['Ab x1', true], id);
  }
});

test('A release hands the keyboard back once; a press on a text field asks for it instead; a text field hands it back when it loses the focus', { skip: ohneChromium }, async () => {
  const { page } = g;
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.waitForTimeout(50);
  const fokus = () => g.wirt.vorna().filter(p => p.typ === 'fokusZurueck').length;

  let n = fokus();
  await page.mouse.click(480, 650);
  await g.wirt.erwarte(() => fokus() === n + 1);
  await page.waitForTimeout(50);
  assert.equal(fokus(), n + 1);
  assert.deepEqual(g.wirt.vorna().filter(p => p.typ === 'fokusZurueck').at(-1), { typ: 'fokusZurueck' });

  n = fokus();
  const geholt = () => g.wirt.vorna().filter(p => p.typ === 'fokusHolen').length;
  const h = geholt();
  await page.click('#probeFeld');
  await page.waitForTimeout(80);
  assert.equal(fokus(), n, 'a click into a text field keeps the keyboard');
  assert.equal(geholt(), h + 1, 'and asks for it as it is pressed');
  await page.evaluate(() => document.getElementById('probeFeld').blur());
  await g.wirt.erwarte(() => fokus() === n + 1);
  await page.waitForTimeout(50);
  assert.equal(fokus(), n + 1);
});
