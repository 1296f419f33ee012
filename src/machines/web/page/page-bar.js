// The bar below the picture: the notes on the sound, on the program's end
// and on trouble the page got over, the machine's own keys as buttons, and
// "Mehr", which opens the buttons that have no room in the bar (the
// recordings' in #recordings).
import { PagePart } from './page-bus.js';
import { language, useLanguage } from './page-texts.js';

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
    // The page in its other language, from now on and on later visits; the
    // program says its words in it too.
    this.listen($('language'), 'click', () => {
      useLanguage(language() === 'de' ? 'en' : 'de');
      this.bus.send('language', language());
    });
    this.listen($('restart'), 'click', () => {
      this.bus.send('restart');
      this.bus.send('focus-screen');
    });
    // The program ended (false) or started again (true).
    this.on('program-running', (now) => {
      $('end-note').hidden = now;
      if (!now && !$('controls').hidden) $('restart').focus();
    });
    // An error the game goes on after, and the browser's words for it, until
    // the next run.
    this.on('trouble', (text, detail) => {
      $('trouble-note').textContent = text;
      $('trouble-note').title = text + ' (' + detail + ')';
      $('trouble-note').hidden = false;
    });
    this.on('run-starts', () => { $('trouble-note').hidden = true; });
    // Opened by the keyboard, the panel takes the focus to its buttons.
    this.listen($('more'), 'click', (event) => this.#open(!$('bar').classList.contains('open'), event.detail === 0));
    this.handle('page-key', (event) => this.#takeKey(event));
    this.#speakNotes();
  }

  // Every note the bar shows, whoever writes it, and every mark on the
  // picture go to the polite live region as they come.
  #speakNotes() {
    const said = new Map();  // note -> its words last said
    const wordsOf = (note) => (note.hidden ? '' : (note.dataset.spoken ?? note.textContent).trim());
    const speak = () => {
      const news = [...$('notes').children].filter((note) => wordsOf(note) && wordsOf(note) !== said.get(note));
      for (const note of $('notes').children) said.set(note, wordsOf(note));
      if (news.length > 0) $('spoken').textContent = news.map(wordsOf).join(' ');
    };
    const watch = new MutationObserver(speak);
    watch.observe($('notes'), { subtree: true, childList: true, characterData: true, attributes: true,
                                attributeFilter: ['hidden', 'data-spoken'] });
    this.undoOnDestroy(() => watch.disconnect());
    this.on('mark', (mark) => { if (mark) $('spoken').textContent = mark; });
    speak();
    // The panel lies over the picture: it closes once one of its buttons
    // did its work (the focus back to the picture, unless the button opened
    // a panel of its own and took it there), and on a touch or click
    // anywhere outside the bar.
    this.listen($('tools'), 'click', (event) => { if (event.target.closest('button')) this.#open(false); });
    this.listen(window, 'pointerdown', (event) => { if (!$('bar').contains(event.target)) this.#open(false); },
                { capture: true });
  }

  #open(open, byKeyboard = false) {
    if ($('bar').classList.contains('open') === open) return;
    $('bar').classList.toggle('open', open);
    $('more').setAttribute('aria-expanded', String(open));
    if (open && byKeyboard) this.#focusBar();
    else if (!document.activeElement.closest('[role="dialog"]')) this.bus.send('focus-screen');
  }

  #focusBar() {
    const shown = [...$('bar').querySelectorAll('button')].filter((b) => b.getClientRects().length > 0);
    if (shown.length > 0) shown[0].focus();
  }

  // The keys of the bar, which the game never sees (whether event was one):
  // Ctrl+B opens the panel and takes the focus to the bar, where Tab, Enter
  // and Space are the browser's and Esc goes back to the picture; a
  // button's own Ctrl key (data-ctrl-key, a KeyboardEvent.code) presses it.
  #takeKey(event) {
    const ctrl = event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
    const button = ctrl && $('bar').querySelector(`button[data-ctrl-key="${event.code}"]`);
    if (button || (ctrl && event.code === 'KeyB')) {
      event.preventDefault();
      if (button) button.click();
      else {
        this.#open(true, true);
        this.#focusBar();
      }
      return true;
    }
    if (!$('bar').contains(document.activeElement)) return false;
    if (event.code === 'Escape') {
      event.preventDefault();
      this.#open(false);
      this.bus.send('focus-screen');
    }
    return true;
  }
}
