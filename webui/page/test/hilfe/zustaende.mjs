// States as the editor sends them, and names a hostile file system could hand the page.

export function volleZustand(aenderung = {}) {
  return Object.assign({
    voll: true,
    level: 3, bestLevel: 4, kannVor: false, kannEvolve: true, kannZurueck: true,
    modus: 1, seed: 4711, kobbelSaat: 90210,
    preset: { name: 'INIT' }, veraendert: false,
    blend: [100, 0, 0, 0, 0], offset: [0, 0, 0, 0, 0], slotWuerfel: [0, 0, 0, 0, 0],
    variante: { nr: 1, von: 1 }, favoritenMax: 50, pinMax: 5,
    hoer: { moeglich: false, an: false, offen: false, angebote: 0 },
    favoriten: [], schichten: [], zonen: null, herkunftAnteil: null,
    halten: { taktMs: 700.0, wartet: false },
    kannUndo: false, kannWuerfelZurueck: false, kannRedo: false, lautstaerke: 0.0, gain: 0,
    schloesser: { level: false, fx: false, mix: false, slots: false, tempo: false },
    rechnet: false, arbeit: { von: 0, offen: 0 }, klangBereit: true, kannUpdate: false, kannUndoPrint: false,
    prints: 0, tasten: { n: 0, anschlag: 0, klingt: false }, hinweis: null,
    reverse: false, loop: false, multiPoint: false, multilevel: false, sync: true, layer: false,
    tempoJetzt: 120.0, tempoVomWirt: false, tempoEbene: 120.0, syncGedehnt: false, welleStart: 0, welleEnde: 1,
    strange: 0.2, glide: 0, chaos: 0, vibrato: 0, mpFade: 0, tempo: 120, oct: 0,
    fx: { sat: 0, col: 0, dlw: 0, dlt: 0.4, rev: 0.2, cho: 0, pp: 0 },
    mix: { a: 5, d: 200, s: 1, r: 300, hp: 20, lp: 20000, hpq: 0.7, lpq: 0.7, thr: 0, ratio: 1,
      b1f: 400, b1g: 0, b1q: 1, b2f: 3000, b2g: 0, b2q: 1 },
    slots: [null, null, null, null, null],
    presets: { factory: { pluckskeys: [], pads: [], texture: [] }, user: { pluckskeys: [], pads: [], texture: [] } },
    bibliothek: { ordner: [], eintraege: [] },
    collection: [],
  }, aenderung);
}

// Each sets window.__boese when it ever runs as markup.
export const FEINDLICHE_NAMEN = [
  '<img src=x onerror="window.__boese=1">',
  '<script>window.__boese=1</script>',
  '"><svg onload="window.__boese=1">',
  '&lt;b&gt;&amp;',
];

// For the parts that show names: the element's text is exactly the name and it holds no element.
export async function pruefeNurText(page, selektor, erwartet) {
  return page.evaluate(([sel, text]) => {
    const el = document.querySelector(sel);
    if (!el) return `kein Element ${sel}`;
    if (el.children.length) return `${sel} enthält Elemente`;
    if (el.textContent !== text) return `${sel}: ${JSON.stringify(el.textContent)}`;
    if (window.__boese) return 'Markup wurde ausgeführt';
    return null;
  }, [selektor, erwartet]);
}
