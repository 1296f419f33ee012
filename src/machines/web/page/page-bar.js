// The bar below the picture: the notes on the sound, on the program's end
// and on trouble the page got over, the machine's own keys as buttons, and
// "Mehr", which opens the buttons that have no room in the bar (the
// recordings' in #recordings).
import { PagePart } from './page-bus.js';

const $ = (id) => document.getElementById(id);

export class PageBar extends PagePart {
  init() {
    // Each machine key's button names the key (data-machine); the program
    // says which it is.
    for (const button of document.querySelectorAll('[data-machine]')) {
      this.listen(button, 'click', () => {
        this.bus.send('machine-key', this.bus.call('machine-key-named', button.dataset.machine));
        this.bus.send('focus-screen');
      });
    }
    this.listen($('restart'), 'click', () => {
      this.bus.send('restart');
      this.bus.send('focus-screen');
    });
    // The program ended (false) or started again (true).
    this.on('program-running', (now) => {
      $('end-note').hidden = now;
      if (!now && !$('controls').hidden) $('restart').focus();
    });
    // An error the game goes on after, and the browser's words for it.
    this.on('trouble', (text, detail) => {
      $('trouble-note').textContent = text;
      $('trouble-note').title = text + ' (' + detail + ')';
      $('trouble-note').hidden = false;
    });
    this.listen($('more'), 'click', () => this.#open(!$('bar').classList.contains('open')));
    // The panel lies over the picture: it closes once one of its buttons
    // did its work, and on a touch or click anywhere outside the bar.
    this.listen($('tools'), 'click', (event) => { if (event.target.closest('button')) this.#open(false); });
    this.listen(window, 'pointerdown', (event) => { if (!$('bar').contains(event.target)) this.#open(false); },
                { capture: true });
  }

  #open(open) {
    if ($('bar').classList.contains('open') === open) return;
    $('bar').classList.toggle('open', open);
    $('more').setAttribute('aria-expanded', String(open));
    this.bus.send('focus-screen');
  }
}
