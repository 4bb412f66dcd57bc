// Everything the page tells the editor goes through melde; while muted nothing leaves the page.

function sendeDirekt(nutzlast) {
  if (!BRUECKE) return;
  try { BRUECKE.emitEvent('vorna', nutzlast); } catch (e) { /* the page goes on */ }
}

function melde(typ, daten) {
  if (VORNA.still) return;
  const nutzlast = { typ };
  if (istObjekt(daten)) for (const k of Object.keys(daten)) if (k !== 'typ') nutzlast[k] = daten[k];
  sendeDirekt(nutzlast);
  for (const fn of VORNA.hoerer.slice()) {
    try { fn(Object.assign({}, nutzlast)); } catch (e) { /* a listener cannot stop the page */ }
  }
  if (!BRUECKE && window.VORNA_LOG) console.log('[vorna →]', nutzlast);
}

function stillDabei(fn) {
  const vorher = VORNA.still;
  VORNA.still = true;
  try { return fn(); } finally { VORNA.still = vorher; }
}

function bei(fn) {
  if (typeof fn !== 'function') return () => {};
  VORNA.hoerer.push(fn);
  return () => { const i = VORNA.hoerer.indexOf(fn); if (i >= 0) VORNA.hoerer.splice(i, 1); };
}
