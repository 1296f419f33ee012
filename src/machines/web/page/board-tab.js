// The shared board's tab of the "Bestenliste", where a board serves the
// page (wellenfloh-board names where it answers, in the header
// Wellenfloh-Board, on every answer; a static host names none and offline
// nothing answers: there the page shows no tab and asks nothing more). The
// tab lists the board's runs page by page, each to watch to its last
// picture through the page's replay, and each run of this device's list
// gets "Hochladen": sent only when the player says so, run by run, after
// the page has shown what it sends (the recording, its size, the name
// typed) and the board's rule for names; then the board's answer as the
// board words it, in the page's language. The board proves every upload by
// replaying it. Names are the players' own, always shown as text.
import { PagePart } from './page-bus.js';
import { gameTime, shownDate } from './best-runs.js';

// Every text of the tab, German and English.
const kTexts = {
  deviceTab: { de: 'Dieses Gerät', en: 'This device' },
  boardTab: { de: 'Server', en: 'Server' },
  boardLabel: { de: 'Bestenliste des Servers', en: "The server's best runs" },
  columns: { de: ['Platz', 'Name', 'Punkte', 'Datum', 'Spielzeit'],
             en: ['Place', 'Name', 'Points', 'Date', 'Game time'] },
  watch: { de: 'Ansehen', en: 'Watch' },
  watchTitle: { de: 'Die Partie bis zu ihrem letzten Bild abspielen', en: 'Replay the game to its last picture' },
  upload: { de: 'Hochladen', en: 'Upload' },
  uploadTitle: { de: 'Diese Partie auf die Bestenliste des Servers', en: "This game to the server's best runs" },
  earlier: { de: 'Zurück', en: 'Previous' },
  later: { de: 'Weiter', en: 'Next' },
  places: { de: (first, last) => `Plätze ${first}–${last}`, en: (first, last) => `Places ${first}–${last}` },
  empty: { de: 'Noch keine Partie auf dem Server.', en: 'No game on the server yet.' },
  uploadHeading: { de: 'Auf den Server hochladen', en: 'Upload to the server' },
  whatIsSent: {
    de: (kb, score, time, date) => `Gesendet werden die Aufnahme dieser Partie (${kb} KB; ${score} Punkte, ` +
      `Spielzeit ${time}, gespielt ${date}) und der Name, den Sie hier eingeben. Der Server spielt die ` +
      'Aufnahme selbst ab und listet die Partie mit dem, was er dabei sieht.',
    en: (kb, score, time, date) => `What is sent: the recording of this game (${kb} KB; score ${score}, ` +
      `game time ${time}, played ${date}) and the name you type here. The server replays the recording ` +
      'itself and lists the game with what it sees.',
  },
  name: { de: 'Name', en: 'Name' },
  send: { de: 'Senden', en: 'Send' },
  cancel: { de: 'Abbrechen', en: 'Cancel' },
  sending: { de: 'Die Aufnahme wird gesendet und auf dem Server geprüft …',
             en: 'Sending the recording; the server checks it …' },
  placed: { de: (place) => `Hochgeladen: Platz ${place} auf dem Server.`,
            en: (place) => `Uploaded: place ${place} on the server.` },
  known: { de: (place, name) => `Diese Partie ist schon auf dem Server: Platz ${place}, als „${name}“.`,
           en: (place, name) => `This game is on the server already: place ${place}, as “${name}”.` },
  notUploaded: { de: 'Nicht hochgeladen.', en: 'Not uploaded.' },
  listFailed: { de: 'Die Liste des Servers lädt nicht.', en: "The server's list does not load." },
  watchFailed: { de: 'Die Aufnahme lädt nicht.', en: 'The recording does not load.' },
  noConnection: { de: 'Keine Verbindung zum Server.', en: 'No connection to the server.' },
  answered: { de: (status) => `Der Server antwortet mit Fehler ${status}.`,
              en: (status) => `The server answers with error ${status}.` },
};

// The page's language, of those the texts have.
const language = () => (document.documentElement.lang === 'en' ? 'en' : 'de');
function say(key, ...args) {
  const text = kTexts[key][language()];
  return typeof text === 'function' ? text(...args) : text;
}

