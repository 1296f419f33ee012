// The best games played on this page: the ten best, each kept with its
// recording in the browser's IndexedDB, listed in the "Bestenliste" panel.
// The score is never the page's word: the program replays every finished
// game's own recording headless, between runs, and the page keeps what
// that replay proved, together with the recording's SHA-256, which is
// checked again whenever the list is read; an entry that fails it is
// skipped with one line on the console. The order: score, then the shorter
// game, then the earlier one. Another part may add a tab to the panel and a
// button to each run (the board's, board-tab.js).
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

// A game's time and a run's date as the lists show them.
export const gameTime = (ms) => `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}`;
export const shownDate = (ms) => new Date(ms).toLocaleString(say('DateLocale'), { dateStyle: 'short', timeStyle: 'short' });

export class BestRuns extends PagePart {
  #runs = [];
  #marked = '';
  #panel = null;
  #rows = null;
  #selectTab = null;
  #actions = [];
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
    this.handle('best-runs-open', (open) => this.#open(open));
    this.handle('best-runs-tab', (labels, content, shown) => this.#addTab(labels, content, shown));
    // A button for every run, { text, title, className, act } (text and
    // title by their keys in the texts): act(run)
    // gets its score, gameMs, date, checksum and bytes.
    this.handle('best-runs-action', (action) => {
      this.#actions.push(action);
      this.#show();
    });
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
    // Opened by the keyboard, the panel takes the focus to its buttons.
    this.listen(button, 'click', (event) => this.#open(this.#panel.hidden, event.detail === 0));
    document.getElementById('recordings').appendChild(button);
    this.undoOnDestroy(() => button.remove());
    this.#panel = document.createElement('section');
    this.#panel.id = 'best-runs';
    this.#panel.hidden = true;
    nameTexts(this.#panel, { label: 'BestRuns' });
    // A panel of its own: the bar leaves it the focus it took.
    this.#panel.setAttribute('role', 'dialog');
    const heading = nameTexts(document.createElement('h2'), { text: 'BestRuns' });
    const close = nameTexts(document.createElement('button'), { text: 'Close' });
    this.listen(close, 'click', () => this.#open(false));
    this.#rows = document.createElement('table');
    this.#panel.append(close, heading, this.#rows);
    // Its keys are the panel's, not the game's: Tab, Enter and Space the
    // browser's, Esc goes back to the picture.
    this.listen(this.#panel, 'keydown', (event) => {
      event.stopPropagation();
      if (event.code === 'Escape') this.#open(false);
    });
    // Over the picture, in its room: never over the bar or the controls.
    document.getElementById('room').appendChild(this.#panel);
    this.undoOnDestroy(() => this.#panel.remove());
    this.listen(window, 'pointerdown', (event) => {
      if (!this.#panel.hidden && !this.#panel.contains(event.target)) this.#open(false);
    }, { capture: true });
  }

  #open(open, byKeyboard = false) {
    this.#panel.hidden = !open;
    if (!open) return this.bus.send('focus-screen');
    if (this.#selectTab) this.#selectTab();
    if (byKeyboard) this.#panel.querySelector('button').focus();
  }

  // A tab beside this device's list: labels names both, content is the new
  // one's, shown() is called whenever it is shown; returns what shows it.
  #addTab([own, added], content, shown) {
    const pages = [this.#rows, content];
    let selected = 0;
    const tabs = [own, added].map((label, i) => {
      const tab = document.createElement('button');
      nameTexts(tab, { text: label });
      tab.setAttribute('role', 'tab');
      this.listen(tab, 'click', () => select(i));
      return tab;
    });
    const select = (chosen = selected) => {
      selected = chosen;
      tabs.forEach((tab, i) => {
        tab.setAttribute('aria-selected', String(i === chosen));
        pages[i].hidden = i !== chosen;
      });
      if (chosen === 1) shown();
    };
    const tabList = document.createElement('div');
    tabList.className = 'tabs';
    tabList.setAttribute('role', 'tablist');
    tabList.append(...tabs);
    this.#rows.before(tabList);
    this.#rows.after(content);
    this.#selectTab = select;
    select();
    this.undoOnDestroy(() => { tabList.remove(); content.remove(); });
    return () => select(1);
  }

  #show() {
    this.#rows.replaceChildren();
    if (this.#runs.length === 0) {
      this.#rows.insertRow().insertCell().textContent = say('NoBestRun');
      return;
    }
    this.#runs.forEach((run, i) => {
      const row = this.#rows.insertRow();
      const date = shownDate(run.date);
      const first = i === 0 && run.checksum === this.#marked;
      for (const text of [`${i + 1}.`, String(run.score), date, gameTime(run.gameMs)]) {
        const cell = row.insertCell();
        cell.textContent = text;
      }
      const name = say('BestRunFile', { place: i + 1 });
      const actions = row.insertCell();
      for (const [text, act, title, className] of [
        [say('Watch'), () => { this.#open(false); this.bus.call('replay-recording', run.bytes); }],
        [say('Save'), () => this.bus.call('download', run.bytes, name)],
        [say('Share'), () => this.bus.call('share-recording', run.bytes, name)],
        ...this.#actions.map(({ text, title, className, act }) => [say(text), () => act(run), title && say(title), className]),
      ]) {
        const b = document.createElement('button');
        b.textContent = text;
        if (title) b.title = title;
        if (className) b.className = className;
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
