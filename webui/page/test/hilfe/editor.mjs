// Answers of the editor where the page's tests need them: the level arrows move the level (the
// page learns it only from the next state), and the delay time snaps to its note values.
import { before, after } from 'node:test';
import { starteWirt } from './wirt.mjs';
import { chromiumDa, starteBrowser, laufe, neueSeite } from './browser.mjs';

export function wieEditor(wirt) {
  let level = null;
  const zuLevel = (w, p, schritt) => {
    level = Math.max(0, (level ?? p.level - schritt) + schritt);
    w.sende('vornaZustand', { level, kannZurueck: level > 0 });
  };
  wirt.antwort('levelVor', (w, p) => zuLevel(w, p, 1));
  wirt.antwort('levelZurueck', (w, p) => zuLevel(w, p, -1));
  wirt.antwort('param', (w, p) => {
    if (p.id === 'fx.dlt') w.sende('vornaZustand', { fx: { dlt: Math.round(p.wert / 25) * 25 } });
  });
  return { setzeLevel(l) { level = l; } };
}

// A page whose clock only the test moves, revealed.
export async function uhrSeite(browser, wirt, optionen = {}) {
  const s = await neueSeite(browser, { ...optionen, uhr: true });
  await s.page.goto(wirt.url);
  for (let i = 0; i < 60; i++) {
    if (await s.page.evaluate(() => !!window.__vorna && window.__vorna.TOR.offen && !document.documentElement.classList.contains('laedt'))) break;
    await laufe(s.page, 200, 50);
  }
  return s;
}

// Messages the page sends from now on, without the focus hand-back every click causes and the
// request a press on a text field makes (kept with mitFokusHolen).
export async function mitschreiben(page, mitFokusHolen = false) {
  await page.evaluate(holen => {
    if (window.__weg) window.__weg();
    window.__gesendet = [];
    window.__weg = window.vorna.bei(p => {
      if (p.typ !== 'fokusZurueck' && (holen || p.typ !== 'fokusHolen')) window.__gesendet.push(p);
    });
  }, mitFokusHolen);
  return () => page.evaluate(() => window.__gesendet.slice());
}

// One browser, one fake editor with the answers above and one clock page shared by a file's tests;
// bereit(g) runs once they are there.
export function gemeinsameUhrSeite(bereit = () => {}) {
  const g = {};
  before(async () => {
    if (!chromiumDa) return;
    g.browser = await starteBrowser();
    g.wirt = await starteWirt();
    g.editor = wieEditor(g.wirt);
    g.seite = await uhrSeite(g.browser, g.wirt);
    g.page = g.seite.page;
    bereit(g);
  });
  after(async () => {
    if (g.seite) await g.seite.kontext.close();
    if (g.wirt) await g.wirt.schliesse();
    if (g.browser) await g.browser.close();
  });
  return g;
}
