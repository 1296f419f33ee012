// Recordings that come to the page from outside, and links that take them
// away. A link is the page's address with the recording in its fragment:
// "#replay=", then the file compressed as raw DEFLATE, in base64url. The
// browser never sends a fragment to the server, so a link plays on any copy
// of the page, from any site or none; wellenfloh-sim --link makes the same
// links. "Teilen" makes the link of the last finished game, and offers the
// file instead where the game is too long for a link (the program says how
// long a link may be). The system's "open with" of the installed page (the
// manifest's file handler) replays the file it hands over.
//
// Of the recordings (recordings.js) it asks on the bus for a replay
// (replay-recording), a note in the bar (recordings-say) and the last
// finished run (last-run); of the program how long a link may be.
import { PagePart } from './page-bus.js';
import { nameTexts, say } from './page-texts.js';

const kFragment = '#replay=';

// ---- The link's text.
// bytes through a CompressionStream or a DecompressionStream; read by hand,
// so that bytes it cannot take fail here and nowhere else.
async function piped(bytes, stream) {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  const reader = stream.readable.getReader();
  const parts = [];
  for (let part = await reader.read(); !part.done; part = await reader.read()) parts.push(part.value);
  const out = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  parts.reduce((at, part) => (out.set(part, at), at + part.length), 0);
  return out;
}
function base64url(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]+$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The page's own address, without what the address asked of this visit.
export const pageAddress = () => location.origin + location.pathname;

export async function linkTo(bytes, base = pageAddress()) {
  return base + kFragment + base64url(await piped(bytes, new CompressionStream('deflate-raw')));
}

// Why a link carries no recording to play, as the page says it.
export class LinkTrouble extends Error {}

// The recording the address's fragment carries, or null if it names none.
// One longer than a link may be is none that the game made: refused unread,
// it cannot unpack to more than a tab holds.
export async function recordingOfLink(fragment, longest) {
  if (!fragment.startsWith(kFragment)) return null;
  if (fragment.length > longest) {
    throw new LinkTrouble(say('LinkTooLong'));
  }
  if (typeof DecompressionStream !== 'function') {
    throw new LinkTrouble(say('LinkUnreadable'));
  }
  const deflated = fromBase64url(fragment.slice(kFragment.length));
  let bytes = null;
  try {
    if (deflated) bytes = await piped(deflated, new DecompressionStream('deflate-raw'));
  } catch {
    bytes = null;
  }
  if (!bytes) {
    throw new LinkTrouble(say('LinkDamaged'));
  }
  if (new TextDecoder().decode(bytes.subarray(0, 8)) !== 'WFLOHREC') {
    throw new LinkTrouble(say('LinkForeign'));
  }
  return bytes;
}

// ---- What the page shows of a link: a panel over the picture, in its
// room, closed by its buttons, Esc, or a touch or click outside it.
let shown = null;  // for the tests: { text, link }
function panel(text, link, actions, closed) {
  const dialog = document.createElement('dialog');
  dialog.id = 'share';
  dialog.setAttribute('aria-label', say('Share'));
  const words = document.createElement('p');
  words.textContent = text;
  dialog.appendChild(words);
  if (link) {
    const field = Object.assign(document.createElement('input'), { readOnly: true, value: link });
    field.addEventListener('focus', () => field.select());
    dialog.appendChild(field);
  }
  const row = document.createElement('div');
  for (const [label, act] of [...actions, [say('Close'), () => true]]) {
    const b = document.createElement('button');
    b.textContent = label;
    b.addEventListener('click', async () => {
      if (await act() !== false) dialog.close();
    });
    row.appendChild(b);
  }
  dialog.appendChild(row);
  // Its keys are the panel's, not the game's.
  dialog.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Escape') dialog.close();
  });
  const outside = (event) => { if (!dialog.contains(event.target)) dialog.close(); };
  window.addEventListener('pointerdown', outside, { capture: true });
  dialog.addEventListener('close', () => {
    window.removeEventListener('pointerdown', outside, { capture: true });
    dialog.remove();
    shown = null;
    closed();
  });
  document.getElementById('room').appendChild(dialog);
  dialog.show();
  shown = { text, link };
}

