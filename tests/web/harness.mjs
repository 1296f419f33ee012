// What the browser tests share: a static server for build/web on a free
// port of this machine, Debian's Chromium and Firefox ESR driven by
// puppeteer-core (Firefox over WebDriver BiDi), a recording replayed in the
// page, the page's read-only test view, and wellenfloh-sim's pictures to
// compare with.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

// ctest names the builds; by hand, those of "make web" and "make build".
export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webDir = process.env.WELLENFLOH_WEB_DIR || join(root, 'build', 'web');
export const gameDir = process.env.WELLENFLOH_GAME_DIR || join(root, 'build', 'game');
export const simPath = process.env.WELLENFLOH_SIM || join(gameDir, 'wellenfloh-sim');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// Serves dir (the build) on 127.0.0.1 under the folder base; the files named in
// missing answer 404; isolated sends the headers of make serve-web, which
// make the page cross-origin isolated; headers are sent with every answer;
// redirects answers a path with a redirect to its address; seen gets the
// address of every request; cut names the requests of a path (1 the first)
// answered with 200 and half the file. down() takes the whole site off the
// network (every request fails as with no connection), up() brings it back.
export const kIsolation = { 'Cross-Origin-Opener-Policy': 'same-origin',
                            'Cross-Origin-Embedder-Policy': 'require-corp' };
