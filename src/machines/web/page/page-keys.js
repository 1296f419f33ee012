// The keys the machine hears, in the order they happened: the keyboard's,
// and those of the touch controls and gamepads, which stand for keyboard
// keys ("key-down" and "key-up" on the bus), and the machine's own keys
// ("machine-key"). Every key of the tab goes to the machine, down and up;
// the machine repeats held keys as a PC does, so the tab's own repeats do
// not.
import { PagePart } from './page-bus.js';

const browserKeys = new Set(['F11', 'F12']);

export class PageKeys extends PagePart {
  #queue = [];
  #running = true;
  #restartWanted = false;

  init() {
    this.on('key-down', (code, text) => this.#press(code, text));
    this.on('key-up', (code) => this.#tell({ what: 'up', code }));
    // A key typed as the keyboard would: down and up at once.
    this.on('type-key', (code, text) => {
      if (!this.#running) return;
      this.#tell({ what: 'down', code, text, machine: null });
      this.#tell({ what: 'up', code });
    });
    this.on('machine-key', (machine) => this.#pressMachineKey(machine));
    this.on('restart', () => this.#restart());
    this.on('program-running', (now) => {
      this.#running = now;
      if (now) this.#queue.length = 0;
    });
    this.handle('take-key', () => this.#queue.shift());
    this.handle('take-restart', () => {
      const wanted = this.#restartWanted;
      this.#restartWanted = false;
      return wanted;
    });
    this.listen(window, 'keydown', (event) => this.#onKeyDown(event));
    this.listen(window, 'keyup', (event) => this.#tell({ what: 'up', code: event.code }));
    // A click or tap anywhere is a gesture too, which lets the sound start.
    this.listen(window, 'pointerup', () => this.bus.send('input'), { capture: true });
    // Keys let go of in another window are never seen going up.
    this.listen(window, 'blur', () => this.#tell({ what: 'blur' }));
  }

  // After the program too every key goes to the machine, whose rules say
  // what each does then (Enter starts it again).
  #tell(key) {
    this.#queue.push(key);
    this.bus.send('wake');
  }

  // A key down, by its KeyboardEvent.code and the text it types.
  #press(code, text = '') {
    this.bus.send('input');
    this.#tell({ what: 'down', code, text, machine: null });
  }

  // One of the machine's own keys, by its number (0 for none).
  #pressMachineKey(machine) {
    this.bus.send('input');
    if (machine) this.#tell({ what: 'down', code: '', text: '', machine });
  }

  #restart() {
    this.#restartWanted = true;
    this.bus.send('wake');
  }

  // The machine's own keys, which the game never sees: the program says
  // which they are. They are kept from the browser too, which would zoom
  // the page on Ctrl with plus or minus, print it on Ctrl+P and save it on
  // Ctrl+S.
  #onKeyDown(event) {
    this.bus.send('input');
    if (this.bus.call('page-key', event)) return;
    const machine = this.bus.call('machine-key-of', event);
    if (machine !== 0 && machine === this.bus.call('machine-key-named', 'fullscreen')) {
      // Browsers go fullscreen only inside the key's own event.
      event.preventDefault();
      if (!event.repeat) this.bus.send('toggle-fullscreen');
      return;
    }
    if (!machine && ((event.ctrlKey && !event.altKey) || event.metaKey || browserKeys.has(event.code))) return;
    event.preventDefault();
    if (event.repeat) return;
    if (machine) this.#pressMachineKey(machine);
    else this.#press(event.code, [...event.key].length === 1 ? event.key : '');
  }
}
