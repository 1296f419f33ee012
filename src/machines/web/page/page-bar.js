// The bar below the picture: the notes on the sound and on the program's
// end, the machine's own keys as buttons, and "Mehr", which opens the
// buttons that have no room in the bar (the recordings' in #recordings).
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
  // The finished run's recording is kept in the browser (recordings.js).
  if (!now) wfRecordings.keep();
  $('end-note').hidden = now;
  if (!now && !$('controls').hidden) $('restart').focus();
}

$('more').addEventListener('click', () => {
  const open = $('bar').classList.toggle('open');
  $('more').setAttribute('aria-expanded', String(open));
  focusScreen();
});
