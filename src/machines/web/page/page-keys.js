// The keys the machine hears, in the order they happened: the keyboard's,
// and those of the touch controls and gamepads, which stand for keyboard
// keys. Every key of the tab goes to the machine, down and up; the machine
// repeats held keys as a PC does, so the tab's own repeats do not.
import { wake } from './page-clock.js';

const queue = [];
const browserKeys = new Set(['F11', 'F12']);
let running = true;
let restartWanted = false;
let fullscreen = () => {};
let onAnyInput = () => {};

function tell(key) {
  if (!running) return;
  queue.push(key);
  wake();
}

// A key down, by its KeyboardEvent.code and the text it types. After the
// program, Enter starts it again.
export function press(code, text = '') {
  onAnyInput();
  if (!running) {
    if (code === 'Enter' || code === 'NumpadEnter') restart();
    return;
  }
  tell({ what: 'down', code, text, machine: null });
}
export function release(code) {
  tell({ what: 'up', code });
}
// One of the machine's own keys: pause, mute, louder, softer, screenshot.
export function pressMachineKey(machine) {
  onAnyInput();
  if (!running) return;
  tell({ what: 'down', code: '', text: '', machine });
}
export function takeKey() {
  return queue.shift();
}

// The machine's own keys, which the game never sees: the pause, the
// loudness and the screenshot with Ctrl. They are kept from the browser
// too, which would zoom the page on Ctrl with plus or minus, print it on
// Ctrl+P and save it on Ctrl+S.
function machineKeyOf(event) {
  if (event.code === 'Pause') return 'pause';
  if (!event.ctrlKey || event.altKey || event.metaKey) return null;
  if (event.code === 'NumpadAdd') return 'louder';
  if (event.code === 'NumpadSubtract') return 'softer';
  return { p: 'pause', m: 'mute', s: 'screenshot', '+': 'louder', '=': 'louder', '-': 'softer' }[event.key.toLowerCase()] || null;
}

function onKeyDown(event) {
  onAnyInput();
  if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
    event.preventDefault();
    if (!event.repeat) fullscreen();
    return;
  }
  const machine = machineKeyOf(event);
  if (!machine && ((event.ctrlKey && !event.altKey) || event.metaKey || browserKeys.has(event.code))) return;
  event.preventDefault();
  if (event.repeat) return;
  if (machine) pressMachineKey(machine);
  else press(event.code, [...event.key].length === 1 ? event.key : '');
}

export function restart() {
  restartWanted = true;
  wake();
}
export function takeRestart() {
  const wanted = restartWanted;
  restartWanted = false;
  return wanted;
}
// The program ended (false) or started again (true).
export function setRunning(now) {
  running = now;
  if (now) queue.length = 0;
}
export const isRunning = () => running;

// toggleFullscreen for Alt+Enter; inputListener for every key and touch,
// which may start the sound.
export function listenToKeys({ toggleFullscreen, inputListener }) {
  fullscreen = toggleFullscreen;
  onAnyInput = inputListener;
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', (event) => release(event.code));
  // Keys let go of in another window are never seen going up.
  window.addEventListener('blur', () => tell({ what: 'blur' }));
}
