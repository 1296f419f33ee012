// The page's side of the browser machine. The program (wellenfloh.js and
// .wasm) calls in through window.wfPage; it lends the page its thread in
// every wait. Each part of the page is a module of its own: the clock, the
// picture, the keys, the touch controls, gamepads, the sound, the bar, the
// offline copy and the links that carry recordings.
import { machineMs, sleepUntil } from './page-clock.js';
import { drawPixels, focusScreen, placeCanvas, room, savePicture, toggleFullscreen } from './page-screen.js';
import { listenToKeys, pressMachineKey, restart, takeKey, takeRestart, typeKey } from './page-keys.js';
import { showControls } from './page-touch.js';
import './page-gamepad.js';
import { keepLoudness, programStarted, savedLoudness, soundState, startSound } from './page-sound.js';
import { programRunning } from './page-bar.js';
import { keepForOffline } from './page-offline.js';
import { offerLinks } from './page-links.js';

const fail = window.wellenflohFail;

window.wfPage = {
  machineMs, sleepUntil, room, placeCanvas, drawPixels, savePicture, takeKey, takeRestart, programRunning,
  savedLoudness, keepLoudness, restart, pressMachineKey, typeKey,
};

listenToKeys({ toggleFullscreen, inputListener: startSound });
offerLinks(wfRecordings);

function load() {
  if (location.protocol === 'file:') return;  // told before the modules
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return window.wellenflohMessage('Dieser Browser kann kein WebAssembly',
                                    'WELLENFLOH läuft in jedem aktuellen Browser mit WebAssembly ' +
                                    '(Chrome, Firefox, Safari, Edge). Bitte damit öffnen.');
  }
  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: () => fail('Das Laden ist fehlgeschlagen.'),
    onRuntimeInitialized: () => programStarted(window.Module),
  };
  window.addEventListener('error', (event) => fail('Ein Fehler ist aufgetreten: ' + event.message + '.'));
  window.addEventListener('unhandledrejection', (event) => fail('Ein Fehler ist aufgetreten: ' + event.reason + '.'));
  const script = document.createElement('script');
  script.src = 'wellenfloh.js';
  script.onerror = () => fail('Die Datei wellenfloh.js fehlt oder lädt nicht.');
  document.body.appendChild(script);
  focusScreen();
  keepForOffline();
}

// ---- The read-only view for the page's tests (?testhook).
if (new URLSearchParams(location.search).has('testhook')) {
  window.wellenflohTest = {
    ready: () => !!(window.Module && window.Module.calledRun),
    page() {
      const at = window.Module._wf_shown_page();
      return Array.from(window.Module.HEAPU8.subarray(at, at + 640 * 200));
    },
    text: () => window.Module.UTF8ToString(window.Module._wf_text_screen()),
    run: () => JSON.parse(window.Module.UTF8ToString(window.Module._wf_run_state())),
    sound: soundState,
    showControls,
  };
}

load();
