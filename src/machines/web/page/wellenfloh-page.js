// The page's side of the browser machine: the canvas, the keys, the sound,
// the clock that stands still while the tab is hidden, and the messages for
// a page that cannot run. The program (wellenfloh.js and .wasm) calls in
// through wfPage; it lends the page its thread in every wait.
'use strict';

const wfPage = (() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  // Desynchronized: the picture goes to the screen without waiting on the page's
  // compositing, which costs the browser a good part less for each change.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

  function showMessage(title, text) {
    $('message-title').textContent = title;
    $('message-text').textContent = text;
    $('message').style.display = 'flex';
    $('machine').hidden = true;
  }
  const serveHint = 'Bitte mit "make web" bauen und den Ordner build/web über einen Webserver ' +
                    'öffnen, etwa mit "make serve-web", dann die Seite neu laden.';

  // ---- The clock: performance.now() less the spells the tab was hidden.
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenMs = 0;
  function machineMs() {
    return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenMs;
  }

  // ---- The program's sleeps: it is woken at its time, or early by news.
  let sleeper = null;  // { until, wakeUp, timer }
  function sleepUntil(until, wakeUp) {
    sleeper = { until, wakeUp, timer: 0 };
    arm();
  }
  function arm() {
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    if (hiddenSince !== null) return;  // the clock stands still
    const left = sleeper.until - machineMs();
    if (left <= 0) return wake();
    sleeper.timer = setTimeout(arm, Math.ceil(left));
  }
  function wake() {
    if (!sleeper) return;
    const { wakeUp, timer } = sleeper;
    clearTimeout(timer);
    sleeper = null;
    wakeUp();
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      if (audio) audio.context.suspend();
    } else {
      if (hiddenSince !== null) hiddenMs += performance.now() - hiddenSince;
      hiddenSince = null;
      if (audio) audio.context.resume();
      arm();
    }
  });

  // ---- The picture.
  // The room for the picture in device pixels, measured when it changes.
  let image = null;
  let roomSize = { width: 0, height: 0 };
  function measureRoom() {
    const r = $('room').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    roomSize = { width: Math.round(r.width * ratio), height: Math.round(r.height * ratio) };
    wake();
  }
  new ResizeObserver(measureRoom).observe($('room'));
  measureRoom();
  function placeCanvas(x, y, width, height) {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = width;
    canvas.height = height;
    Object.assign(canvas.style, { left: x / ratio + 'px', top: y / ratio + 'px',
                                  width: width / ratio + 'px', height: height / ratio + 'px' });
  }
  function drawPixels(xrgb, x, y, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      image = new ImageData(width, height);
    }
    const rgba = new Uint32Array(image.data.buffer);
    for (let i = 0; i < rgba.length; ++i) {
      const v = xrgb[i];
      rgba[i] = 0xff000000 | (v & 0xff) << 16 | (v & 0xff00) | (v >>> 16 & 0xff);
    }
    context.putImageData(image, x, y);
  }
  // A new device pixel ratio (the page zoomed, another screen) keeps the room's CSS size.
  window.addEventListener('resize', measureRoom);

  // ---- Fullscreen, by the button and by Alt+Enter.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('machine').requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  document.addEventListener('fullscreenchange', () => { canvas.focus(); wake(); });

  // ---- Keys: every key of the tab goes to the machine, down and up; the
  // machine repeats held keys as a PC does, so the tab's own repeats do not.
  const keys = [];
  const browserKeys = new Set(['F11', 'F12']);
  let running = true;
  let restartWanted = false;
  function tell(key) {
    keys.push(key);
    wake();
  }
  // The machine's own keys, which the game never sees: the program's list
  // says which they are (MachineKey's numbers; 0 for none). They are kept
  // from the browser too, which would zoom the page on Ctrl with plus or
  // minus, print it on Ctrl+P and save it on Ctrl+S.
  function machineKey(event) {
    const module = window.Module;
    if (!module || !module.calledRun) return 0;
    const character = [...event.key].length === 1 ? event.key.toLowerCase().charCodeAt(0) : 0;
    const at = module._wf_asked_code();
    const code = new TextEncoder().encode(event.code).subarray(0, 31);
    module.HEAPU8.set(code, at);
    module.HEAPU8[at + code.length] = 0;
    return module._wf_machine_key(character, event.ctrlKey ? 1 : 0, event.altKey || event.metaKey ? 1 : 0);
  }
  function onKeyDown(event) {
    startSound();
    const machine = machineKey(event);
    if (machine !== 0 && machine === window.Module._wf_fullscreen_key()) {
      // Browsers go fullscreen only inside the key's own event.
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!machine && ((event.ctrlKey && !event.altKey) || event.metaKey || browserKeys.has(event.code))) return;
    event.preventDefault();
    if (event.repeat) return;
    if (!running) {
      if (event.code === 'Enter' || event.code === 'NumpadEnter') restart();
      else if (machine) tell({ what: 'down', code: event.code, text: '', machine });
      return;
    }
    const text = !machine && [...event.key].length === 1 ? event.key : '';
    tell({ what: 'down', code: event.code, text, machine });
  }
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', (event) => { if (running) tell({ what: 'up', code: event.code }); });
  // Keys let go of in another window are never seen going up.
  window.addEventListener('blur', () => { if (running) tell({ what: 'blur' }); });
  canvas.addEventListener('pointerdown', () => { startSound(); canvas.focus(); });
  function restart() {
    restartWanted = true;
    wake();
  }
  $('restart').addEventListener('click', () => { restart(); canvas.focus(); });
  // The page's own buttons press the machine's keys and type keys as the
  // keyboard would.
  function pressMachineKey(machine) {
    if (machine) tell({ what: 'down', code: '', text: '', machine });
  }
  function typeKey(code, text) {
    if (!running) return;
    tell({ what: 'down', code, text, machine: 0 });
    tell({ what: 'up', code });
  }
  function programRunning(now) {
    running = now;
    if (!now) wfRecordings.keep();
    $('end-note').hidden = now;
    if (now) keys.length = 0;
  }

  // ---- Sound: after the first key or click, as browsers allow it.
  let audio = null;  // { context, node, peak, dropouts }
  function startSound() {
    if (audio || !window.AudioContext || !window.AudioWorkletNode) return;
    const context = new AudioContext();
    audio = { context, node: null, peak: 0, dropouts: 0 };
    $('sound-note').hidden = true;
    context.audioWorklet.addModule('speaker-worklet.js').then(() => {
      const node = new AudioWorkletNode(context, 'wellenfloh-speaker', { outputChannelCount: [1] });
      node.port.onmessage = (message) => {
        if (message.data === 'dropout') ++audio.dropouts;
        else fillSound(node, message.data);
      };
      node.connect(context.destination);
      audio.node = node;
      if (document.hidden) context.suspend();
    }).catch((error) => console.warn('WELLENFLOH: no sound:', error));
  }
  // The audio thread asks for count samples.
  function fillSound(node, count) {
    const module = window.Module;
    const at = module && module.calledRun ? module._wf_fill_sound(audio.context.sampleRate, count) : 0;
    const samples = new Float32Array(count);
    if (at) samples.set(module.HEAPF32.subarray(at >> 2, (at >> 2) + count));
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    audio.peak = Math.max(peak, audio.peak * 0.9);
    node.port.postMessage(samples, [samples.buffer]);
  }

  // ---- Starting, or saying why not.
  function fail(what) {
    showMessage('WELLENFLOH kann nicht starten', what + ' ' + serveHint);
  }
  function load() {
    if (location.protocol === 'file:') {
      return showMessage('Diese Seite braucht einen Webserver',
                         'Vom Dateisystem (file://) darf der Browser das Spiel nicht laden. ' + serveHint);
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      return showMessage('Dieser Browser kann kein WebAssembly',
                         'WELLENFLOH läuft in jedem aktuellen Browser mit WebAssembly ' +
                         '(Chrome, Firefox, Safari, Edge). Bitte damit öffnen.');
    }
    window.Module = {
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => fail('Das Laden ist fehlgeschlagen (' + what + ').'),
    };
    window.addEventListener('error', (event) => {
      fail('Ein Fehler ist aufgetreten: ' + event.message + '.');
    });
    window.addEventListener('unhandledrejection', (event) => {
      fail('Ein Fehler ist aufgetreten: ' + event.reason + '.');
    });
    const script = document.createElement('script');
    script.src = 'wellenfloh.js';
    script.onerror = () => fail('Die Datei wellenfloh.js fehlt oder lädt nicht.');
    document.body.appendChild(script);
    canvas.focus();
  }

  // ---- The read-only view for the page's tests (?testhook).
  if (new URLSearchParams(location.search).has('testhook')) {
    window.wellenflohTest = {
      ready: () => !!(window.Module && window.Module.calledRun),
      page() {
        const at = window.Module._wf_shown_page();
        return Array.from(window.Module.HEAPU8.subarray(at, at + 640 * 200));
      },
      text: () => window.Module.UTF8ToString(window.Module._wf_text_screen()),
      run: () => JSON.parse(window.Module.UTF8ToString(window.Module._wf_run_state())),
      sound: () => ({ state: audio ? audio.context.state : 'none', rate: audio ? audio.context.sampleRate : 0,
                      peak: audio ? audio.peak : 0, dropouts: audio ? audio.dropouts : 0 }),
    };
  }

  load();
  return { machineMs, sleepUntil, room: () => roomSize, placeCanvas, drawPixels, takeKey: () => keys.shift(),
           takeRestart() { const r = restartWanted; restartWanted = false; return r; },
           restart, pressMachineKey, typeKey,
           programRunning };
})();
