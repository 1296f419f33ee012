// The sound: Web Audio after the first key or touch, as browsers allow it,
// fed by the program through the speaker's worklet; the bar says so when
// sound cannot start, and why where the browser tells. The loudness the
// player sets is kept in the browser for the next visit.

const note = document.getElementById('sound-note');
let audio = null;  // { context, node, peak, dropouts }
let program = null;  // the program's module, once it runs

function tellNoSound(why) {
  note.textContent = 'Kein Ton: ' + why;
  note.title = note.textContent;
  note.hidden = false;
}

export function startSound() {
  if (audio) return;
  if (!window.AudioContext || !window.AudioWorkletNode) {
    audio = { context: null };
    return tellNoSound('Dieser Browser kann keinen Ton im Hintergrund erzeugen (AudioWorklet).');
  }
  let context;
  try {
    context = new AudioContext();
  } catch (error) {
    audio = { context: null };
    return tellNoSound('Der Browser gibt keinen Tonausgang frei (' + error.message + ').');
  }
  audio = { context, node: null, peak: 0, dropouts: 0 };
  note.hidden = true;
  context.audioWorklet.addModule('speaker-worklet.js').then(() => {
    const node = new AudioWorkletNode(context, 'wellenfloh-speaker', { outputChannelCount: [1] });
    node.port.onmessage = (message) => {
      if (message.data === 'dropout') ++audio.dropouts;
      else fillSound(node, message.data);
    };
    node.connect(context.destination);
    audio.node = node;
    if (document.hidden) context.suspend();
  }).catch(() => tellNoSound('Die Datei speaker-worklet.js fehlt oder lädt nicht.'));
  // A browser with no sound device, or one that wants another gesture,
  // keeps the context suspended and says nothing.
  setTimeout(() => {
    if (context.state !== 'running' && !document.hidden && note.hidden) {
      tellNoSound('Der Browser hält die Wiedergabe an (kein Tonausgang gefunden?).');
    }
  }, 2000);
  context.addEventListener('statechange', () => {
    if (context.state === 'running' && note.textContent.startsWith('Kein Ton: Der Browser hält')) note.hidden = true;
  });
}

// The audio thread asks for count samples.
function fillSound(node, count) {
  const at = program ? program._wf_fill_sound(audio.context.sampleRate, count) : 0;
  const samples = new Float32Array(count);
  if (at) samples.set(program.HEAPF32.subarray(at >> 2, (at >> 2) + count));
  let peak = 0;
  for (const s of samples) peak = Math.max(peak, Math.abs(s));
  audio.peak = Math.max(peak, audio.peak * 0.9);
  node.port.postMessage(samples, [samples.buffer]);
}

document.addEventListener('visibilitychange', () => {
  if (!audio || !audio.context) return;
  if (document.hidden) audio.context.suspend();
  else audio.context.resume();
});

export function programStarted(module) {
  program = module;
}

export function soundState() {
  const context = audio && audio.context;
  return { state: context ? context.state : 'none', rate: context ? context.sampleRate : 0,
           peak: context ? audio.peak : 0, dropouts: context ? audio.dropouts : 0 };
}

// ---- The loudness, from visit to visit: percent and mute, which the bar's
// button shows.
const kLoudnessKey = 'wellenfloh.loudness';
function showMuted(muted) {
  document.getElementById('mute').setAttribute('aria-pressed', String(muted));
}
export function savedLoudness() {
  try {
    const saved = JSON.parse(localStorage.getItem(kLoudnessKey));
    if (saved && Number.isInteger(saved.percent)) {
      showMuted(!!saved.muted);
      return saved;
    }
  } catch { /* none kept, or storage refused */ }
  return null;
}
export function keepLoudness(percent, muted) {
  showMuted(muted);
  try {
    localStorage.setItem(kLoudnessKey, JSON.stringify({ percent, muted }));
  } catch { /* storage refused: the loudness lasts this visit */ }
}
