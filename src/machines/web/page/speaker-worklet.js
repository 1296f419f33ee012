// The speaker on the audio thread. The program's thread tells it the
// speaker's events as the program makes them, and the synthesizer renders
// the samples here, a block at a time as the browser asks: the program's
// own C++, as a WebAssembly module of its own (speaker-synth.wasm), whose
// bytes the page posts first. No second synthesizer is written in
// JavaScript, so the page sounds as the window and the WAV files do.
//
// The synthesizer plays each change a fixed latency after its stamp on the
// page's clock, so it is told for each block where that clock stands: the
// audio's clock plus the lead of the page's clock over it, which each
// message tells with the page's clock at its posting. The lead so told
// varies by a few milliseconds, as the browser renders a few blocks at a
// time and a message may wait for them, and it falls by tens of
// milliseconds when the audio starts, as the browser fills the sound card's
// buffer at once; the synthesizer's link to the clock follows it slowly and
// jumps only when it falls or rises far, which keeps the changes' spacing.
// While the audio stands still its clock says nothing of the page's: the
// page tells this thread to hold before it suspends the audio, and tells
// its clock again once the audio runs; in between no block is rendered, and
// the changes wait.
'use strict';

const kPeakEvery = 4096;  // samples, for the page's test hook

const audioMicros = () => Math.floor(currentFrame * 1e6 / sampleRate);

class WellenflohSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.synth = null;  // the module's exports, once it is instantiated
    this.samples = null;
    this.lead = null;  // microseconds; null while the page's clock is not known
    this.peak = 0;
    this.peakSamples = 0;
    this.told = { peak: 0, late: 0 };
    this.port.onmessage = ({ data }) => this.take(data);
  }

  take(message) {
    if (message.synth) return this.instantiate(message.synth);
    if (message.hold) this.lead = null;
    if (message.now !== undefined) this.lead = message.now - audioMicros();
    if (message.event && this.synth) this.synth.wf_speaker_event(...message.event);
  }

  // Compiled here, as this thread cannot be handed a module compiled on
  // another in every browser; it is small enough not to keep the audio
  // waiting. Its one import is the exit an abort would take.
  instantiate(bytes) {
    try {
      const imports = { wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error(`exit ${code}`); } } };
      const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
      instance.exports._initialize();
      this.synth = instance.exports;
    } catch (error) {
      this.port.postMessage({ failed: String(error) });
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.lead === null || !this.synth) return true;
    const at = this.synth.wf_speaker_fill(audioMicros() + this.lead, out.length);
    if (!at) return true;
    out.set(this.samplesAt(at, out.length));
    this.measure(out);
    return true;
  }

  // The synthesizer's samples, a view kept from block to block: a new one
  // for each would be garbage for this thread to collect.
  samplesAt(at, count) {
    const view = this.samples;
    if (!view || view.byteOffset !== at || view.length !== count || view.buffer !== this.synth.memory.buffer) {
      this.samples = new Float32Array(this.synth.memory.buffer, at, count);
    }
    return this.samples;
  }

  // The loudest sample of the last few thousand, and how many changes came
  // too late to be heard on time, for the page: told when they change.
  measure(out) {
    for (let i = 0; i < out.length; ++i) this.peak = Math.max(this.peak, Math.abs(out[i]));
    this.peakSamples += out.length;
    if (this.peakSamples < kPeakEvery) return;
    const told = { peak: this.peak, late: this.synth.wf_speaker_late() };
    if (told.peak !== this.told.peak || told.late !== this.told.late) this.port.postMessage(told);
    this.told = told;
    this.peak = 0;
    this.peakSamples = 0;
  }
}

registerProcessor('wellenfloh-speaker', WellenflohSpeaker);
