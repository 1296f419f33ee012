// The touch controls: shown when the device has a touch screen, or from its
// first touch on. Each button is a PC key, held for as long as a finger is
// on it, so the machine repeats it as it repeats the keyboard's; several
// fingers play at once. The d-pad acts like the cursor keys: one direction
// at a time, the one a finger pressed or slid to last.
import { PagePart } from './page-bus.js';

const $ = (id) => document.getElementById(id);

export class PageTouch extends PagePart {
  #fingersOn = new Map();  // button -> set of pointer ids
  #directions = new Map();  // pointer id -> code under it of the d-pad
  #leading = null;  // the pointer whose direction is held
  #held = null;  // the d-pad's code held
  #dpad = null;

  init() {
    this.#dpad = $('dpad');
    this.handle('show-controls', showControls);
    for (const button of $('keys').querySelectorAll('button')) {
      this.listen(button, 'pointerdown', (event) => {
        event.preventDefault();
        button.setPointerCapture(event.pointerId);
        this.#holdButton(button, event.pointerId);
      });
      for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
        this.listen(button, end, (event) => this.#letGoOfButton(button, event.pointerId));
      }
    }
    const dpad = this.#dpad;
    this.listen(dpad, 'pointerdown', (event) => {
      event.preventDefault();
      dpad.setPointerCapture(event.pointerId);
      this.#moveFinger(event);
    });
    this.listen(dpad, 'pointermove', (event) => { if (this.#directions.has(event.pointerId)) this.#moveFinger(event); });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      this.listen(dpad, end, (event) => this.#liftFinger(event));
    }
    // A screen reader's click on a control is one stroke of its key.
    for (const button of $('controls').querySelectorAll('button')) {
      this.listen(button, 'click', (event) => {
        if (event.detail !== 0) return;
        this.#press(button);
        this.bus.send('key-up', button.dataset.code);
      });
    }
    // Keys let go of with the page: the machine lets go of them all.
    this.listen(window, 'blur', () => this.#letGoOfAll());
    // No long press brings up the browser's menu over the game.
    this.listen($('machine'), 'contextmenu', (event) => event.preventDefault());
    if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) showControls();
    this.listen(window, 'pointerdown', (event) => { if (event.pointerType === 'touch') showControls(); },
                { capture: true });
  }

  #press(button) {
    this.bus.send('key-down', button.dataset.code, button.dataset.text || '');
  }

  // ---- The keys beside the d-pad: each finger on a button holds its key.
  #holdButton(button, pointer) {
    const fingers = this.#fingersOn.get(button) || new Set();
    if (fingers.size === 0) {
      this.#press(button);
      button.classList.add('held');
    }
    fingers.add(pointer);
    this.#fingersOn.set(button, fingers);
  }

  #letGoOfButton(button, pointer) {
    const fingers = this.#fingersOn.get(button);
    if (!fingers || !fingers.delete(pointer) || fingers.size > 0) return;
    this.bus.send('key-up', button.dataset.code);
    button.classList.remove('held');
  }

  // ---- The d-pad: the direction under the finger that moved last.
  #showHeld(held) {
    if (this.#held) this.#dpad.querySelector(`[data-code="${this.#held}"]`).classList.toggle('held', held);
  }

  #hold(code) {
    if (code === this.#held) return;
    if (this.#held) {
      this.bus.send('key-up', this.#held);
      this.#showHeld(false);
    }
    this.#held = code;
    if (this.#held) {
      this.bus.send('key-down', this.#held, '');
      this.#showHeld(true);
    }
  }

  // The direction of a point from the d-pad's middle; none in the middle.
  #directionAt(x, y) {
    const r = this.#dpad.getBoundingClientRect();
    const dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
    if (Math.hypot(dx, dy) < r.width / 10) return null;
    if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? 'ArrowLeft' : 'ArrowRight';
    return dy < 0 ? 'ArrowUp' : 'ArrowDown';
  }

  #moveFinger(event) {
    const code = this.#directionAt(event.clientX, event.clientY);
    if (this.#directions.get(event.pointerId) === code && event.type !== 'pointerdown') return;
    this.#directions.set(event.pointerId, code);
    this.#leading = event.pointerId;
    this.#hold(code);
  }

  #liftFinger(event) {
    if (!this.#directions.delete(event.pointerId)) return;
    if (event.pointerId !== this.#leading) return;
    this.#leading = null;
    this.#hold(null);
  }

  #letGoOfAll() {
    for (const [button, fingers] of this.#fingersOn) {
      fingers.clear();
      button.classList.remove('held');
    }
    this.#directions.clear();
    this.#leading = null;
    this.#showHeld(false);
    this.#held = null;
  }
}

function showControls() {
  if (!$('controls').hidden) return;
  $('controls').hidden = false;
  $('machine').classList.add('touch');
}
