// The touch controls: shown when the device has a touch screen, or from its
// first touch on. Each button is a PC key, held for as long as a finger is
// on it, so the machine repeats it as it repeats the keyboard's; several
// fingers play at once. The d-pad acts like the cursor keys: one direction
// at a time, the one a finger pressed or slid to last.
import { press, release } from './page-keys.js';

const $ = (id) => document.getElementById(id);

export function showControls() {
  if (!$('controls').hidden) return;
  $('controls').hidden = false;
  $('machine').classList.add('touch');
}

// ---- The keys beside the d-pad: each finger on a button holds its key.
const fingersOn = new Map();  // button -> set of pointer ids

function holdButton(button, pointer) {
  const fingers = fingersOn.get(button) || new Set();
  if (fingers.size === 0) {
    press(button.dataset.code, button.dataset.text || '');
    button.classList.add('held');
  }
  fingers.add(pointer);
  fingersOn.set(button, fingers);
}

function letGoOfButton(button, pointer) {
  const fingers = fingersOn.get(button);
  if (!fingers || !fingers.delete(pointer) || fingers.size > 0) return;
  release(button.dataset.code);
  button.classList.remove('held');
}

for (const button of $('keys').querySelectorAll('button')) {
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    button.setPointerCapture(event.pointerId);
    holdButton(button, event.pointerId);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    button.addEventListener(end, (event) => letGoOfButton(button, event.pointerId));
  }
}

// ---- The d-pad: the direction under the finger that moved last.
const dpad = $('dpad');
const directions = new Map();  // pointer id -> code under it
let leading = null;  // the pointer whose direction is held
let held = null;  // the code held

function hold(code) {
  if (code === held) return;
  if (held) {
    release(held);
    dpad.querySelector(`[data-code="${held}"]`).classList.remove('held');
  }
  held = code;
  if (held) {
    press(held);
    dpad.querySelector(`[data-code="${held}"]`).classList.add('held');
  }
}

// The direction of a point from the d-pad's middle; none in the middle.
function directionAt(x, y) {
  const r = dpad.getBoundingClientRect();
  const dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
  if (Math.hypot(dx, dy) < r.width / 10) return null;
  if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? 'ArrowLeft' : 'ArrowRight';
  return dy < 0 ? 'ArrowUp' : 'ArrowDown';
}

function moveFinger(event) {
  const code = directionAt(event.clientX, event.clientY);
  if (directions.get(event.pointerId) === code && event.type !== 'pointerdown') return;
  directions.set(event.pointerId, code);
  leading = event.pointerId;
  hold(code);
}

function liftFinger(event) {
  if (!directions.delete(event.pointerId)) return;
  if (event.pointerId !== leading) return;
  leading = null;
  hold(null);
}

dpad.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  dpad.setPointerCapture(event.pointerId);
  moveFinger(event);
});
dpad.addEventListener('pointermove', (event) => { if (directions.has(event.pointerId)) moveFinger(event); });
for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) dpad.addEventListener(end, liftFinger);

// A screen reader's click on a control is one stroke of its key.
for (const button of $('controls').querySelectorAll('button')) {
  button.addEventListener('click', (event) => {
    if (event.detail !== 0) return;
    press(button.dataset.code, button.dataset.text || '');
    release(button.dataset.code);
  });
}

// Keys let go of with the page: the machine lets go of them all.
window.addEventListener('blur', () => {
  for (const [button, fingers] of fingersOn) {
    fingers.clear();
    button.classList.remove('held');
  }
  directions.clear();
  leading = null;
  if (held) dpad.querySelector(`[data-code="${held}"]`).classList.remove('held');
  held = null;
});

// No long press brings up the browser's menu over the game.
$('machine').addEventListener('contextmenu', (event) => event.preventDefault());

if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) showControls();
window.addEventListener('pointerdown', (event) => { if (event.pointerType === 'touch') showControls(); },
                        { capture: true });
