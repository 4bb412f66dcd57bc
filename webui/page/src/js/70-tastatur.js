// The keyboard belongs to the host: outside text fields no key reaches the page, and the focus
// goes back to the host after every click.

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

  window.addEventListener('pointerup', e => {
    if (istTextfeld(e.target) || istTextfeld(document.activeElement)) return;
    melde('fokusZurueck', {});
  }, true);
  document.addEventListener('focusout', e => {
    if (istTextfeld(e.target)) melde('fokusZurueck', {});
  }, true);
}
