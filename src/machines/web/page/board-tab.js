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
import { language, nameTexts, say } from './page-texts.js';

// The runs a page of the board's list shows, and its columns.
const kPageSize = 10;
const kColumns = ['place', 'name', 'score', 'date', 'time'];
const columns = () => ['BoardPlace', 'BoardName', 'BoardPoints', 'BoardDate', 'BoardGameTime'].map((key) => say(key));

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// Why the board did not answer as asked: its own words where it gave any.
const troubleOf = ({ status, body }) =>
  (body && typeof body.message === 'string' ? body.message : say('BoardAnswered', { status }));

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
      throw new Error(say('BoardNoConnection'));
    }
    const body = await response.json().catch(() => null);
    return { ok: response.ok, status: response.status, body };
  }

  #makeTab() {
    this.#note = element('p', { className: 'note', hidden: true });
    this.#note.setAttribute('role', 'status');
    this.#list = element('table');
    this.#earlier = nameTexts(element('button'), { text: 'BoardEarlier' });
    this.#later = nameTexts(element('button'), { text: 'BoardLater' });
    this.#places = element('span');
    this.listen(this.#earlier, 'click', () => this.#turnTo(this.#offset - kPageSize));
    this.listen(this.#later, 'click', () => this.#turnTo(this.#offset + kPageSize));
    const pager = element('div', { className: 'pager' }, this.#earlier, this.#places, this.#later);
    this.#content = element('section', { id: 'board-tab', tabIndex: -1 }, this.#makeForm(), this.#note,
                            this.#list, pager);
    nameTexts(this.#content, { label: 'BoardLabel' });
    this.#showTab = this.bus.call('best-runs-tab', ['BoardDeviceTab', 'BoardTab'], this.#content,
                                  () => this.#showList());
    this.bus.call('best-runs-action', { text: 'BoardUpload', title: 'BoardUploadTitle', className: 'upload',
                                        act: (run) => this.#offerUpload(run) });
  }

  // ---- The upload: what is sent, the name, the rule, then the answer.
  #makeForm() {
    this.#whatIsSent = element('p');
    this.#nameField = element('input', { type: 'text', autocomplete: 'nickname', spellcheck: false,
                                         enterKeyHint: 'send' });
    this.#send = nameTexts(element('button', { type: 'submit' }), { text: 'BoardSend' });
    const cancel = nameTexts(element('button', { type: 'button' }), { text: 'BoardCancel' });
    this.#form = element('form', { hidden: true }, nameTexts(element('h3'), { text: 'BoardUploadHeading' }),
                         this.#whatIsSent, element('label', {}, say('BoardName'), ' ', this.#nameField),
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
    this.#whatIsSent.textContent = say('BoardWhatIsSent', { kb: Math.ceil(run.bytes.length / 1024), score: run.score,
                                                           time: gameTime(run.gameMs), date: shownDate(run.date) });
    this.#form.hidden = false;
    this.#note.hidden = true;
    this.#showTab();
    this.#nameField.focus();
  }

  async #upload(run, name) {
    this.#send.disabled = true;
    this.#tell(say('BoardSending'));
    try {
      const answer = await this.#ask(`runs?name=${encodeURIComponent(name)}`, {
        method: 'POST', body: run.bytes, headers: { 'Content-Type': 'application/octet-stream' },
      });
      const placed = answer.ok && answer.body && Number.isInteger(answer.body.place) ? answer.body : null;
      if (!placed) return this.#tell(`${say('BoardNotUploaded')} ${troubleOf(answer)}`);
      this.#form.hidden = true;
      this.#marked = placed.id;
      this.#offset = Math.floor((placed.place - 1) / kPageSize) * kPageSize;
      await this.#showList();
      this.#tell(answer.status === 201 ? say('BoardPlaced', { place: placed.place })
                                       : say('BoardKnown', { place: placed.place, name: placed.name }));
      // The focus stays in the panel, on the run.
      (this.#list.querySelector('.marked button') || this.#content).focus();
    } catch (error) {
      this.#tell(`${say('BoardNotUploaded')} ${error.message}`);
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
      return this.#tell(`${say('BoardListFailed')} ${error.message}`);
    }
    if (asked !== this.#asked) return;
    const runs = answer.ok && answer.body && Array.isArray(answer.body.runs) ? answer.body.runs : null;
    if (!runs) return this.#tell(`${say('BoardListFailed')} ${troubleOf(answer)}`);
    this.#list.replaceChildren();
    this.#list.createTHead().insertRow().append(...columns().map((text) => element('th', { textContent: text })));
    const body = this.#list.createTBody();
    if (runs.length === 0) body.insertRow().insertCell().textContent = say('BoardEmpty');
    for (const run of runs.slice(0, kPageSize)) {
      const row = body.insertRow();
      if (run.id === this.#marked) row.className = 'marked';
      const texts = [`${run.place}.`, run.name, run.score, shownDate(Date.parse(run.uploaded)), gameTime(run.game_ms)];
      texts.forEach((text, i) => {
        const cell = row.insertCell();
        cell.textContent = String(text);
        cell.className = kColumns[i];
        // Where the list has no room for its heading, the score says what it is.
        cell.dataset.label = columns()[i];
      });
      const watch = element('button', { textContent: say('Watch'), title: say('BoardWatchTitle') });
      this.listen(watch, 'click', () => this.#watch(run.id));
      row.insertCell().appendChild(watch);
      row.cells[kColumns.length].className = 'watch';
    }
    const shown = Math.min(runs.length, kPageSize);
    this.#places.textContent = shown ? say('BoardPlaces', { first: this.#offset + 1, last: this.#offset + shown }) : '';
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
        return this.#tell(`${say('BoardWatchFailed')} ${troubleOf({ status: response.status, body })}`);
      }
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch {
      return this.#tell(`${say('BoardWatchFailed')} ${say('BoardNoConnection')}`);
    }
    this.bus.call('best-runs-open', false);
    this.bus.call('replay-recording', bytes);
  }
}
