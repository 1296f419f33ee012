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
// Of the recordings machinery (recordings.js) it takes replay(bytes),
// download(bytes, name), say(text) and last() (the last finished game's
// bytes, or null).

const kFragment = '#replay=';
const program = () => (window.Module && window.Module.calledRun ? window.Module : null);
const started = () => new Promise((resolve) => {
  const look = () => (program() ? resolve(program()) : setTimeout(look, 100));
  look();
});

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
    throw new LinkTrouble('Der Link ist länger als jeder, den WELLENFLOH macht: er trägt keine Aufnahme.');
  }
  if (typeof DecompressionStream !== 'function') {
    throw new LinkTrouble('Dieser Browser kann Links mit Aufnahmen nicht öffnen: ' +
                          'bitte den Link in einem aktuellen Browser öffnen.');
  }
  const deflated = fromBase64url(fragment.slice(kFragment.length));
  let bytes = null;
  try {
    if (deflated) bytes = await piped(deflated, new DecompressionStream('deflate-raw'));
  } catch {
    bytes = null;
  }
  if (!bytes) {
    throw new LinkTrouble('Der Link ist beschädigt oder unvollständig: seine Aufnahme ist nicht lesbar.');
  }
  if (new TextDecoder().decode(bytes.subarray(0, 8)) !== 'WFLOHREC') {
    throw new LinkTrouble('Der Link trägt keine Aufnahme von WELLENFLOH.');
  }
  return bytes;
}

// ---- What the page shows of a link: a panel over the picture.
let shown = null;  // for the tests: { text, link }
function panel(text, link, actions) {
  const dialog = document.createElement('dialog');
  dialog.setAttribute('aria-label', 'Teilen');
  Object.assign(dialog.style, { background: '#111', color: '#ddd', border: '1px solid #888',
                                borderRadius: '4px', maxWidth: 'min(36em, 90vw)', padding: '16px' });
  const words = document.createElement('p');
  words.textContent = text;
  words.style.margin = '0 0 12px';
  dialog.appendChild(words);
  if (link) {
    const field = Object.assign(document.createElement('input'), { readOnly: true, value: link });
    Object.assign(field.style, { width: '100%', boxSizing: 'border-box', marginBottom: '12px',
                                 background: '#000', color: '#5ff', border: '1px solid #444',
                                 font: '12px monospace', userSelect: 'text' });
    field.addEventListener('focus', () => field.select());
    dialog.appendChild(field);
  }
  const row = document.createElement('div');
  Object.assign(row.style, { display: 'flex', gap: '8px', justifyContent: 'flex-end', flexWrap: 'wrap' });
  for (const [label, act] of [...actions, ['Schließen', () => true]]) {
    const b = document.createElement('button');
    b.textContent = label;
    b.addEventListener('click', async () => {
      if (await act() !== false) dialog.close();
    });
    row.appendChild(b);
  }
  dialog.appendChild(row);
  // Its keys are the panel's, not the game's.
  dialog.addEventListener('keydown', (event) => event.stopPropagation());
  dialog.addEventListener('close', () => {
    dialog.remove();
    shown = null;
    document.getElementById('screen').focus();
  });
  document.body.appendChild(dialog);
  dialog.showModal();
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

// Offers bytes, a recording, as a link, or as its file where no link can
// carry it.
export async function shareRecording(bytes, { download, say }, name = 'wellenfloh-partie.wfr') {
  const m = program();
  if (!m) return;
  if (typeof CompressionStream !== 'function') {
    return panel('Dieser Browser kann keine Links machen: die Partie lässt sich als Datei teilen.', null,
                 [['Datei speichern', () => download(bytes, name)]]);
  }
  const link = await linkTo(bytes);
  const longest = m._wf_longest_link();
  if (link.length > longest) {
    return panel(`Diese Partie ist für einen Link zu lang (${kb(link.length)} KB, ein Link trägt ` +
                 `höchstens ${kb(longest)} KB). Bitte stattdessen die ` +
                 'Datei teilen: wer sie auf die Seite zieht, sieht die Partie.', null,
                 [['Datei speichern', () => download(bytes, name)]]);
  }
  const actions = [['Kopieren', async () => {
    if (!(await copy(link))) return false;  // the link stands selected, to be copied by hand
    say('Der Link ist kopiert: wer ihn öffnet, sieht die Partie.');
  }]];
  if (navigator.share) {
    actions.unshift(['Teilen …', () => navigator.share({ title: 'WELLENFLOH', url: link }).catch(() => false)]);
  }
  panel(`Dieser Link (${kb(link.length)} KB) zeigt die Partie auf jeder Kopie der Seite, ` +
        'ohne Server:', link, actions);
}

// ---- Wired to the recordings: a link in the address, one pasted in later,
// a file the system opens the page with, and "Teilen" in the bar.
export function offerLinks(recordings) {
  const { replay, say, last } = recordings;
  async function playAddress() {
    try {
      const bytes = await recordingOfLink(location.hash, (await started())._wf_longest_link());
      if (bytes) replay(bytes);
    } catch (trouble) {
      if (!(trouble instanceof LinkTrouble)) throw trouble;
      say(trouble.message);
    }
  }
  playAddress();
  window.addEventListener('hashchange', playAddress);

  // The files the system opens the installed page with, as file handles.
  async function replayLaunched(files) {
    if (files && files.length) replay(new Uint8Array(await (await files[0].getFile()).arrayBuffer()));
  }
  if ('launchQueue' in window) window.launchQueue.setConsumer((launch) => replayLaunched(launch.files));

  const button = document.createElement('button');
  button.textContent = 'Teilen';
  button.title = 'Die zuletzt beendete Partie als Link';
  button.addEventListener('click', async () => {
    const bytes = await last();
    if (bytes) shareRecording(bytes, recordings, 'wellenfloh-letzte-partie.wfr');
    else say('Noch keine beendete Partie.');
  });
  document.getElementById('recordings').appendChild(button);

  if (new URLSearchParams(location.search).has('testhook')) {
    window.wellenflohLinks = {
      linkTo: (bytes) => linkTo(new Uint8Array(bytes)),
      decode: async (fragment) => recordingOfLink(fragment, (await started())._wf_longest_link()),
      launched: replayLaunched,
      share: (bytes) => shareRecording(new Uint8Array(bytes), recordings),
      shown: () => shown,
    };
  }
}
