// Files dropped anywhere on the page travel to the editor as their bytes (event "vornaDatei").
(function () {
  'use strict';
  var GRENZE = 64 * 1024 * 1024;
  function mitDateien(e) {
    var t = e.dataTransfer && e.dataTransfer.types;
    return !!t && Array.prototype.indexOf.call(t, 'Files') >= 0;
  }
  document.addEventListener('dragover', function (e) { if (mitDateien(e)) e.preventDefault(); }, true);
  document.addEventListener('drop', function (e) {
    if (!mitDateien(e)) return;
    e.preventDefault();
    Array.prototype.forEach.call(e.dataTransfer.files || [], function (datei) {
      if (datei.size > GRENZE) return;
      var leser = new FileReader();
      leser.onload = function () {
        var b = window.__JUCE__ && window.__JUCE__.backend;
        if (!b || typeof leser.result !== 'string') return;
        var komma = leser.result.indexOf(',');
        b.emitEvent('vornaDatei', { name: datei.name, daten: komma >= 0 ? leser.result.slice(komma + 1) : '' });
      };
      leser.readAsDataURL(datei);
    });
  }, true);
})();
