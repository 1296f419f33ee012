// The browser build on this machine, in Chromium and in Firefox ESR, served
// as make serve-web serves it (cross-origin isolated): the frame period and
// the CPU of the browser's processes on the title and while level 1 plays
// (each a median of several runs, with the threads that took most), the
// time from opening the page to the title on a first visit and on a second
// one with no network (the offline copy), and the size of what the page
// loads; for Firefox also the title's frame period when the page is not
// isolated, with its clock of whole milliseconds. Beside them the browser's
// floors: a bare canvas page, and one whose audio context runs silent, as
// the page's goals are set against them. Headless by default;
// --headed shows real windows (run it under xvfb-run); --base DIR plays
// another build of the page (an older commit's build/web) beside it in
// each run, on the title and in level 1.
// --frames measures only how late the title's frames end after their tick,
// beside the bare clock: a page of its own, in a browser context of its own,
// sleeping to the same deadlines with the page's sleeping call (a timer to
// the deadline's millisecond, then a message); --load runs stress-ng with a
// worker on each core the benchmark may use meanwhile (confine both with
// taskset).
//
// --dirs A,B,... names the page folders whose frames it measures side by
// side, each in a browser of its own (default build/web).
//
//   node bench/web_bench.mjs [--headed] [--seconds N] [--runs N] [--engine chromium|firefox] [--base DIR]
//                            [--frames [--load] [--dirs A,B,...]]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { engines, launch, openGame, run, serve, waitForRun, webDir } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const headed = args.includes('--headed');
const seconds = Number(option('--seconds')) || 30;
const chosen = option('--engine') ? [option('--engine')] : engines;
const runs = Number(option('--runs')) || 3;
const baseDir = option('--base');
const kLoads = 5;
const kSettleSeconds = 5;
// Three ticks of the PC's clock; a frame with an effect's tones is longer.
const kFrameMs = 164.78;
const kTickMs = 65536 / 1193182 * 1000;
// A frame may end this much later than the bare clock wakes.
const kClockMarginMs = 0.5;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Clock ticks of user and system time of each thread of pid and of all that
// it started, by process and thread name.
function threadTicks(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  const ticks = new Map();
  for (const [p] of parents) {
    let ours = false;
    for (let q = p; q > 1 && !ours; q = parents.get(q) ?? 0) ours = q === pid;
    if (!ours) continue;
    try {
      const command = readFileSync(`/proc/${p}/cmdline`, 'utf8');
      const kind = p === pid ? 'browser' : (command.match(/--type=([a-z-]+)/) || command.match(/-(contentproc)/) || [null, 'other'])[1];
      for (const task of readdirSync(`/proc/${p}/task`)) {
        const stat = readFileSync(`/proc/${p}/task/${task}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const name = `${kind}:${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`;
        ticks.set(`${p}/${task}`, { name, ticks: Number(fields[11]) + Number(fields[12]) });
      }
    } catch { /* gone meanwhile */ }
  }
  return ticks;
}
const kTicksPerSecond = 100;

// The CPU share of one core the browser takes over seconds, the threads
// that took most, and the frame periods in ms of the run meanwhile.
async function measure(browser, page) {
  const pid = browser.process().pid;
  const before = threadTicks(pid);
  const wallStart = Date.now();
  const game = await page.evaluate(() => !!window.wellenflohTest);
  const framesBefore = game ? (await run(page)).frameEnds.at(-1) : 0;
  await sleep(seconds * 1000);
  const after = threadTicks(pid);
  const wall = (Date.now() - wallStart) / 1000;
  const byThread = new Map();
  let total = 0;
  for (const [id, { name, ticks }] of after) {
    const used = ticks - (before.get(id)?.ticks ?? 0);
    total += used;
    byThread.set(name, (byThread.get(name) ?? 0) + used / kTicksPerSecond / wall);
  }
  const ends = game ? (await run(page)).frameEnds.filter((t) => t >= framesBefore) : [];
  return { cpu: total / kTicksPerSecond / wall, byThread, periods: ends.slice(1).map((t, i) => (t - ends[i]) / 1000) };
}

const percent = (share) => `${(share * 100).toFixed(1)} %`;
function describe(what, measured) {
  const cpus = measured.map((m) => m.cpu);
  const periods = measured.flatMap((m) => m.periods);
  const middle = measured.find((m) => m.cpu === median(cpus));
  const top = [...middle.byThread].sort((a, b) => b[1] - a[1]).slice(0, 6)
    .map(([name, share]) => `${name} ${percent(share)}`).join(', ');
  console.log(`  ${what}: CPU median ${percent(median(cpus))} of one core (${cpus.map(percent).join(', ')})`);
  console.log(`    most of it (median run): ${top}`);
  if (!periods.length) return;
  console.log(`    frame period median ${median(periods).toFixed(2)} ms, 99th percentile ` +
              `${percentile(periods, 0.99).toFixed(2)} ms, range ${Math.min(...periods).toFixed(2)}..` +
              `${Math.max(...periods).toFixed(2)} ms over ${periods.length} frames, ` +
              `${periods.filter((p) => Math.abs(p - kFrameMs) <= 1).length} of them within 1 ms of ${kFrameMs} ms`);
}

// Opening the page to the first frame of the menu, in ms.
async function timeToTitle(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  const start = Date.now();
  await page.goto(url + '?testhook', { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.wellenflohTest && window.wellenflohTest.ready() &&
                                   window.wellenflohTest.run().loop === 'menu', { polling: 5, timeout: 30000 });
  const ms = Date.now() - start;
  await page.close();
  return ms;
}

// The floors, each in a fresh tab: a canvas and nothing else, a canvas
// with an audio context started by a click, running silent, and the same
// with an audio worklet that does nothing, the least any page pays whose
// sound is made on the audio thread.
const kIdleWorklet = 'registerProcessor("idle", class extends AudioWorkletProcessor { process() { return true; } });';
const kFloors = {
  'bare canvas page': '<canvas width=640 height=200></canvas>',
  'running audio context': '<canvas width=640 height=200></canvas><script>' +
    'addEventListener("pointerdown", () => { window.context = new AudioContext(); }, { once: true });</script>',
  'running audio context with an idle worklet': '<canvas width=640 height=200></canvas><script>' +
    'addEventListener("pointerdown", async () => { const context = new AudioContext(); ' +
    `const url = URL.createObjectURL(new Blob([${JSON.stringify(kIdleWorklet)}], { type: "text/javascript" })); ` +
    'await context.audioWorklet.addModule(url); ' +
    'new AudioWorkletNode(context, "idle").connect(context.destination); }, { once: true });</script>',
};
async function measureFloor(browser, url, html) {
  const page = await browser.newPage();
  await page.goto(url + 'floor');
  await page.setContent(html);
  await page.mouse.click(10, 10);
  await sleep(kSettleSeconds * 1000);
  const measured = await measure(browser, page);
  await page.close();
  return measured;
}

// Title and level 1 in a fresh tab of browser.
async function playOnce(browser, url) {
  const { page, errors } = await openGame(browser, url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 5);
  // The start's one-time work (compiling the WebAssembly's optimised tier,
  // the closed tabs' clean-up) is over after a few seconds.
  await sleep(kSettleSeconds * 1000);
  const title = await measure(browser, page);
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.loop === 'level' && r.frame >= 5, 60000);
  const level = await measure(browser, page);
  if (errors.length) console.log('console errors:', errors);
  await page.close();
  return { title, level };
}

async function benchEngine(engine) {
  const server = await serve({ isolated: true });
  const base = baseDir ? await serve({ isolated: true, dir: baseDir }) : null;
  const browser = await launch([], { headless: !headed, engine });
  try {
    const online = [];
    for (let i = 0; i < kLoads; ++i) online.push(await timeToTitle(browser, server.url));
    // The offline copy is kept by now; the second visit has no network.
    server.down();
    const offline = [];
    try {
      for (let i = 0; i < kLoads; ++i) offline.push(await timeToTitle(browser, server.url));
    } catch {
      offline.push(NaN);  // a build without an offline copy
    }
    server.up();

    const played = [];
    const basePlayed = [];
    const floors = Object.fromEntries(Object.keys(kFloors).map((name) => [name, []]));
    for (let i = 0; i < runs; ++i) {
      played.push(await playOnce(browser, server.url));
      if (base) basePlayed.push(await playOnce(browser, base.url));
      for (const [name, html] of Object.entries(kFloors)) floors[name].push(await measureFloor(browser, server.url, html));
    }

    console.log(`WELLENFLOH in ${engine}${headed ? ' under Xvfb' : ', headless'}, cross-origin isolated, ` +
                `${runs} runs of ${seconds} s each`);
    describe('title', played.map((p) => p.title));
    describe('level 1, with sound', played.map((p) => p.level));
    if (base) {
      describe(`title, ${baseDir}`, basePlayed.map((p) => p.title));
      describe(`level 1, with sound, ${baseDir}`, basePlayed.map((p) => p.level));
    }
    for (const [name, measured] of Object.entries(floors)) describe(name, measured);
    console.log(`  opening the page to the title: median ${median(online)} ms of ${kLoads} (${online.join(', ')})`);
    console.log(`  again with no network (the offline copy): median ${median(offline)} ms (${offline.join(', ')})`);
  } finally {
    await browser.close();
    server.close();
    if (base) base.close();
  }
  if (engine !== 'firefox') return;
  // Not isolated, Firefox's clock has whole milliseconds.
  const plain = await serve();
  const again = await launch([], { headless: !headed, engine });
  try {
    const { page } = await openGame(again, plain.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 5);
    await sleep(kSettleSeconds * 1000);
    console.log(`WELLENFLOH in firefox, not cross-origin isolated`);
    describe('title', [await measure(again, page)]);
  } finally {
    await again.close();
    plain.close();
  }
}

// The bare clock, waking at each deadline as the page's clock wakes the
// program: a timer to the deadline's millisecond, again while it is ahead,
// then a message to go on in a task of its own.
const kBareClock = '<script>' +
  `const frame = ${3 * kTickMs}; window.late = []; let due = performance.now() + frame;` +
  'const goOn = new MessageChannel();' +
  'goOn.port1.onmessage = () => { window.late.push(performance.now() - due); due += frame; arm(); };' +
  'function arm() { const left = due - performance.now();' +
  '  if (left <= 0) goOn.port2.postMessage(0); else setTimeout(arm, Math.ceil(left)); }' +
  'arm();</script>';

// How late each frame ended after its tick, in ms. The ticks are counted
// from midnight, which the page does not tell: their phase is taken from the
// frames, as the end of the widest gap between the frame ends' places within
// a tick, so the earliest frame counts as on time.
function lateness(endsMicros) {
  const places = endsMicros.map((t) => (t / 1000) % kTickMs).sort((a, b) => a - b);
  let phase = places[0], widest = places[0] + kTickMs - places.at(-1);
  for (let i = 1; i < places.length; ++i) {
    if (places[i] - places[i - 1] > widest) [widest, phase] = [places[i] - places[i - 1], places[i]];
  }
  return places.map((p) => (p - phase + kTickMs) % kTickMs);
}

const ms = (v) => `${v.toFixed(2)} ms`;
const sorted = (v) => [...v].sort((a, b) => a - b);
// The title's frames of each page folder, each in a browser of its own,
// and the bare clock, all in the same seconds, runs times.
async function benchFrames(engine) {
  const dirs = option('--dirs')?.split(',') ?? [webDir];
  const scratch = mkdtempSync(join(tmpdir(), 'web-bench-'));
  const stress = args.includes('--load') ?
    spawn('stress-ng', ['--quiet', '--temp-path', scratch, '--cpu', String(availableParallelism())], { stdio: 'inherit' }) : null;
  const games = [];
  try {
    for (const dir of dirs) {
      const server = await serve({ isolated: true, dir });
      games.push({ dir, server, browser: await launch([], { headless: !headed, engine }), late: [] });
    }
    const clock = [];
    for (let i = 0; i < runs; ++i) {
      for (const game of games) {
        game.page = (await openGame(game.browser, game.server.url)).page;
        await waitForRun(game.page, (r) => r.loop === 'menu' && r.frame >= 5);
      }
      await sleep(kSettleSeconds * 1000);
      const context = await games[0].browser.createBrowserContext();
      const bare = await context.newPage();
      await bare.goto(games[0].server.url + 'floor');
      await bare.setContent(kBareClock);
      for (const game of games) game.from = (await run(game.page)).frameEnds.at(-1);
      await sleep(seconds * 1000);
      for (const game of games) {
        game.late.push(...lateness((await run(game.page)).frameEnds.filter((t) => t > game.from)));
        await game.page.close();
      }
      // Beyond its earliest wake, as the frames are counted.
      const late = await bare.evaluate(() => window.late);
      clock.push(...late.map((l) => l - Math.min(...late)));
      await context.close();
    }
    const c = sorted(clock);
    console.log(`WELLENFLOH's title in ${engine}${headed ? ' under Xvfb' : ', headless'}, ${runs} runs of ${seconds} s, ` +
                `${stress ? `stress-ng on each of ${availableParallelism()} cores` : 'no load of its own'}`);
    console.log(`  the bare clock: ${c.length} wakes, beyond its earliest, late by median ${ms(median(c))}, ` +
                `99th percentile ${ms(percentile(c, 0.99))}, longest ${ms(c.at(-1))}`);
    for (const { dir, late } of games) {
      const f = sorted(late);
      console.log(`  ${dir}: frames late by median ${ms(median(f))} of ${f.length}, 99th percentile ` +
                  `${ms(percentile(f, 0.99))} (limit ${ms(percentile(c, 0.99) + kClockMarginMs)}), longest ` +
                  `${ms(f.at(-1))} (limit ${ms(c.at(-1) + kClockMarginMs)})`);
    }
  } finally {
    for (const { browser, server } of games) {
      await browser.close();
      server.close();
    }
    stress?.kill();
    rmSync(scratch, { recursive: true, force: true });
  }
}

const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');
console.log(`load average at the start: ${load()} (${readFileSync('/proc/cpuinfo', 'utf8').match(/^processor/gm).length} cores)`);
if (args.includes('--frames')) {
  for (const engine of chosen) await benchFrames(engine);
  console.log(`load average at the end: ${load()}`);
  process.exit(0);
}
for (const engine of chosen) await benchEngine(engine);
console.log(`load average at the end: ${load()}`);

// What the page loads: every file of the site, which the offline copy keeps.
let bytes = 0, compressed = 0;
for (const file of readdirSync(webDir)) {
  const path = join(webDir, file);
  if (!statSync(path).isFile()) continue;
  bytes += statSync(path).size;
  compressed += gzipSync(readFileSync(path), { level: 9 }).length;
}
console.log(`what the page loads: ${(bytes / 1024).toFixed(0)} KB, ${(compressed / 1024).toFixed(0)} KB compressed (gzip -9)`);
