// The page's side of the browser machine: its parts, each made with the
// one bus they talk through, and started in turn. The program (wellenfloh.js
// and .wasm) is one of them, behind its doorway (page-program.js); it lends
// the page its thread in every wait. page-start.js, which loads this, has
// told already why a page opened from a file cannot run.
import { Bus, PagePart } from './page-bus.js';
import { PageClock } from './page-clock.js';
import { PageScreen } from './page-screen.js';
import { PageKeys } from './page-keys.js';
import { PageTouch } from './page-touch.js';
import { PageGamepad } from './page-gamepad.js';
import { PageSound } from './page-sound.js';
import { PageBar } from './page-bar.js';
import { Recordings } from './recordings.js';
import { PageOffline } from './page-offline.js';
import { PageLinks } from './page-links.js';
import { BestRuns } from './best-runs.js';
import { BoardTab } from './board-tab.js';
import { PageProgram } from './page-program.js';
import { say } from './page-texts.js';

const start = window.wellenflohStart;

// What goes wrong: before the program runs, the page cannot start and says
// why; once it runs, an error the page can go on after is told in the bar
// and the game goes on, and only the program's own end stops it.
class PageFailures extends PagePart {
  #started = false;

  init() {
    this.on('program-started', () => { this.#started = true; });
    this.on('program-failed', (what) => {
      if (!this.#started) return start.fail(what);
      start.message(say('Stopped'), say('StoppedText', { what }));
    });
    // The browser's own words for the error are English: the bar keeps
    // them for its title and the console.
    const failed = (what) => {
      const detail = String(what).replace(/\.$/, '');
      if (!this.#started) return start.fail(say('ErrorBeforeStart', { detail }));
      console.warn('WELLENFLOH:', detail);
      this.bus.send('trouble', say('ErrorGoesOn'), detail);
    };
    this.listen(window, 'error', (event) => failed(event.message));
    this.listen(window, 'unhandledrejection', (event) => failed(event.reason));
  }
}

// The parts in the order they start; the program last, once the rest
// answer its calls.
const kParts = [PageFailures, PageClock, PageScreen, PageKeys, PageTouch, PageGamepad, PageSound, PageBar,
                Recordings, PageLinks, BestRuns, BoardTab, PageOffline, PageProgram];

function startPage() {
  if (location.protocol === 'file:') return;
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return start.message(say('NoWebAssembly'), say('NoWebAssemblyText'));
  }
  const bus = new Bus();
  for (const Part of kParts) new Part(bus).init();
  bus.send('focus-screen');
  // ---- The read-only view for the page's tests (?testhook).
  if (new URLSearchParams(location.search).has('testhook')) {
    window.wellenflohTest = {
      ready: () => bus.call('program-ready'),
      page: () => bus.call('shown-page'),
      text: () => bus.call('text-screen'),
      run: () => bus.call('run-state'),
      sound: () => bus.call('sound-state'),
      showControls: () => bus.call('show-controls'),
      memory: () => bus.call('program-memory'),
    };
  }
}

startPage();
