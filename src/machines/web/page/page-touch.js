// The touch controls: shown when the device has a touch screen, or from its
// first touch on. Each button is a PC key, held for as long as a finger is
// on it, so the machine repeats it as it repeats the keyboard's; several
// fingers play at once. The d-pad acts like the cursor keys: one direction
// at a time, the one a finger pressed or slid to last. As on the PC the
// control pressed last is the one that repeats, and only it is lit; unlike
// the PC's keyboard, letting go of it hands the repeat back to the control
// a finger still holds, so a shot does not stop the fish.
import { PagePart } from './page-bus.js';

const $ = (id) => document.getElementById(id);

export class PageTouch extends PagePart {
  #fingersOn = new Map();  // button -> set of pointer ids
  #directions = new Map();  // pointer id -> code under it of the d-pad
  #leading = null;  // the pointer whose direction is held
  #held = null;  // the d-pad's code held
  #typing = [];  // the buttons held, in the order they went down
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

  // button held from now on, the one that types.
  #goDown(button) {
    this.#typing.push(button);
    this.#press(button);
    this.#lightTyping();
  }

  // button let go of; the control held before it types again unless
  // another takes its place at once.
  #goUp(button, handOn = true) {
    const last = this.#typing.at(-1) === button;
    this.#typing = this.#typing.filter((b) => b !== button);
    this.bus.send('key-up', button.dataset.code);
    if (last && handOn && this.#typing.length > 0) this.#press(this.#typing.at(-1));
    this.#lightTyping();
  }

  #lightTyping() {
    for (const b of $('controls').querySelectorAll('.held')) b.classList.remove('held');
    if (this.#typing.length > 0) this.#typing.at(-1).classList.add('held');
  }

  // ---- The keys beside the d-pad: each finger on a button holds its key.
  #holdButton(button, pointer) {
    const fingers = this.#fingersOn.get(button) || new Set();
    if (fingers.size === 0) this.#goDown(button);
    fingers.add(pointer);
    this.#fingersOn.set(button, fingers);
  }

  #letGoOfButton(button, pointer) {
    const fingers = this.#fingersOn.get(button);
    if (!fingers || !fingers.delete(pointer) || fingers.size > 0) return;
    this.#goUp(button);
  }

  // ---- The d-pad: the direction under the finger that moved last.
  #direction(code) { return this.#dpad.querySelector(`[data-code="${code}"]`); }

  #hold(code) {
    if (code === this.#held) return;
    if (this.#held) this.#goUp(this.#direction(this.#held), !code);
    this.#held = code;
    if (this.#held) this.#goDown(this.#direction(this.#held));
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
    for (const fingers of this.#fingersOn.values()) fingers.clear();
    this.#directions.clear();
    this.#leading = null;
    this.#held = null;
    this.#typing = [];
    this.#lightTyping();
  }
}

function showControls() {
  if (!$('controls').hidden) return;
  $('controls').hidden = false;
  $('machine').classList.add('touch');
}