const kb = (length) => Math.ceil(length / 1024);

// A page not served securely has no clipboard of its own: there the link
// is copied from its field, as the browser's own copying does.
async function copy(link) {
  try {
    await navigator.clipboard.writeText(link);
    return true;
  } catch {
    const field = document.querySelector('dialog input');
    field.focus();
    return document.execCommand('copy');
  }
}

export class PageLinks extends PagePart {
  #ready = null;  // resolves once the program answers

  init() {
    // The program is the last part to start: it answers once it has.
    this.#ready = new Promise((resolve) => this.on('program-started', resolve));
    this.handle('share-recording', (bytes, name) => this.shareRecording(bytes, name));
    this.#playAddress();
    this.listen(window, 'hashchange', () => this.#playAddress());
    // The files the system opens the installed page with, as file handles.
    if ('launchQueue' in window) window.launchQueue.setConsumer((launch) => this.#replayLaunched(launch.files));
    this.#makeButton();
    if (new URLSearchParams(location.search).has('testhook')) {
      window.wellenflohLinks = {
        linkTo: (bytes) => linkTo(new Uint8Array(bytes)),
        decode: async (fragment) => recordingOfLink(fragment, await this.#longest()),
        launched: (files) => this.#replayLaunched(files),
        share: (bytes) => this.shareRecording(new Uint8Array(bytes)),
        shown: () => shown,
      };
    }
  }

  async #longest() {
    await this.#ready;
    return this.bus.call('longest-link');
  }
  #say(text) { this.bus.call('recordings-say', text); }
  #panel(text, link, actions) { panel(text, link, actions, () => this.bus.send('focus-screen')); }

  // ---- A link in the address, at the start or pasted in later.
  async #playAddress() {
    try {
      const bytes = await recordingOfLink(location.hash, await this.#longest());
      if (bytes) this.bus.call('replay-recording', bytes);
    } catch (trouble) {
      if (!(trouble instanceof LinkTrouble)) throw trouble;
      this.#say(trouble.message);
    }
  }
  async #replayLaunched(files) {
    if (files && files.length) {
      this.bus.call('replay-file', await files[0].getFile());
    }
  }

  // ---- "Teilen": the last finished run.
  #makeButton() {
    const button = nameTexts(document.createElement('button'), { text: 'Share', title: 'ShareTitle' });
    button.dataset.ctrlKey = 'KeyK';
    this.listen(button, 'click', async () => {
      const bytes = await this.bus.call('last-run').catch(() => null);
      if (bytes) this.shareRecording(bytes, say('LastRunFile'));
      else this.#say(say('NoFinishedRun'));
    });
    document.getElementById('recordings').appendChild(button);
    this.undoOnDestroy(() => button.remove());
  }

  // Offers bytes, a recording, as a link, or as its file where no link can
  // carry it.
  async shareRecording(bytes, name = say('RunFile')) {
    const download = () => this.bus.call('download', bytes, name);
    if (typeof CompressionStream !== 'function') {
      return this.#panel(say('NoLinks'), null, [[say('SaveFile'), download]]);
    }
    const link = await linkTo(bytes);
    const longest = await this.#longest();
    if (link.length > longest) {
      return this.#panel(say('LinkTooLongToMake', { kb: kb(link.length), longest: kb(longest) }), null,
                         [[say('SaveFile'), download]]);
    }
    const actions = [[say('Copy'), async () => {
      if (!(await copy(link))) return false;  // the link stands selected, to be copied by hand
      this.#say(say('LinkCopied'));
    }]];
    if (navigator.share) {
      actions.unshift([say('ShareBySystem'), () => navigator.share({ title: 'WELLENFLOH', url: link }).catch(() => false)]);
    }
    this.#panel(say('LinkMade', { kb: kb(link.length) }), link, actions);
  }
}
