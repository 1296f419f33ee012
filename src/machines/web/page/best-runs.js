// The best games played on this page: the ten best, each kept with its
// recording in the browser's IndexedDB, listed in the "Bestenliste" panel.
// The score is never the page's word: the program replays every finished
// game's own recording headless, between runs, and the page keeps what
// that replay proved, together with the recording's SHA-256, which is
// checked again whenever the list is read; an entry that fails it is
// skipped with one line on the console. The order: score, then the shorter
// game, then the earlier one.
import { PagePart } from './page-bus.js';
import { nameTexts, say } from './page-texts.js';

const kKept = 10;
const kDatabase = 'wellenfloh-bestenliste';
const kStore = 'runs';

const ranksBefore = (a, b) => b.score - a.score || a.gameMs - b.gameMs || a.date - b.date;

async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

function finished(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function openDatabase() {
  const request = indexedDB.open(kDatabase, 1);
  request.onupgradeneeded = () => request.result.createObjectStore(kStore, { keyPath: 'checksum' });
  return finished(request);
}

const gameTime = (ms) => `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}`;

export class BestRuns extends PagePart {
  #runs = [];
  #marked = '';
  #panel = null;
  #rows = null;
  #keeping = Promise.resolve();

  init() {
    this.#makePanel();
    this.on('program-running', (now) => {
      if (!now) this.#keeping = this.#keeping.then(() => this.#keepLastGame()).catch((error) => {
        console.warn('WELLENFLOH: the game is not kept among the best:', error);
      });
    });
    this.#keeping = this.#load().then(() => this.#show());
    this.on('language', () => this.#show());
    if (new URLSearchParams(location.search).has('testhook')) {
      window.wellenflohBest = {
        settled: () => this.#keeping.then(() => this.#runs.map(({ score, gameMs, checksum }) => ({ score, gameMs, checksum }))),
        open: () => this.#open(true),
      };
    }
  }

  async #load() {
    const db = await openDatabase();
    const entries = await finished(db.transaction(kStore).objectStore(kStore).getAll());
    db.close();
    const runs = [];
    for (const entry of entries) {
      const whole = entry && entry.bytes instanceof Uint8Array && Number.isInteger(entry.score) &&
                    Number.isInteger(entry.gameMs) && Number.isFinite(entry.date) &&
                    (await sha256Hex(entry.bytes)) === entry.checksum;
      if (whole) runs.push(entry);
      else console.warn('WELLENFLOH: a damaged entry of the Bestenliste is skipped');
    }
    this.#runs = runs.sort(ranksBefore).slice(0, kKept);
  }

  // The game that ended last, if its replay proved that it reached a level
  // and it ranks among the best: kept in one transaction with the rest.
  async #keepLastGame() {
    const proof = this.bus.call('last-proof');
    if (!proof || proof.level < 1 || proof.ended === 'departed' || proof.ended === 'cut_short') return;
    if (this.#runs.some((run) => run.checksum === proof.checksum)) return;
    const recording = this.bus.call('recording');
    if (!recording || (await sha256Hex(recording.bytes)) !== proof.checksum) return;
    const run = { checksum: proof.checksum, score: proof.score, gameMs: proof.game_ms, date: Date.now(),
                  bytes: recording.bytes };
    const runs = [...this.#runs, run].sort(ranksBefore);
    if (runs.indexOf(run) >= kKept) return;
    const db = await openDatabase();
    const transaction = db.transaction(kStore, 'readwrite');
    transaction.objectStore(kStore).put(run);
    for (const dropped of runs.slice(kKept)) transaction.objectStore(kStore).delete(dropped.checksum);
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    db.close();
    this.#runs = runs.slice(0, kKept);
    this.#marked = run.checksum;
    this.#show();
  }

  #makePanel() {
    const button = nameTexts(document.createElement('button'), { text: 'BestRuns', title: 'BestRunsTitle' });
    this.listen(button, 'click', () => this.#open(this.#panel.hidden));
    document.getElementById('recordings').appendChild(button);
    this.undoOnDestroy(() => button.remove());
    this.#panel = document.createElement('section');
    this.#panel.id = 'best-runs';
    this.#panel.hidden = true;
    nameTexts(this.#panel, { label: 'BestRuns' });
    const heading = nameTexts(document.createElement('h2'), { text: 'BestRuns' });
    const close = nameTexts(document.createElement('button'), { text: 'Close' });
    this.listen(close, 'click', () => this.#open(false));
    this.#rows = document.createElement('table');
    this.#panel.append(close, heading, this.#rows);
    // Over the picture, in its room: never over the bar or the controls.
    document.getElementById('room').appendChild(this.#panel);
    this.undoOnDestroy(() => this.#panel.remove());
    this.listen(window, 'pointerdown', (event) => {
      if (!this.#panel.hidden && !this.#panel.contains(event.target)) this.#open(false);
    }, { capture: true });
  }

  #open(open) {
    this.#panel.hidden = !open;
    if (!open) this.bus.send('focus-screen');
  }

  #show() {
    this.#rows.replaceChildren();
    if (this.#runs.length === 0) {
      this.#rows.insertRow().insertCell().textContent = say('NoBestRun');
      return;
    }
    this.#runs.forEach((run, i) => {
      const row = this.#rows.insertRow();
      const date = new Date(run.date).toLocaleString(say('DateLocale'), { dateStyle: 'short', timeStyle: 'short' });
      const first = i === 0 && run.checksum === this.#marked;
      for (const text of [`${i + 1}.`, String(run.score), date, gameTime(run.gameMs)]) {
        const cell = row.insertCell();
        cell.textContent = text;
      }
      const name = say('BestRunFile', { place: i + 1 });
      const actions = row.insertCell();
      for (const [text, act] of [
        [say('Watch'), () => { this.#open(false); this.bus.call('replay-recording', run.bytes); }],
        [say('Save'), () => this.bus.call('download', run.bytes, name)],
        [say('Share'), () => this.bus.call('share-recording', run.bytes, name)],
      ]) {
        const b = document.createElement('button');
        b.textContent = text;
        this.listen(b, 'click', act);
        actions.appendChild(b);
      }
      if (run.checksum === this.#marked) {
        row.className = 'marked';
        row.insertCell().textContent = first ? say('NewRecord') : '◀';
      }
    });
  }
}
