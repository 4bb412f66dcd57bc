// Small helpers every part of the page uses.

const PLATZHALTER = new Map();
// An id the page does not carry yields a detached element, the same one every time, so code
// that addresses a control that is not there does no harm.
function $(id) {
  const el = document.getElementById(id);
  if (el) return el;
  let p = PLATZHALTER.get(id);
  if (!p) { p = document.createElement('div'); PLATZHALTER.set(id, p); }
  return p;
}

function clamp(x, a = 0, b = 1) { return x < a ? a : x > b ? b : x; }

function jetzt() { return performance.now(); }

// Names and texts come from disk through the instrument: they only ever enter the DOM as text.
function text(el, s) { el.textContent = s == null ? '' : String(s); return el; }

function element(tag, klasse, inhalt) {
  const el = document.createElement(tag);
  if (klasse) el.className = klasse;
  if (inhalt != null) text(el, inhalt);
  return el;
}

function istZahl(v) { return typeof v === 'number' && Number.isFinite(v); }

function alsZahl(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string' && v.trim() !== '') { const n = Number(v); return Number.isFinite(n) ? n : null; }
  return null;
}

function istObjekt(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }

// Pixel size follows the displayed size (device pixel ratio at most 2); touched only when it differs.
function sizeCanvas(cv) {
  const r = cv.getBoundingClientRect();
  const w = Math.max(1, r.width), h = Math.max(1, r.height);
  const dpr = Math.min(2, window.devicePixelRatio || 1);
  const pw = Math.max(1, Math.round(w * dpr)), ph = Math.max(1, Math.round(h * dpr));
  if (cv.width !== pw) cv.width = pw;
  if (cv.height !== ph) cv.height = ph;
  const ctx = cv.getContext('2d');
  ctx.setTransform(pw / w, 0, 0, ph / h, 0, 0);
  return { ctx, w, h };
}

function istTextfeld(el) {
  if (!el || el.nodeType !== 1) return false;
  const tag = el.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || el.isContentEditable === true;
}
