// The page's recordings. The machine records every run in memory; the page
// keeps the current run and the last finished one in its storage, so that a
// reload or a closed tab loses neither, offers them as downloads (the
// machine's key or the button saves the current run as far as it went), and
// has a recording replayed: a file picked or dropped on the page, or one of
// this site named in the address (?replay=).
'use strict';

const wfRecordings = (() => {
  const $ = (id) => document.getElementById(id);
  const program = () => (window.Module && window.Module.calledRun ? window.Module : null);
  const testing = new URLSearchParams(location.search).has('testhook');

  // ---- The storage: one IndexedDB store, the runs "current" and "last".
  const storage = new Promise((resolve) => {
    if (!window.indexedDB) return resolve(null);
    const request = indexedDB.open('wellenfloh', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('runs');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
  function store(mode, work) {
    return storage.then((db) => db && new Promise((resolve) => {
      const runs = db.transaction('runs', mode).objectStore('runs');
      const request = work(runs);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    }));
  }
  const get = (name) => store('readonly', (runs) => runs.get(name));
  const put = (name, bytes) => store('readwrite', (runs) => runs.put(bytes, name));
  const remove = (name) => store('readwrite', (runs) => runs.delete(name));

  // A run of an earlier visit that never finished here is the last one now.
  const settled = get('current').then(async (left) => {
    if (left) {
      await put('last', left);
      await remove('current');
    }
  });

  // The machine's recording as it stands: the run going on, or the last.
  function recorded() {
    const m = program();
    const size = m ? m._wf_recording_size() : 0;
    if (!size) return null;
    const at = m._wf_recording_data();
    return { bytes: m.HEAPU8.slice(at, at + size), ended: m._wf_recording_ended() !== 0 };
  }
  let keptSize = 0;
  let keeping = Promise.resolve();
  function keep() {
    const run = recorded();
    if (!run || run.bytes.length === keptSize) return keeping;
    keptSize = run.bytes.length;
    keeping = keeping.then(() => settled).then(() =>
      run.ended ? put('last', run.bytes).then(() => remove('current')) : put('current', run.bytes));
    return keeping;
  }
  // The run is written whole each time, so a long one is written less often:
  // the storage takes about 16 KB a second however long the run goes on (an
  // hour's, 650 KB, every 40 s). A run's end, a hidden tab and a closed one
  // are kept at once.
  let keptAt = 0;
  setInterval(() => {
    const m = program();
    if (!m) return;
    const due = Math.max(2000, m._wf_recording_size() / 16);
    if (m._wf_recording_ended() === 0 && Date.now() - keptAt < due) return;
    keptAt = Date.now();
    keep();
  }, 2000);
  document.addEventListener('visibilitychange', () => { if (document.hidden) keep(); });
  window.addEventListener('pagehide', keep);

  // ---- Downloads.
  let lastDownload = null;
  function download(bytes, name) {
    if (testing) lastDownload = { name, bytes: Array.from(bytes) };
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  const last = () => keep().then(() => get('last'));
  function saveLast() {
    last().then((bytes) => {
      if (bytes) download(bytes, 'wellenfloh-letzte-partie.wfr');
      else say('Noch keine beendete Partie.');
    });
  }

  // ---- The bar: the buttons (in the panel "Mehr" opens), and what the page
  // has to say of a replay (among the bar's notes).
  const bar = $('recordings');
  function button(text, title, click) {
    const b = document.createElement('button');
    b.textContent = text;
    b.title = title;
    b.addEventListener('click', () => { click(); $('screen').focus(); });
    bar.appendChild(b);
    return b;
  }
  const note = $('recordings-note');
  function say(text) {
    note.textContent = text;
    note.title = text;
    note.hidden = !text;
  }
  const picker = document.createElement('input');
  Object.assign(picker, { type: 'file', accept: '.wfr', hidden: true });
  bar.appendChild(picker);

  const playing = [
    button('Aufnahme speichern', 'Das Spiel bis hierher als Datei (Strg+A)',
           () => wfPage.pressMachineKey(program() ? program()._wf_save_recording_key() : 0)),
    button('Letzte Partie', 'Die zuletzt beendete Partie als Datei', saveLast),
    button('Abspielen …', 'Eine Aufnahme (.wfr) abspielen', () => picker.click()),
  ];
  const replaying = [
    button('Pause', 'Anhalten und weiter (Pause)',
           () => wfPage.pressMachineKey(program() ? program()._wf_pause_key() : 0)),
    button('Langsamer', 'Halb so schnell (Minus)', () => wfPage.typeKey('NumpadSubtract', '-')),
    button('Schneller', 'Doppelt so schnell (Plus)', () => wfPage.typeKey('NumpadAdd', '+')),
    button('Beenden', 'Die Wiedergabe beenden (jede andere Taste)', () => wfPage.typeKey('Escape', '')),
  ];
  let wasReplaying = false;
  function replayState() {
    const m = program();
    return m ? JSON.parse(m.UTF8ToString(m._wf_replay_state())) : null;
  }
  function showReplay() {
    const state = replayState();
    if (!state) return;
    for (const b of playing) b.hidden = state.replaying;
    for (const b of replaying) b.hidden = !state.replaying;
    if (state.replaying) {
      // Short enough for the bar beside the buttons, whose titles say the rest.
      say(`Wiedergabe ${state.speed}×, Bild ${state.frames} (Plus/Minus: Tempo)`);
    } else if (wasReplaying || state.report) {
      say(state.report);
    }
    wasReplaying = state.replaying;
  }
  setInterval(showReplay, 250);
  for (const b of replaying) b.hidden = true;
  // A touch on the picture ends a replay, as any key does.
  $('screen').addEventListener('pointerdown', () => { if (wasReplaying) wfPage.typeKey('Escape', ''); });

  // ---- Replays: the bytes go to the program, which ends the run going on.
  function replay(bytes) {
    const m = program();
    if (!m) return setTimeout(() => replay(bytes), 100);
    keep();
    const at = m._wf_replay_buffer(bytes.length);
    m.HEAPU8.set(bytes, at);
    m._wf_replay_start(1);
    wasReplaying = true;
    say('Die Aufnahme wird abgespielt …');
    wfPage.restart();
  }
  function replayFile(file) {
    if (file) file.arrayBuffer().then((buffer) => replay(new Uint8Array(buffer)));
  }
  picker.addEventListener('change', () => { replayFile(picker.files[0]); picker.value = ''; });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    replayFile(event.dataTransfer.files[0]);
  });
  const named = new URLSearchParams(location.search).get('replay');
  if (named) {
    const url = new URL(named, location.href);
    if (url.origin !== location.origin) {
      say('Über die Adresse spielt die Seite nur Aufnahmen von dieser Seite ab.');
    } else {
      fetch(url).then((response) => {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then((buffer) => replay(new Uint8Array(buffer)),
              (error) => say('Die Aufnahme lädt nicht (' + error.message + ').'));
    }
  }

  if (testing) {
    window.wellenflohRecordings = {
      lastDownload: () => lastDownload,
      stored: (name) => keep().then(() => get(name)).then((bytes) => (bytes ? Array.from(bytes) : null)),
      replay: (bytes) => replay(new Uint8Array(bytes)),
      note: () => note.textContent,
      state: replayState,
    };
  }
  return { download, keep, replay, say, last };
})();