// The runs a page of the board's list shows, and its columns.
const kPageSize = 10;
const kColumns = ['place', 'name', 'score', 'date', 'time'];

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// Why the board did not answer as asked: its own words where it gave any.
const troubleOf = ({ status, body }) =>
  (body && typeof body.message === 'string' ? body.message : say('answered', status));

export class BoardTab extends PagePart {
  #api = '';  // where the board answers
  #rule = '';  // what a name may be, in the board's words
  #found = null;  // resolves to whether a board serves the page
  #content = null;
  #showTab = null;
  #note = null;
  #list = null;
  #earlier = null;
  #later = null;
  #places = null;
  #form = null;
  #whatIsSent = null;
  #nameField = null;
  #send = null;
  #offered = null;  // the run the form would send
  #offset = 0;
  #asked = 0;  // the list asked for last, so that an older answer is dropped
  #marked = null;  // the id of the run uploaded last

  init() {
    this.#found = this.#findBoard();
    if (new URLSearchParams(location.search).has('testhook')) {
      window.wellenflohBoard = { found: () => this.#found };
    }
  }

  // Whether a board on the page's own origin serves it: a static host names
  // none, and offline nothing answers.
  async #findBoard() {
    const page = await fetch(location.origin + location.pathname, { method: 'HEAD', cache: 'no-store' })
      .catch(() => null);
    const api = page && page.ok && page.headers.get('Wellenfloh-Board');
    if (!api || new URL(api, location.origin).origin !== location.origin) return false;
    this.#api = new URL(api, location.origin).href;
    const board = await this.#ask('board').catch(() => null);
    if (!board || !board.ok || !board.body || typeof board.body.name_rule !== 'string') return false;
    this.#rule = board.body.name_rule;
    this.#makeTab();
    return true;
  }

