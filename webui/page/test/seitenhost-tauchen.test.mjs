// End to end through the dive: the page's own EVOLVE, star and die against vorna_seitenhost, the
// levels rendered by the real processor.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ohneHost, mitHost, mitschnitt, oeffneErstmals, ersterLevel, rahmenZahl, befehle, zustaende } from './hilfe/seitenhost.mjs';

const stand = page => page.evaluate(() => structuredClone(window.__stand));

// Tracks mode (the processor's default) keeps no earlier track state from the egg: nothing to go back to.
for (const { spuren, zurueck } of [{ spuren: false, zurueck: true }, { spuren: true, zurueck: false }]) {
  test(`Against vorna_seitenhost, tracks mode ${spuren ? 'on' : 'off'}: a one-shot and EVOLVE give level 1 with its seed, kannZurueck ${zurueck}; the star keeps it, the die with the level locked stays on it`, { skip: ohneHost }, async () => {
    await mitHost({}, async (page, url) => {
      const fehler = [];
      page.on('pageerror', e => fehler.push(String(e)));
      await page.addInitScript(mitschnitt);
      await oeffneErstmals(page, url);

      const eins = await ersterLevel(page, { spuren });
      assert.ok(eins.seed >= 0 && eins.seed <= 99999, `seed ${eins.seed}`);
      await page.waitForFunction(z => window.__stand.kannZurueck === z, zurueck, { timeout: 15000 });
      await page.evaluate(() => window.__vorna.zeigeAnsicht('wesen'));
      await page.waitForFunction(() => document.getElementById('lv-text').textContent.startsWith('LEVEL 1 - '));
      assert.equal(await page.locator('#lv-zurueck').getAttribute('aria-disabled'), zurueck ? 'false' : 'true');

      // The star on level 1: the favourite comes back from the dive with this level's seed.
      let ab = await rahmenZahl(page);
      await page.locator('#lv-stern').click();
      const favorit = (await befehle(page, ab)).filter(b => b.typ === 'favorit');
      assert.deepEqual(favorit.map(({ an, level, seed }) => ({ an, level, seed })), [{ an: true, level: 1, seed: eins.seed }]);
      await page.waitForFunction(s => Array.isArray(window.__stand.favoriten) && window.__stand.favoriten.length === 1
        && window.__stand.favoriten[0].level === 1 && window.__stand.favoriten[0].seed === s && window.__stand.favoriten[0].rechnet === false,
      eins.seed, { timeout: 10000 });
      assert.equal(await page.locator('#lv-stern').textContent(), '★');

      // The level lock, then the die: the rest is rolled, the level stays.
      await page.locator('#lv-schloss').click();
      await page.waitForFunction(() => document.getElementById('lv-schloss').getAttribute('aria-pressed') === 'true');
      const fxVorher = JSON.stringify((await stand(page)).fx);
      ab = await rahmenZahl(page);
      await page.locator('#ic-wuerfel').click();
      const wurf = (await befehle(page, ab)).filter(b => b.typ === 'wuerfel');
      assert.equal(wurf.length, 1);
      assert.equal(wurf[0].schloesser.level, true);
      // Rolled: the undo exists and the effect values moved; the dive's keys come again once it settled.
      await page.waitForFunction(v => window.__stand.kannWuerfelZurueck === true && JSON.stringify(window.__stand.fx) !== v, fxVorher, { timeout: 10000 });
      await page.waitForFunction(ab => window.__rahmen.slice(ab).some(([r, d]) => {
        if (r !== 'ein' || !d.includes('"vornaZustand"')) return false;
        const p = JSON.parse(d).p;
        return p && 'level' in p && 'seed' in p;
      }), ab, { timeout: 10000 });
      const danach = (await zustaende(page, ab)).filter(z => 'level' in z || 'seed' in z);
      for (const z of danach) {
        if ('level' in z) assert.equal(z.level, 1, 'the level stays');
        if ('seed' in z) assert.equal(z.seed, eins.seed, 'and so does its seed');
      }
      assert.equal((await stand(page)).kannZurueck, zurueck);
      assert.deepEqual(fehler, []);
    });
  });
}
