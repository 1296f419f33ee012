// The sound: Web Audio after the first key or touch, as browsers allow it,
// played by the speaker's worklet, which the program tells the speaker's
// events through this part; the bar says so when sound cannot start, and
// why where the browser tells. The loudness the player sets is kept in the
// browser for the next visit.
// A running audio context costs the browser a few percent of a core in
// silence too, so it rests (suspended) once the speaker has been silent a
// while, and goes on when the program sets a tone. It goes on within a few
// milliseconds, well inside the latency the program's tones are heard with,
// and the worklet is told the page's clock afresh then, so the first tone
// is neither late nor cut short; it rests only after the last tone's fade
// has played, so nothing clicks.
import { PagePart } from './page-bus.js';
import { say } from './page-texts.js';

const kLoudnessKey = 'wellenfloh.loudness';
const kRestAfterMs = 1000;
const $ = (id) => document.getElementById(id);

export class PageSound extends PagePart {
  #audio = null;  // { context, node, speaking, clocked, peak, late }
  #note = null;
  #sounding = false;  // the speaker, as the program tells
  #resting = false;  // suspended for the silence
  #restTimer = 0;

  init() {
    this.#note = $('sound-note');
    this.on('input', () => this.#start());
    this.on('program-started', () => this.#startSpeaker());
    this.on('speaker-event', (what, a, b) => this.#tellWorklet({ event: [what, a, b] }));
    this.on('speaker-sounding', (sounding) => {
      this.#sounding = sounding;
      this.#restSoon();
      if (sounding) this.#wake();
    });
    this.listen(document, 'visibilitychange', () => {
      const context = this.#audio && this.#audio.context;
      if (!context) return;
      if (document.hidden) this.#suspend();
      else if (!this.#resting) context.resume();
    });
    this.undoOnDestroy(() => {
      clearTimeout(this.#restTimer);
      if (this.#audio && this.#audio.context) this.#audio.context.close();
    });
    this.handle('sound-state', () => {
      const context = this.#audio && this.#audio.context;
      return { state: context ? context.state : 'none', rate: context ? context.sampleRate : 0,
               peak: context ? this.#audio.peak : 0, late: context ? this.#audio.late : 0,
               resting: this.#resting };
    });
    // ---- The loudness, from visit to visit: percent and mute, which the
    // bar's button shows.
    this.handle('saved-loudness', () => {
      try {
        const saved = JSON.parse(localStorage.getItem(kLoudnessKey));
        if (saved && Number.isInteger(saved.percent)) {
          showMuted(!!saved.muted);
          return saved;
        }
      } catch { /* none kept, or storage refused */ }
      return null;
    });
    this.handle('keep-loudness', (percent, muted) => {
      showMuted(muted);
      try {
        localStorage.setItem(kLoudnessKey, JSON.stringify({ percent, muted }));
      } catch { /* storage refused: the loudness lasts this visit */ }
    });
  }

  // The context rests kRestAfterMs after the speaker fell silent.
  #restSoon() {
    clearTimeout(this.#restTimer);
    if (this.#sounding) return;
    this.#restTimer = setTimeout(() => {
      const context = this.#audio && this.#audio.context;
      // A context the browser holds anyway has nothing to save.
      if (!context || this.#sounding || context.state !== 'running') return;
      this.#resting = true;
      this.#suspend();
    }, kRestAfterMs);
  }

  // The worklet holds before the audio stands still: its clock says nothing
  // of the page's then.
  #suspend() {
    this.#tellWorklet({ hold: true });
    this.#audio.clocked = false;
    this.#audio.context.suspend();
  }

  // message to the worklet, with the page's clock while the audio runs.
  #tellWorklet(message) {
    const audio = this.#audio;
    if (!audio || !audio.node) return;
    if (audio.clocked) message.now = Math.floor(this.bus.call('machine-ms') * 1000);
    audio.node.port.postMessage(message);
  }

  // The audio runs, or stands still.
  #stateChanged() {
    const audio = this.#audio;
    if (!audio.node) return;
    audio.clocked = audio.context.state === 'running';
    this.#tellWorklet(audio.clocked ? {} : { hold: true });
    this.#startSpeaker();
  }

  // The program's speaker plays on the worklet from when the audio first
  // runs: before, its tones would only wait there.
  #startSpeaker() {
    const audio = this.#audio;
    if (!audio || !audio.clocked || audio.speaking || !this.bus.call('program-ready')) return;
    audio.speaking = true;
    this.bus.call('start-sound', audio.context.sampleRate);
  }

  #wake() {
    const context = this.#audio && this.#audio.context;
    if (!context || !this.#resting) return;
    this.#resting = false;
    if (!document.hidden) context.resume();
  }

  // why in the page's words, and the browser's own as the note's title.
  #tellNoSound(why, detail = '') {
    delete this.#note.dataset.say;  // no longer the note on how sound starts
    this.#note.textContent = say('NoSound', { why });
    this.#note.title = this.#note.textContent + (detail ? ' (' + detail + ')' : '');
    this.#note.hidden = false;
  }

  #start() {
    // A context made before the browser counted a gesture waits for one.
    const waiting = this.#audio && this.#audio.context;
    if (waiting && waiting.state === 'suspended' && !document.hidden) waiting.resume();
    if (this.#audio) return;
    if (!window.AudioContext || !window.AudioWorkletNode) {
      this.#audio = { context: null };
      return this.#tellNoSound(say('NoWorklet'));
    }
    let context;
    try {
      context = new AudioContext();
    } catch (error) {
      this.#audio = { context: null };
      return this.#tellNoSound(say('NoSoundOutput'), error.message);
    }
    const audio = { context, node: null, speaking: false, clocked: false, peak: 0, late: 0 };
    this.#audio = audio;
    const note = this.#note;
    note.hidden = true;
    this.#restSoon();
    // The worklet and the synthesizer's bytes, or the name of the file that
    // does not load.
    const worklet = context.audioWorklet.addModule('speaker-worklet.js').catch(() => Promise.reject('speaker-worklet.js'));
    const synth = fetch('speaker-synth.wasm').then((response) => (response.ok ? response.arrayBuffer() : Promise.reject()))
      .catch(() => Promise.reject('speaker-synth.wasm'));
    const tellMissing = (file) => this.#tellNoSound(say('FileMissing', { file }));
    Promise.all([worklet, synth]).then(([, bytes]) => {
      const node = new AudioWorkletNode(context, 'wellenfloh-speaker', { outputChannelCount: [1] });
      node.port.onmessage = ({ data }) => {
        if (data.failed) return tellMissing('speaker-synth.wasm');
        audio.peak = data.peak;
        audio.late = data.late;
      };
      node.port.postMessage({ synth: bytes }, [bytes]);
      node.connect(context.destination);
      audio.node = node;
      if (document.hidden) this.#suspend();
      else this.#stateChanged();
    }).catch(tellMissing);
    // A browser with no sound device, or one that wants another gesture,
    // keeps the context suspended and says nothing.
    setTimeout(() => {
      if (context.state !== 'running' && !this.#resting && !document.hidden && note.hidden) {
        this.#tellNoSound(say('SoundHeld'));
      }
    }, 2000);
    context.addEventListener('statechange', () => {
      if (context.state === 'running' && note.textContent === say('NoSound', { why: say('SoundHeld') })) note.hidden = true;
      this.#stateChanged();
    });
  }
}

function showMuted(muted) {
  $('mute').setAttribute('aria-pressed', String(muted));
}