  // The board's answer to path: its status and its JSON (null for none).
  async #ask(path, options = {}) {
    let response;
    try {
      response = await fetch(this.#api + path,
                             { ...options, headers: { 'Accept-Language': language(), ...options.headers } });
    } catch {
      throw new Error(say('noConnection'));
    }
    const body = await response.json().catch(() => null);
    return { ok: response.ok, status: response.status, body };
  }

  #makeTab() {
    this.#note = element('p', { className: 'note', hidden: true });
    this.#note.setAttribute('role', 'status');
    this.#list = element('table');
    this.#earlier = element('button', { textContent: say('earlier') });
    this.#later = element('button', { textContent: say('later') });
    this.#places = element('span');
    this.listen(this.#earlier, 'click', () => this.#turnTo(this.#offset - kPageSize));
    this.listen(this.#later, 'click', () => this.#turnTo(this.#offset + kPageSize));
    const pager = element('div', { className: 'pager' }, this.#earlier, this.#places, this.#later);
    this.#content = element('section', { id: 'board-tab', tabIndex: -1 }, this.#makeForm(), this.#note,
                            this.#list, pager);
    this.#content.setAttribute('aria-label', say('boardLabel'));
    this.#showTab = this.bus.call('best-runs-tab', [say('deviceTab'), say('boardTab')], this.#content,
                                  () => this.#showList());
    this.bus.call('best-runs-action', { text: say('upload'), title: say('uploadTitle'), className: 'upload',
                                        act: (run) => this.#offerUpload(run) });
  }

  // ---- The upload: what is sent, the name, the rule, then the answer.
  #makeForm() {
    this.#whatIsSent = element('p');
    this.#nameField = element('input', { type: 'text', autocomplete: 'nickname', spellcheck: false,
                                         enterKeyHint: 'send' });
    this.#send = element('button', { type: 'submit', textContent: say('send') });
    const cancel = element('button', { type: 'button', textContent: say('cancel') });
    this.#form = element('form', { hidden: true }, element('h3', { textContent: say('uploadHeading') }),
                         this.#whatIsSent, element('label', {}, say('name'), ' ', this.#nameField),
                         element('p', { className: 'rule', textContent: this.#rule }),
                         element('div', { className: 'buttons' }, this.#send, cancel));
    this.listen(this.#form, 'submit', (event) => {
      event.preventDefault();
      this.#upload(this.#offered, this.#nameField.value);
    });
    this.listen(cancel, 'click', () => {
      this.#form.hidden = true;
      this.#content.focus();
    });
    return this.#form;
  }

  #offerUpload(run) {
    this.#offered = run;
    this.#whatIsSent.textContent = say('whatIsSent', Math.ceil(run.bytes.length / 1024), run.score,
                                       gameTime(run.gameMs), shownDate(run.date));
    this.#form.hidden = false;
    this.#note.hidden = true;
    this.#showTab();
    this.#nameField.focus();
  }

  async #upload(run, name) {
    this.#send.disabled = true;
    this.#tell(say('sending'));
    try {
      const answer = await this.#ask(`runs?name=${encodeURIComponent(name)}`, {
        method: 'POST', body: run.bytes, headers: { 'Content-Type': 'application/octet-stream' },
      });
      const placed = answer.ok && answer.body && Number.isInteger(answer.body.place) ? answer.body : null;
      if (!placed) return this.#tell(`${say('notUploaded')} ${troubleOf(answer)}`);
      this.#form.hidden = true;
      this.#marked = placed.id;
      this.#offset = Math.floor((placed.place - 1) / kPageSize) * kPageSize;
      await this.#showList();
      this.#tell(answer.status === 201 ? say('placed', placed.place) : say('known', placed.place, placed.name));
      // The focus stays in the panel, on the run.
      (this.#list.querySelector('.marked button') || this.#content).focus();
    } catch (error) {
      this.#tell(`${say('notUploaded')} ${error.message}`);
    } finally {
      this.#send.disabled = false;
    }
  }

  #tell(text) {
    this.#note.textContent = text;
    this.#note.hidden = !text;
  }

  // ---- The board's list, page by page.
  #turnTo(offset) {
    this.#offset = Math.max(0, offset);
    this.#tell('');
    this.#showList();
  }

  async #showList() {
    const asked = ++this.#asked;
    let answer;
    try {
      answer = await this.#ask(`runs?offset=${this.#offset}&limit=${kPageSize + 1}`);
    } catch (error) {
      return this.#tell(`${say('listFailed')} ${error.message}`);
    }
    if (asked !== this.#asked) return;
    const runs = answer.ok && answer.body && Array.isArray(answer.body.runs) ? answer.body.runs : null;
    if (!runs) return this.#tell(`${say('listFailed')} ${troubleOf(answer)}`);
    this.#list.replaceChildren();
    this.#list.createTHead().insertRow().append(...say('columns').map((text) => element('th', { textContent: text })));
    const body = this.#list.createTBody();
    if (runs.length === 0) body.insertRow().insertCell().textContent = say('empty');
    for (const run of runs.slice(0, kPageSize)) {
      const row = body.insertRow();
      if (run.id === this.#marked) row.className = 'marked';
      const texts = [`${run.place}.`, run.name, run.score, shownDate(Date.parse(run.uploaded)), gameTime(run.game_ms)];
      texts.forEach((text, i) => {
        const cell = row.insertCell();
        cell.textContent = String(text);
        cell.className = kColumns[i];
        // Where the list has no room for its heading, the score says what it is.
        cell.dataset.label = say('columns')[i];
      });
      const watch = element('button', { textContent: say('watch'), title: say('watchTitle') });
      this.listen(watch, 'click', () => this.#watch(run.id));
      row.insertCell().appendChild(watch);
      row.cells[kColumns.length].className = 'watch';
    }
    const shown = Math.min(runs.length, kPageSize);
    this.#places.textContent = shown ? say('places', this.#offset + 1, this.#offset + shown) : '';
    this.#earlier.disabled = this.#offset === 0;
    this.#later.disabled = runs.length <= kPageSize;
  }

  // A run of the board replayed as the page replays any recording.
  async #watch(id) {
    let bytes;
    try {
      const response = await fetch(`${this.#api}runs/${encodeURIComponent(id)}.wfr`,
                                   { headers: { 'Accept-Language': language() } });
      if (!response.ok) {
        const body = await response.json().catch(() => null);
        return this.#tell(`${say('watchFailed')} ${troubleOf({ status: response.status, body })}`);
      }
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch {
      return this.#tell(`${say('watchFailed')} ${say('noConnection')}`);
    }
    this.bus.call('best-runs-open', false);
    this.bus.call('replay-recording', bytes);
  }
}
