// The keyboard belongs to the host: outside text fields no key reaches the page, and the focus
// goes back to the host after every click; a press on a text field asks for it.

function tastaturSchuetzen() {
  const schlucken = e => {
    if (istTextfeld(e.target)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.type === 'keydown') {
      const f = document.activeElement;
      if (f && f !== document.body && typeof f.blur === 'function') f.blur();
    }
  };
  for (const art of ['keydown', 'keyup', 'keypress']) window.addEventListener(art, schlucken, true);

  // Said before the view's own focus request for the click comes, so that the editor gives it the
  // keyboard instead of handing it back to the host.
  window.addEventListener('pointerdown', e => {
    if (istTextfeld(e.target)) melde('fokusHolen', {});
  }, true);
  window.addEventListener('pointerup', e => {
    if (istTextfeld(e.target) || istTextfeld(document.activeElement)) return;
    melde('fokusZurueck', {});
  }, true);
  document.addEventListener('focusout', e => {
    if (istTextfeld(e.target)) melde('fokusZurueck', {});
  }, true);
}
