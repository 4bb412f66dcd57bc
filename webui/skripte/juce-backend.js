// Stands in for the page bridge that JUCE 8 injects: window.__JUCE__.backend over a WebSocket
// to the editor's loopback server. The socket opens at once; emits wait until it is open;
// frames {"e", "p"} are delivered one by one; a closed socket is not reopened.
(function () {
  'use strict';
  if (window.__JUCE__ && window.__JUCE__.backend) return;
  var teile = location.pathname.split('/');
  var wurzel = '/' + (teile.length > 1 ? teile[1] : '') + '/';
  var hoerer = new Map();
  var naechste = 1;
  var warteschlange = [];
  var kanal = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + wurzel + '__kanal');
  kanal.addEventListener('open', function () {
    var q = warteschlange; warteschlange = null;
    for (var i = 0; i < q.length; i++) kanal.send(q[i]);
  });
  kanal.addEventListener('message', function (m) {
    if (typeof m.data !== 'string') return;
    var rahmen;
    try { rahmen = JSON.parse(m.data); } catch (e) { return; }
    if (!rahmen || typeof rahmen.e !== 'string') return;
    var fuer = hoerer.get(rahmen.e);
    if (!fuer) return;
    Array.from(fuer.values()).forEach(function (fn) {
      try { fn(rahmen.p === undefined ? null : rahmen.p); } catch (e) { /* one listener cannot stop the rest */ }
    });
  });
  var backend = {
    addEventListener: function (id, fn) {
      if (!hoerer.has(id)) hoerer.set(id, new Map());
      var n = naechste++;
      hoerer.get(id).set(n, fn);
      return [id, n];
    },
    removeEventListener: function (marke) {
      if (!Array.isArray(marke)) return;
      var fuer = hoerer.get(marke[0]);
      if (fuer) fuer.delete(marke[1]);
    },
    emitEvent: function (id, nutzlast) {
      var text = JSON.stringify({ e: String(id), p: nutzlast === undefined ? null : nutzlast });
      if (warteschlange) warteschlange.push(text);
      else if (kanal.readyState === 1) kanal.send(text);
    },
  };
  window.__JUCE__ = Object.assign(window.__JUCE__ || {}, { backend: backend });
})();
