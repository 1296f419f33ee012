// The sound: Web Audio after the first key or touch, as browsers allow it,
// fed by the program through the speaker's worklet; the bar says so when
// sound cannot start, and why where the browser tells. The loudness the
// player sets is kept in the browser for the next visit.
// A running audio context costs the browser a few percent of a core in
// silence too, so it rests (suspended) once the speaker has been silent a
// while, and goes on when the program sets a tone. It goes on within a few
// milliseconds, well inside the latency the program's tones are heard with,
// and the link to the audio clock is made afresh then (LiveSpeaker), so the
// first tone is neither late nor cut short; it rests only after the last
// tone's fade and the samples ahead have played, so nothing clicks.
import { PagePart } from './page-bus.js';
import { say } from './page-texts.js';

const kLoudnessKey = 'wellenfloh.loudness';
const kRestAfterMs = 1000;
const $ = (id) => document.getElementById(id);

export class PageSound extends PagePart {
  #audio = null;  // { context, node, peak, dropouts }
  #note = null;
  #sounding = false;  // the speaker, as the program tells
  #resting = false;  // suspended for the silence
  #restTimer = 0;

  init() {
    this.#note = $('sound-note');
    this.on('input', () => this.#start());
    this.on('speaker-sounding', (sounding) => {
      this.#sounding = sounding;
      this.#restSoon();
      if (sounding) this.#wake();
    });
    this.listen(document, 'visibilitychange', () => {
      const context = this.#audio && this.#audio.context;
      if (!context) return;
      if (document.hidden) context.suspend();
      else if (!this.#resting) context.resume();
    });
    this.undoOnDestroy(() => {
      clearTimeout(this.#restTimer);
      if (this.#audio && this.#audio.context) this.#audio.context.close();
    });
    this.handle('sound-state', () => {
      const context = this.#audio && this.#audio.context;
      return { state: context ? context.state : 'none', rate: context ? context.sampleRate : 0,
               peak: context ? this.#audio.peak : 0, dropouts: context ? this.#audio.dropouts : 0,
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
      context.suspend();
    }, kRestAfterMs);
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
    const audio = { context, node: null, peak: 0, dropouts: 0 };
    this.#audio = audio;
    const note = this.#note;
    note.hidden = true;
    this.#restSoon();
    context.audioWorklet.addModule('speaker-worklet.js').then(() => {
      const node = new AudioWorkletNode(context, 'wellenfloh-speaker', { outputChannelCount: [1] });
      node.port.onmessage = (message) => {
        if (message.data === 'dropout') ++audio.dropouts;
        else this.#fill(node, message.data);
      };
      node.connect(context.destination);
      audio.node = node;
      if (document.hidden) context.suspend();
    }).catch(() => this.#tellNoSound(say('FileMissing', { file: 'speaker-worklet.js' })));
    // A browser with no sound device, or one that wants another gesture,
    // keeps the context suspended and says nothing.
    setTimeout(() => {
      if (context.state !== 'running' && !this.#resting && !document.hidden && note.hidden) {
        this.#tellNoSound(say('SoundHeld'));
      }
    }, 2000);
    context.addEventListener('statechange', () => {
      if (context.state === 'running' && note.textContent === say('NoSound', { why: say('SoundHeld') })) note.hidden = true;
    });
  }

  // The audio thread asks for count samples.
  #fill(node, count) {
    const audio = this.#audio;
    const samples = new Float32Array(count);
    const made = this.bus.call('sound-samples', audio.context.sampleRate, count);
    if (made) samples.set(made);
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    audio.peak = Math.max(peak, audio.peak * 0.9);
    node.port.postMessage(samples, [samples.buffer]);
  }
}

function showMuted(muted) {
  $('mute').setAttribute('aria-pressed', String(muted));
}
