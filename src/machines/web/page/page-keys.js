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

// After the program too every key goes to the machine, whose rules say
// what each does then (Enter starts it again).
function tell(key) {
  queue.push(key);
  wake();
}

// A key down, by its KeyboardEvent.code and the text it types.
export function press(code, text = '') {
  onAnyInput();
  tell({ what: 'down', code, text, machine: null });
}
export function release(code) {
  tell({ what: 'up', code });
}
// One of the machine's own keys, by its number.
export function pressMachineKey(machine) {
  onAnyInput();
  if (machine) tell({ what: 'down', code: '', text: '', machine });
}
// A key typed as the keyboard would: down and up at once.
export function typeKey(code, text) {
  if (!running) return;
  tell({ what: 'down', code, text, machine: null });
  tell({ what: 'up', code });
}
export function takeKey() {
  return queue.shift();
}

// The machine's own keys, which the game never sees: the program's list
// says which they are (MachineKey's numbers; 0 for none). They are kept
// from the browser too, which would zoom the page on Ctrl with plus or
// minus, print it on Ctrl+P and save it on Ctrl+S. A key is told by its
// KeyboardEvent's code, key and modifiers.
export function machineKeyOf({ code, key, ctrlKey = false, altKey = false, metaKey = false }) {
  const module = window.Module;
  if (!module || !module.calledRun) return 0;
  const character = [...key].length === 1 ? key.toLowerCase().charCodeAt(0) : 0;
  const at = module._wf_asked_code();
  const utf8 = new TextEncoder().encode(code).subarray(0, 31);
  module.HEAPU8.set(utf8, at);
  module.HEAPU8[at + utf8.length] = 0;
  return module._wf_machine_key(character, ctrlKey ? 1 : 0, altKey || metaKey ? 1 : 0);
}
const isFullscreenKey = (machine) => machine !== 0 && machine === window.Module._wf_fullscreen_key();

function onKeyDown(event) {
  onAnyInput();
  const machine = machineKeyOf(event);
  if (isFullscreenKey(machine)) {
    // Browsers go fullscreen only inside the key's own event.
    event.preventDefault();
    if (!event.repeat) fullscreen();
    return;
  }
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
