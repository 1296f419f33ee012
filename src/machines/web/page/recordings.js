// The page's recordings. The machine records every run in memory; the page
// keeps the current run and the last finished one in its storage, so that a
// reload or a closed tab loses neither, offers them as downloads (the
// machine's key or the button saves the current run as far as it went), and
// has a recording replayed: a file picked or dropped on the page, or one of
// this site named in the address (?replay=). A file is checked before the
// game going on is left for it.
import { PagePart } from './page-bus.js';
import { nameTexts, say } from './page-texts.js';

const $ = (id) => document.getElementById(id);

// ---- The storage: one IndexedDB store, the runs "current" and "last".
// Each request gives its result, or fails with the browser's reason.
class RunStore {
  #db;

  constructor() {
    this.#db = new Promise((resolve, reject) => {
      if (!window.indexedDB) return reject(new PageTrouble(say('NoPageStorage'), 'no IndexedDB'));
      const request = indexedDB.open('wellenfloh', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('runs');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    this.#db.catch(() => {});  // told where a run is kept or read
  }

  #request(mode, work) {
    return this.#db.then((db) => new Promise((resolve, reject) => {
      const request = work(db.transaction('runs', mode).objectStore('runs'));
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }));
  }
  get(name) { return this.#request('readonly', (runs) => runs.get(name)); }
  put(name, bytes) { return this.#request('readwrite', (runs) => runs.put(bytes, name)); }
  remove(name) { return this.#request('readwrite', (runs) => runs.delete(name)); }
}

// Trouble with the page's storage, in the page's words and the browser's.
class PageTrouble extends Error {
  constructor(words, detail) {
    super(words);
    this.detail = detail;
  }
}
// The page's words for what the browser said (its words are English), and
// the browser's, for the note's title.
function reason(error) {
  if (error instanceof PageTrouble) return error.message;
  return say(error && error.name === 'QuotaExceededError' ? 'StorageFull' : 'StorageRefused');
}
const detailOf = (error) => (error instanceof PageTrouble ? error.detail : (error && error.message) || String(error));

export class Recordings extends PagePart {
  #store = null;
  #settled = null;
  #keptSize = 0;
  #keeping = Promise.resolve();
  #keptAt = 0;
  #wasReplaying = false;
  #replayAsked = false;  // until the program plays it
  #reported = '';
  #lastDownload = null;
  #note = null;
  #playing = [];
  #replaying = [];
  #picker = null;

  init() {
    const testing = new URLSearchParams(location.search).has('testhook');
    this.#store = new RunStore();
    this.#note = $('recordings-note');
    // A run of an earlier visit that never finished here is the last one now.
    this.#settled = this.#store.get('current').then(async (left) => {
      if (left) {
        await this.#store.put('last', left);
        await this.#store.remove('current');
      }
    }).catch(() => {});

    // A note speaks of the run it came in: it goes when a new game starts
    // after the end screen, or a replay (which says its own).
    this.on('program-running', (now) => {
      if (!now) this.#keep();
      else if (!this.#replayAsked) this.bus.send('run-starts');
    });
    this.on('run-starts', () => this.#say(''));
    this.handle('download', (bytes, name) => this.#download(bytes, name, testing));
    // For the links (page-links.js): a recording to replay, a note for the
    // bar, and the last finished run's bytes (null for none).
    this.handle('replay-recording', (bytes) => this.#replay(bytes));
    this.handle('replay-file', (file) => this.#replayFile(file));
    this.handle('recordings-say', (text) => this.#say(text));
    this.handle('last-run', () => this.#keep().then(() => this.#store.get('last')));
    // The run is written whole each time, so a long one is written less
    // often: the storage takes about 16 KB a second however long the run
    // goes on (an hour's, 650 KB, every 40 s). A run's end, a hidden tab
    // and a closed one are kept at once.
    this.every(2000, () => {
      const run = this.bus.call('recording');
      if (!run) return;
      const due = Math.max(2000, run.bytes.length / 16);
      if (!run.ended && Date.now() - this.#keptAt < due) return;
      this.#keptAt = Date.now();
      this.#keep();
    });
    this.listen(document, 'visibilitychange', () => { if (document.hidden) this.#keep(); });
    this.listen(window, 'pagehide', () => this.#keep());
    this.#makeButtons();
    this.every(250, () => this.#showReplay());
    // A touch on the picture ends a replay, as any key does.
    this.listen($('screen'), 'pointerdown', () => { if (this.#wasReplaying) this.bus.send('type-key', 'Escape', ''); });
    this.#takeFiles();
    if (testing) {
      window.wellenflohRecordings = {
        lastDownload: () => this.#lastDownload,
        stored: (name) => this.#keep().then(() => this.#store.get(name)).then((bytes) => (bytes ? Array.from(bytes) : null)),
        replay: (bytes) => this.#replay(new Uint8Array(bytes)),
        note: () => this.#note.textContent,
        state: () => this.bus.call('replay-state'),
      };
    }
  }

  // The machine's recording kept as it stands: the run going on as
  // "current", a finished one as "last".
  #keep() {
    const run = this.bus.call('recording');
    if (!run || run.bytes.length === this.#keptSize) return this.#keeping;
    this.#keptSize = run.bytes.length;
    const store = this.#store;
    this.#keeping = this.#keeping.then(() => this.#settled)
      .then(() => (run.ended ? store.put('last', run.bytes).then(() => store.remove('current'))
                             : store.put('current', run.bytes)))
      .catch((error) => this.#sayTrouble(say('NotKept', { why: reason(error) }), error));
    return this.#keeping;
  }

  // ---- Downloads.
  #download(bytes, name, testing) {
    if (testing) this.#lastDownload = { name, bytes: Array.from(bytes) };
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  #saveLast() {
    this.#keep().then(() => this.#store.get('last')).then((bytes) => {
      if (bytes) this.bus.call('download', bytes, say('LastRunFile'));
      else this.#say(say('NoFinishedRun'));
    }, (error) => this.#sayTrouble(say('NotRead', { why: reason(error) }), error));
  }

  // ---- The bar: the buttons (in the panel "Mehr" opens), and what the
  // page has to say of a replay (among the bar's notes).
  // text, short enough for the bar, with the whole of it as its title.
  // What a screen reader says of the note (page-bar.js) may leave out what
  // changes too often to be heard.
  #say(text, title = text, spoken = text) {
    this.#note.textContent = text;
    this.#note.title = title;
    this.#note.dataset.spoken = spoken;
    this.#note.hidden = !text;
  }
  // Storage trouble, with the browser's own words in the title.
  #sayTrouble(text, error) { this.#say(text, `${text} (${detailOf(error)})`); }
  #makeButtons() {
    const bar = $('recordings');
    const button = (text, title, click, ctrlKey = '') => {
      const b = nameTexts(document.createElement('button'), { text, title });
      if (ctrlKey) b.dataset.ctrlKey = ctrlKey;
      this.listen(b, 'click', () => { click(); this.bus.send('focus-screen'); });
      bar.appendChild(b);
      this.undoOnDestroy(() => b.remove());
      return b;
    };
    const machineKey = (name) => () => this.bus.send('machine-key', this.bus.call('machine-key-named', name));
    const typeKey = (code, text) => () => this.bus.send('type-key', code, text);
    this.#playing = [
      button('SaveRecording', 'SaveRecordingTitle', machineKey('save-recording')),
      button('LastRun', 'LastRunTitle', () => this.#saveLast(), 'KeyE'),
      button('PlayFile', 'PlayFileTitle', () => this.#picker.click(), 'KeyO'),
    ];
    this.#replaying = [
      button('Pause', 'ReplayPauseTitle', machineKey('pause')),
      button('Slower', 'SlowerTitle', typeKey('NumpadSubtract', '-')),
      button('Faster', 'FasterTitle', typeKey('NumpadAdd', '+')),
      button('Stop', 'StopTitle', typeKey('Escape', '')),
    ];
    for (const b of this.#replaying) b.hidden = true;
    this.#picker = document.createElement('input');
    Object.assign(this.#picker, { type: 'file', accept: '.wfr', hidden: true });
    bar.appendChild(this.#picker);
    this.undoOnDestroy(() => this.#picker.remove());
  }

  #showReplay() {
    const state = this.bus.call('replay-state');
    if (!state) return;
    if (state.replaying) this.#replayAsked = false;
    for (const b of this.#playing) b.hidden = state.replaying;
    for (const b of this.#replaying) b.hidden = !state.replaying;
    if (state.replaying) {
      // Short enough for the bar beside the buttons; its title says the rest.
      const shown = { speed: state.speed, frame: state.frames };
      this.#say(say('Replaying', shown), say('ReplayingTitle', shown), say('ReplayingSpoken', shown));
    } else if (this.#wasReplaying || state.report !== this.#reported) {
      // Said once: a later note (a storage error) is not covered by it.
      this.#say(state.report);
    }
    this.#reported = state.report;
    this.#wasReplaying = state.replaying;
  }

  // ---- Replays: a file the program takes ends the run going on.
  #replay(bytes) {
    if (!this.bus.call('program-ready')) return setTimeout(() => this.#replay(bytes), 100);
    if (this.#tooLarge(bytes.length)) return;
    const refusal = this.bus.call('replay-refusal', bytes);
    if (refusal) return this.#say(refusal);
    this.#keep();
    this.bus.call('replay', bytes, 1);
    this.#wasReplaying = true;
    this.#replayAsked = true;
    this.bus.send('run-starts');
    this.#say(say('ReplayStarting'));
    this.bus.send('restart');
  }
  // A file larger than any recording is refused unread.
  #replayFile(file) {
    if (file && !this.#tooLarge(file.size)) file.arrayBuffer().then((buffer) => this.#replay(new Uint8Array(buffer)));
  }
  #tooLarge(size) {
    const largest = this.bus.call('program-ready') ? this.bus.call('largest-recording') : Infinity;
    if (size <= largest) return false;
    this.#say(say('FileTooLarge', { mib: largest >> 20 }));
    return true;
  }
  #takeFiles() {
    this.listen(this.#picker, 'change', () => { this.#replayFile(this.#picker.files[0]); this.#picker.value = ''; });
    this.listen(document, 'dragover', (event) => event.preventDefault());
    this.listen(document, 'drop', (event) => {
      event.preventDefault();
      this.#replayFile(event.dataTransfer.files[0]);
    });
    const named = new URLSearchParams(location.search).get('replay');
    if (!named) return;
    const url = new URL(named, location.href);
    const elsewhere = say('OnlyThisSite');
    if (url.origin !== location.origin) return this.#say(elsewhere);
    // Never on to where the site sends it: a redirect could name any host.
    fetch(url, { redirect: 'manual' }).then((response) => {
      if (response.type === 'opaqueredirect') throw new Error(elsewhere);
      if (!response.ok) throw new Error(say('SiteAnswers', { status: response.status }));
      return response.arrayBuffer();
    }, () => { throw new Error(say('NoConnection')); })
      .then((buffer) => this.#replay(new Uint8Array(buffer)),
            (error) => this.#say(error.message === elsewhere ? elsewhere
                                                           : say('RecordingNotLoading', { why: error.message })));
  }
}