export async function serve({ missing = [], base = '/', isolated = false, dir = webDir, headers = {}, redirects = {},
                              seen = [], cut = {} } = {}) {
  const asked = new Map();  // path -> how often it was asked for
  let down = false;
  const server = createServer((request, response) => {
    if (down) return request.socket.destroy();
    seen.push(request.url);
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const path = pathname.startsWith(base) ? normalize('/' + pathname.slice(base.length)).replace(/^\/+/, '') : '..';
    const file = join(dir, path === '' ? 'index.html' : path);
    if (redirects[path]) {
      response.writeHead(302, { Location: redirects[path] });
      return response.end();
    }
    let body = null;
    if (!path.startsWith('..') && !missing.includes(path)) {
      try { if (statSync(file).isFile()) body = readFileSync(file); } catch { body = null; }
    }
    if (body === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      return response.end('not found');
    }
    asked.set(path, (asked.get(path) || 0) + 1);
    if ((cut[path] || []).includes(asked.get(path))) body = body.subarray(0, body.length >> 1);
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                              ...(isolated ? kIsolation : {}), ...headers });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}${base}`,
    down() { down = true; server.closeAllConnections(); },
    up() { down = false; },
    close: () => { server.closeAllConnections(); server.close(); },
  };
}

// The two browser engines the page is tested in.
export const engines = ['chromium', 'firefox'];

// A browser of engine, each with a profile of its own in a fresh folder,
// whose player prefers language (a tag, as navigator.languages gives it).
export async function launch(args = [], { headless = true, engine = 'chromium', language = 'de-DE' } = {}) {
  if (engine === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.WELLENFLOH_FIREFOX || '/usr/bin/firefox-esr',
      headless,
      args,
      // Sound may start without a click, as in a player's browser after one.
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.volume_scale': '0.0',
                           'intl.accept_languages': language },
    });
  }
  return puppeteer.launch({
    executablePath: process.env.WELLENFLOH_CHROMIUM || '/usr/bin/chromium',
    headless,
    args: ['--no-sandbox', '--disable-gpu', '--mute-audio', `--lang=${language}`, `--accept-lang=${language}`, ...args],
  });
}

// Debian's Firefox, headless.
export const launchFirefox = (language) => launch([], { engine: 'firefox', language });

// Replays the recording bytes in a tab of the game at 64 times the speed
// (six presses of plus); how the replay went, as the page tells it.
export async function replayInPage(browser, url, bytes) {
  const { page, errors } = await openGame(browser, url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(bytes));
  await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
  for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
  await page.waitForFunction(() => {
    const state = window.wellenflohRecordings.state();
    return !state.replaying && state.report !== '';
  }, { timeout: 60000 });
  const state = await page.evaluate(() => window.wellenflohRecordings.state());
  await page.close();
  return { report: state.report, errors };
}

// A tab with the game, and every error it reports to its console.
export async function openGame(browser, url, { search = '?testhook', viewport = { width: 1024, height: 800 } } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url + search);
  return { page, errors };
}

export const run = (page) => page.evaluate(() => window.wellenflohTest.run());

// Waits until the run's state satisfies test; returns that state.
export async function waitForRun(page, test, timeoutMs = 20000) {
  await page.waitForFunction(() => window.wellenflohTest && window.wellenflohTest.ready(), { timeout: timeoutMs });
  const start = Date.now();
  for (;;) {
    const state = await run(page);
    if (test(state)) return state;
    if (Date.now() - start > timeoutMs) throw new Error('timed out; run state: ' + JSON.stringify(state).slice(0, 300));
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// A game played to its end with no key, as a quick game over: Enter in the
// menu, and the fish are gone after about a minute; once the page has kept
// it among its best, the bytes of its recording.
export async function playGameOver(page) {
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.loop === 'level', 90000);
  await waitForRun(page, (r) => !r.running, 150000);
  await page.waitForFunction(() => window.wellenflohBest.settled().then((runs) => runs.length === 1),
                             { timeout: 20000, polling: 500 });
  return Uint8Array.from(await page.evaluate(() => window.wellenflohRecordings.stored('last')));
}

// What wellenfloh-sim --verify proves of the recording bytes.
export function simProof(bytes) {
  const dir = mkdtempSync(join(tmpdir(), 'wellenfloh-proof-'));
  try {
    writeFileSync(join(dir, 'game.wfr'), bytes);
    return JSON.parse(execFileSync(simPath, ['--verify', join(dir, 'game.wfr')], { cwd: gameDir, encoding: 'utf8' }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The shown 640 x 200 page (palette indices) and the run's state at the same
// moment.
export function shownPage(page) {
  return page.evaluate(() => ({ page: window.wellenflohTest.page(), run: window.wellenflohTest.run() }));
}

// The EGA palette as wellenfloh-sim writes its pictures, from the game's one
// table of it.
const kPalette = [...readFileSync(join(root, 'src', 'pc', 'colors.h'), 'utf8')
  .split('kEgaPalette')[1].split('}};')[0].matchAll(/\{0x(\w\w), 0x(\w\w), 0x(\w\w)\}/g)]
  .map((m) => m.slice(1).map((hex) => parseInt(hex, 16)));
if (kPalette.length !== 16) throw new Error('src/pc/colors.h: not sixteen colours in kEgaPalette');

// An 8-bit RGB PNG as palette indices, row by row.
function readPng(path) {
  const png = readFileSync(path);
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error('not an 8-bit RGB PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= 3 ? rows[y * stride + x - 3] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rows[(y - 1) * stride + x - 3] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (v + predicted) & 0xFF;
    }
  }
  const indices = new Array(width * height);
  for (let i = 0; i < width * height; ++i) {
    const rgb = [rows[i * 3], rows[i * 3 + 1], rows[i * 3 + 2]];
    indices[i] = kPalette.findIndex((c) => c[0] === rgb[0] && c[1] === rgb[1] && c[2] === rgb[2]);
  }
  return indices;
}

function runSim(args) {
  try {
    execFileSync(simPath, args, { cwd: gameDir, stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 124) throw error;  // 124: stopped at --until, as asked
  }
}

// wellenfloh-sim's run for the key script keys: the picture of frame number
// frame of loop, as the page shows it while that frame waits for its end.
export function simFramePicture(keys, loop, frame) {
  const dir = mkdtempSync(join(tmpdir(), 'wellenfloh-web-'));
  const keyArgs = keys ? ['--keys', keys] : [];
  try {
    const trace = join(dir, 'trace.jsonl');
    runSim([...keyArgs, '--trace', trace, '--until', '60000']);
    const line = readFileSync(trace, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
      .find((l) => l.loop === loop && l.frame === frame);
    if (!line) throw new Error(`the sim has no frame ${frame} of ${loop}`);
    const shot = join(dir, 'shot.png');
    runSim([...keyArgs, '--shot', `${Math.floor(line.t) - 1}:${shot}`, '--until', String(Math.ceil(line.t))]);
    return readPng(shot);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// How many pixels of rows top to bottom differ between two pages.
export function differingPixels(a, b, top = 0, bottom = 199) {
  let count = 0;
  for (let i = top * 640; i < (bottom + 1) * 640; ++i) if (a[i] !== b[i]) ++count;
  return count;
}
