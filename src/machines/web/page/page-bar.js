// The bar below the picture: the notes on the sound and on the program's
// end, the machine's own keys as buttons, and #tools, where further tools
// of the page (recordings, replays) put their buttons with addTool.
import { machineKeyOf, pressMachineKey, restart, setRunning } from './page-keys.js';
import { focusScreen } from './page-screen.js';

const $ = (id) => document.getElementById(id);

// Each machine key's button is the key that presses it on the keyboard.
for (const button of document.querySelectorAll('[data-machine]')) {
  const [code, key, ...held] = button.dataset.machine.split(' ');
  const chord = { code, key, ctrlKey: held.includes('ctrl') };
  button.addEventListener('click', () => { pressMachineKey(machineKeyOf(chord)); focusScreen(); });
}
$('restart').addEventListener('click', () => { restart(); focusScreen(); });

// The program ended (false) or started again (true).
export function programRunning(now) {
  setRunning(now);
  $('end-note').hidden = now;
  if (!now && !$('controls').hidden) $('restart').focus();
}

// A button of another tool of the page, at the end of the bar.
export function addTool(button) {
  $('tools').appendChild(button);
}
