// The bar below the picture: the notes on the sound and on the program's
// end, the machine's own keys as buttons, and #tools, where further tools
// of the page (recordings, replays) put their buttons with addTool.
import { pressMachineKey, restart, setRunning } from './page-keys.js';
import { focusScreen } from './page-screen.js';

const $ = (id) => document.getElementById(id);

for (const button of document.querySelectorAll('[data-machine]')) {
  button.addEventListener('click', () => { pressMachineKey(button.dataset.machine); focusScreen(); });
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
