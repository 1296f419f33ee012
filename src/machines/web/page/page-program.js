// The page's side of the one doorway to the program (wellenfloh.js and
// .wasm; its other side is src/machines/web/web_doorway.cpp): the only part
// of the page that touches the program's module and its memory. The
// program's calls come in through Module.page and go on to the part that
// handles each on the bus; the parts' calls of the program go through the
// calls this part handles. Strings cross as UTF-8, by stringAt one way and
// putString the other.
import { PagePart } from './page-bus.js';
import { language, say } from './page-texts.js';

export class PageProgram extends PagePart {
  #module = null;  // once the program runs

  init() {
    const bus = this.bus;
    window.Module = {
      page: this.#programCalls(),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: () => bus.send('program-failed', say('ProgramAborted')),
      // Before the program's main: its first words are in the page's language.
      onRuntimeInitialized: () => {
        this.#module = window.Module;
        this.#useLanguage(language());
        bus.send('program-started');
      },
    };
    this.#handlePageCalls();
    const script = document.createElement('script');
    script.src = 'wellenfloh.js';
    script.onerror = () => bus.send('program-failed', say('FileMissing', { file: 'wellenfloh.js' }));
    document.body.appendChild(script);
  }

  #useLanguage(chosen) { this.#module._wf_use_language(chosen === 'en' ? 1 : 0); }

  // ---- The memory, each way.
  #stringAt(at) { return this.#module.UTF8ToString(at); }
  // text into bytes of memory at at, cut to fit, zero-ended.
  #putString(text, at, bytes) {
    const utf8 = new TextEncoder().encode(text).subarray(0, bytes - 1);
    this.#module.HEAPU8.set(utf8, at);
    this.#module.HEAPU8[at + utf8.length] = 0;
  }
  // bytes into the program's inbox, for the call that follows.
  #putInbox(bytes) {
    this.#module.HEAPU8.set(bytes, this.#module._wf_inbox(bytes.length));
  }
  #pixelsAt(at, count) { return this.#module.HEAPU32.subarray(at >> 2, (at >> 2) + count); }
  #json(at) { return JSON.parse(this.#stringAt(at)); }

  // What the program calls (web_doorway.cpp's EM_JS), each handed on.
  #programCalls() {
    const bus = this.bus;
    const heap32 = () => this.#module.HEAP32;
    return {
      machineMs: () => bus.call('machine-ms'),
      timeOfDayMs: () => bus.call('time-of-day-ms'),
      sleepUntil: (machineMs, wakeUp) => bus.call('sleep-until', machineMs, wakeUp),
      room: (size) => {
        const room = bus.call('room');
        heap32().set([room.width, room.height], size >> 2);
      },
      pixelRatio: () => bus.call('pixel-ratio'),
      placeCanvas: (x, y, width, height) => bus.call('place-canvas', x, y, width, height),
      drawPixels: (pixels, x, y, width, height) =>
        bus.call('draw-pixels', this.#pixelsAt(pixels, width * height), x, y, width, height),
      savePicture: (pixels, width, height, name) =>
        bus.call('save-picture', this.#pixelsAt(pixels, width * height), width, height, this.#stringAt(name)),
      offerDownload: (bytes, size, name) =>
        bus.call('download', this.#module.HEAPU8.slice(bytes, bytes + size), this.#stringAt(name)),
      takeKey: (code, codeBytes, text, textBytes, machine) => {
        const key = bus.call('take-key');
        if (!key) return 0;
        this.#putString(key.code || '', code, codeBytes);
        this.#putString(key.text || '', text, textBytes);
        heap32()[machine >> 2] = key.machine || 0;
        return { down: 1, up: 2, blur: 3 }[key.what];
      },
      restartWanted: () => bus.call('take-restart'),
      programRunning: (running) => bus.send('program-running', running),
      mark: (mark) => bus.send('mark', this.#stringAt(mark)),
      speakerSounding: (sounding) => bus.send('speaker-sounding', sounding),
      speaker: (what, a, b) => bus.send('speaker-event', what, a, b),
      savedLoudness: (percent, muted) => {
        const saved = bus.call('saved-loudness');
        if (!saved) return false;
        heap32()[percent >> 2] = saved.percent;
        heap32()[muted >> 2] = saved.muted ? 1 : 0;
        return true;
      },
      keepLoudness: (percent, muted) => bus.call('keep-loudness', percent, muted),
    };
  }

  // What the page's parts call of the program (web_doorway.cpp's exports).
  #handlePageCalls() {
    const running = () => this.#module !== null;
    this.handle('program-ready', running);
    this.on('language', (chosen) => { if (running()) this.#useLanguage(chosen); });
    // The machine key a KeyboardEvent's code, key and modifiers press, 0 for
    // none; meta counts as Alt, so that the desktop's own chords stay its own.
    this.handle('machine-key-of', ({ code, key, ctrlKey = false, altKey = false, metaKey = false }) => {
      if (!running()) return 0;
      const character = [...key].length === 1 ? key.toLowerCase().charCodeAt(0) : 0;
      this.#putInbox(new TextEncoder().encode(code));
      return this.#module._wf_machine_key(character, ctrlKey ? 1 : 0, altKey || metaKey ? 1 : 0);
    });
    // A machine key by the name a button gives it ("mute"), 0 before the
    // program runs.
    let machineKeys = null;
    this.handle('machine-key-named', (name) => {
      if (!running()) return 0;
      machineKeys ||= this.#json(this.#module._wf_machine_keys());
      return machineKeys[name] || 0;
    });
    this.handle('pad-keys', () => this.#json(this.#module._wf_pad_keys()));
    // The page's audio plays at rate from now on.
    this.handle('start-sound', (rate) => this.#module._wf_start_sound(rate));
    // The machine's recording as it stands: the run going on, or the last.
    this.handle('recording', () => {
      const size = running() ? this.#module._wf_recording_size() : 0;
      if (!size) return null;
      const at = this.#module._wf_recording_data();
      return { bytes: this.#module.HEAPU8.slice(at, at + size), ended: this.#module._wf_recording_ended() !== 0 };
    });
    // Why bytes cannot be replayed, '' if they can.
    this.handle('replay-refusal', (bytes) => {
      this.#putInbox(bytes);
      return this.#stringAt(this.#module._wf_replay_refusal());
    });
    this.handle('replay', (bytes, speed) => {
      this.#putInbox(bytes);
      this.#module._wf_replay_start(speed);
    });
    this.handle('replay-state', () => (running() ? this.#json(this.#module._wf_replay_state()) : null));
    this.handle('last-proof', () => (running() ? this.#json(this.#module._wf_last_proof()) : null));
    // How long an address that carries a recording may be.
    this.handle('longest-link', () => this.#module._wf_longest_link());
    // How large a file that holds a recording may be.
    this.handle('largest-recording', () => this.#module._wf_largest_recording());
    // The read-only views of the page's tests.
    this.handle('shown-page', () => {
      const at = this.#module._wf_shown_page();
      return Array.from(this.#module.HEAPU8.subarray(at, at + 640 * 200));
    });
    this.handle('text-screen', () => this.#stringAt(this.#module._wf_text_screen()));
    this.handle('run-state', () => this.#json(this.#module._wf_run_state()));
    this.handle('program-memory', () => this.#module.HEAPU8.length);
  }
}
