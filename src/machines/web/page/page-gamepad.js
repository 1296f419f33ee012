// Gamepads, through the browser's Gamepad API in its standard layout, with
// the mapping every machine with a player has, which the page asks the
// program for: each control of a pad presses a keyboard key ("key-down"
// and "key-up" on the bus). Browsers tell of a pad once one of its buttons
// is pressed; the page looks at the pads once a frame while one is there.
// A page that listens for pads has the browser poll the devices many times
// a second, pad or none (a percent or two of a core), so the page listens
// only from the first touch, click or move of the pointer on: a player at
// the keyboard never pays for it, and one with a pad has the pointer on the
// page once (a move of the mouse or a tap wakes the pad).
import { PagePart } from './page-bus.js';

export class PageGamepad extends PagePart {
  #mapping = null;  // { pushed, back (percent), controls: [{ button, axis, sign, code, text }] }
  #held = new Map();  // pad index -> set of the controls held (their place in the mapping)
  #looking = 0;
  #listening = false;

  init() {
    for (const type of ['pointerdown', 'pointermove']) {
      this.listen(window, type, () => this.#listenForPads(), { once: true, passive: true });
    }
    this.undoOnDestroy(() => cancelAnimationFrame(this.#looking));
  }

  #listenForPads() {
    if (this.#listening) return;
    this.#listening = true;
    this.listen(window, 'gamepadconnected', () => this.#lookSoon());
    // A pad pulled out lets go of what was held on it.
    this.listen(window, 'gamepaddisconnected', (event) => {
      for (const control of this.#held.get(event.gamepad.index) || []) {
        this.bus.send('key-up', this.#mapping.controls[control].code);
      }
      this.#held.delete(event.gamepad.index);
    });
  }

  #change(pad, control, down) {
    const controls = this.#held.get(pad) || new Set();
    this.#held.set(pad, controls);
    if (controls.has(control) === down) return;
    const { code, text } = this.#mapping.controls[control];
    if (down) {
      controls.add(control);
      this.bus.send('key-down', code, text);
    } else {
      controls.delete(control);
      this.bus.send('key-up', code);
    }
  }

  #lookAtPads() {
    this.#looking = 0;
    if (!this.#mapping && this.bus.call('program-ready')) this.#mapping = this.bus.call('pad-keys');
    let any = false;
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      any = true;
      if (!this.#mapping) continue;
      const held = this.#held.get(pad.index) || new Set();
      this.#mapping.controls.forEach(({ button, axis, sign }, control) => {
        if (button >= 0) {
          this.#change(pad.index, control, !!pad.buttons[button] && pad.buttons[button].pressed);
        } else {
          const reach = (held.has(control) ? this.#mapping.back : this.#mapping.pushed) / 100;
          this.#change(pad.index, control, (pad.axes[axis] || 0) * sign > reach);
        }
      });
    }
    if (any) this.#lookSoon();
  }

  #lookSoon() {
    if (!this.#looking) this.#looking = requestAnimationFrame(() => this.#lookAtPads());
  }
}
