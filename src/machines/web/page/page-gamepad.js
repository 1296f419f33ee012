// Gamepads, through the browser's Gamepad API in its standard layout, with
// the window's mapping: the d-pad and the left stick are the cursor keys, A
// is Space, Start is Enter, Back is Esc, the right and left shoulder buttons
// are plus and minus. Browsers tell of a pad once one of its buttons is
// pressed; the page looks at the pads once a frame while one is there.
import { press, release } from './page-keys.js';

// Standard-layout button numbers and the key each stands for.
const kButtons = [
  [12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
  [0, 'Space', ' '], [9, 'Enter'], [8, 'Escape'], [5, 'NumpadAdd', '+'], [4, 'NumpadSubtract', '-'],
];
// The left stick: axis, direction, key. It counts as pushed beyond half its
// way and as back within a quarter, so that it does not flicker at the edge.
const kStick = [[0, -1, 'ArrowLeft'], [0, 1, 'ArrowRight'], [1, -1, 'ArrowUp'], [1, 1, 'ArrowDown']];
const kPushed = 0.5, kBack = 0.25;

const held = new Map();  // pad index -> set of control names held
let looking = false;

function change(pad, control, down, code, text) {
  const controls = held.get(pad) || new Set();
  held.set(pad, controls);
  if (controls.has(control) === down) return;
  if (down) {
    controls.add(control);
    press(code, text);
  } else {
    controls.delete(control);
    release(code);
  }
}

function lookAtPads() {
  looking = false;
  let any = false;
  for (const pad of navigator.getGamepads()) {
    if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
    any = true;
    for (const [number, code, text] of kButtons) {
      const button = pad.buttons[number];
      change(pad.index, 'b' + number, !!button && button.pressed, code, text);
    }
    for (const [axis, sign, code] of kStick) {
      const control = 'a' + axis + sign;
      const reach = (held.get(pad.index) || new Set()).has(control) ? kBack : kPushed;
      change(pad.index, control, (pad.axes[axis] || 0) * sign > reach, code, '');
    }
  }
  if (any) lookSoon();
}

function lookSoon() {
  if (looking) return;
  looking = true;
  requestAnimationFrame(lookAtPads);
}

window.addEventListener('gamepadconnected', lookSoon);
// A pad pulled out lets go of what was held on it.
window.addEventListener('gamepaddisconnected', (event) => {
  const controls = held.get(event.gamepad.index);
  if (!controls) return;
  for (const control of [...controls]) {
    const code = control[0] === 'b'
      ? kButtons.find(([number]) => 'b' + number === control)[1]
      : kStick.find(([axis, sign]) => 'a' + axis + sign === control)[2];
    change(event.gamepad.index, control, false, code);
  }
  held.delete(event.gamepad.index);
});
