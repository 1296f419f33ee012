// The speaker's worklet outside a browser: speaker-worklet.js on a stand-in
// for the audio thread, with the build's speaker-synth.wasm, told the
// speaker's events as the page tells them, against wellenfloh-sim's WAV of
// the same run, rendered by the native synthesizer.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';
import { gameDir, root, simPath, webDir } from './harness.mjs';

const kRate = 48000;
const kQuantum = 128;  // samples a block, as every browser asks
const kLatency = 20000;
// The speaker's events (speaker_event.h).
const kStart = 0, kChange = 1, kLevel = 2;

// The worklet on a stand-in for its thread: step() renders the next block,
// tell(message) posts to it as the page does, told holds what it posts.
function worklet() {
  const told = [];
  const context = vm.createContext({
    currentFrame: 0, sampleRate: kRate, WebAssembly, Math, Float32Array, Infinity, Error, String,
    AudioWorkletProcessor: class { port = { postMessage: (message) => told.push(message) }; },
    registerProcessor: (name, Processor) => { context.processor = new Processor(); },
  });
  vm.runInContext(readFileSync(join(root, 'src/machines/web/page/speaker-worklet.js'), 'utf8'), context);
  const processor = context.processor;
  const tell = (message) => processor.port.onmessage({ data: message });
  const synth = readFileSync(join(webDir, 'speaker-synth.wasm'));
  tell({ synth: synth.buffer.slice(synth.byteOffset, synth.byteOffset + synth.length) });
  return {
    told,
    tell,
    get frame() { return context.currentFrame; },
    micros: () => Math.floor(context.currentFrame * 1e6 / kRate),
    step() {
      const out = new Float32Array(kQuantum);
      processor.process([], [[out]]);
      context.currentFrame += kQuantum;
      return out;
    },
  };
}

// The samples of a 16-bit WAV of the sim's.
function wavSamples(path) {
  const bytes = readFileSync(path);
  const data = bytes.indexOf('data', 12, 'latin1');
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + data + 8, bytes.byteOffset + bytes.length));
}
// A sample as the WAV has it: full scale 32767, halves away from zero.
function wavSample(v) {
  const scaled = Math.fround(Math.min(1, Math.max(-1, v)) * 32767);
  return Math.trunc(scaled + (scaled < 0 ? -0.5 : 0.5));
}

test('the worklet plays the title\'s tune sample for sample as the native synthesizer', () => {
  const folder = mkdtempSync(join(tmpdir(), 'wellenfloh-worklet-'));
  try {
    const kMs = 12000;
    execFileSync(simPath, ['--until', String(kMs), '--sound-log', join(folder, 'log'), '--wav', join(folder, 'wav')],
                 { cwd: gameDir, stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 124) throw error;  // the end --until sets
  }
  const changes = readFileSync(join(folder, 'log'), 'utf8').trim().split('\n').map((line) => {
    const [ms, hz] = line.split(' ');
    return { micros: Math.round(Number(ms) * 1000), hz: Number(hz) };
  });
  const expected = wavSamples(join(folder, 'wav'));
  rmSync(folder, { recursive: true });
  assert.ok(changes.length > 50, `${changes.length} changes`);

  // The page's clock leads the audio's by the latency: the speaker's time
  // line is then the sim's. Each change is posted as soon as a block has
  // ended after its stamp, with the page's clock then.
  const w = worklet();
  const pageMicros = () => w.micros() + kLatency;
  w.tell({ now: pageMicros(), event: [kStart, kRate, kLatency] });
  w.tell({ now: pageMicros(), event: [kLevel, 0.25, 0] });
  const heard = new Int16Array(expected.length);
  let next = 0;
  for (let at = 0; at < expected.length; at += kQuantum) {
    for (; next < changes.length && changes[next].micros <= pageMicros(); ++next) {
      w.tell({ now: pageMicros(), event: [kChange, changes[next].micros, changes[next].hz] });
    }
    const block = w.step();
    for (let i = 0; i < kQuantum && at + i < heard.length; ++i) heard[at + i] = wavSample(block[i]);
  }
  let sounding = 0, differing = 0;
  for (let i = 0; i < expected.length; ++i) {
    if (expected[i] !== 0) ++sounding;
    if (heard[i] !== expected[i]) ++differing;
  }
  assert.ok(sounding > kRate, `${sounding} samples sound`);
  assert.equal(differing, 0);
  assert.equal(w.told.at(-1).late, 0);
});

// The audio stands still from a hold to the next clock: a tone set in
// between is heard the latency after its stamp, or, if the audio came back
// later than that, at once and counted late.
test('a tone set while the audio stood still is heard on time after it', () => {
  for (const { backAfter, heardAfter, late } of [
    { backAfter: 3000, heardAfter: kLatency - 3000, late: 0 },
    { backAfter: kLatency + 20000, heardAfter: 0, late: 1 },
  ]) {
    const w = worklet();
    let page = 1_000_000;
    w.tell({ now: page, event: [kStart, kRate, kLatency] });
    for (let i = 0; i < 40; ++i) w.step();
    w.tell({ hold: true });
    page += 5_000_000;  // the page's clock runs on; the audio's stands
    w.tell({ event: [kChange, page, 440] });
    assert.ok(w.step().every((s) => s === 0), 'silent while it holds');
    page += backAfter;
    w.tell({ now: page });
    const back = w.frame;
    let first = null;
    for (let i = 0; i < 40 && first === null; ++i) {
      const at = w.step().findIndex((s) => s !== 0);
      if (at >= 0) first = w.frame - kQuantum + at - back;
    }
    assert.ok(Math.abs(first - heardAfter * kRate / 1e6) <= 1, `heard ${first} samples after, backAfter ${backAfter}`);
    for (let i = 0; i < 40; ++i) w.step();
    assert.equal(w.told.at(-1).late, late);
  }
});
