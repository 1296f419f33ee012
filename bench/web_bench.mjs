// The browser build on this machine, in Chromium and in Firefox ESR: the
// frame period and the CPU of the browser's processes on the title and
// while level 1 plays, the time from opening the page to the title on a
// first visit and on a second one with no network (the offline copy), and
// the size of what the page loads. Headless by default; --headed shows real
// windows (run it under xvfb-run).
//
//   node bench/web_bench.mjs [--headed] [--seconds N] [--engine chromium|firefox]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { engines, launch, openGame, run, serve, waitForRun, webDir } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const headed = args.includes('--headed');
const seconds = Number(option('--seconds')) || 30;
const chosen = option('--engine') ? [option('--engine')] : engines;
const kLoads = 5;
const kSettleSeconds = 5;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Clock ticks of user and system time of pid and all that it started.
function cpuTicks(pid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [p] of ticks) {
    for (let q = p; q > 1; q = parents.get(q) ?? 0) {
      if (q === pid) { total += ticks.get(p); break; }
    }
  }
  return total;
}
const kTicksPerSecond = 100;

// The CPU share of one core the browser takes over seconds, and the frame
// periods in ms of the run meanwhile.
async function measure(browser, page) {
  const pid = browser.process().pid;
  const cpuStart = cpuTicks(pid);
  const wallStart = Date.now();
  const framesBefore = (await run(page)).frameEnds.at(-1);
  await sleep(seconds * 1000);
  const cpu = (cpuTicks(pid) - cpuStart) / kTicksPerSecond / ((Date.now() - wallStart) / 1000);
  const ends = (await run(page)).frameEnds.filter((t) => t >= framesBefore);
  return { cpu, periods: ends.slice(1).map((t, i) => (t - ends[i]) / 1000) };
}

function describe(what, { cpu, periods }) {
  console.log(`  ${what}: CPU ${(cpu * 100).toFixed(1)} % of one core; frame period median ` +
              `${median(periods).toFixed(2)} ms, 99th percentile ${percentile(periods, 0.99).toFixed(2)} ms, ` +
              `range ${Math.min(...periods).toFixed(2)}..${Math.max(...periods).toFixed(2)} ms over ${periods.length} frames`);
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

async function benchEngine(engine) {
  const server = await serve();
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

    const { page, errors } = await openGame(browser, server.url);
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

    console.log(`WELLENFLOH in ${engine}${headed ? ' under Xvfb' : ', headless'}, ${seconds} s of each`);
    describe('title', title);
    describe('level 1, with sound', level);
    console.log(`  opening the page to the title: median ${median(online)} ms of ${kLoads} (${online.join(', ')})`);
    console.log(`  again with no network (the offline copy): median ${median(offline)} ms (${offline.join(', ')})`);
  } finally {
    await browser.close();
    server.close();
  }
}

for (const engine of chosen) await benchEngine(engine);

// What the page loads: every file of the site, which the offline copy keeps.
let bytes = 0, compressed = 0;
for (const file of readdirSync(webDir)) {
  const path = join(webDir, file);
  if (!statSync(path).isFile()) continue;
  bytes += statSync(path).size;
  compressed += gzipSync(readFileSync(path), { level: 9 }).length;
}
console.log(`what the page loads: ${(bytes / 1024).toFixed(0)} KB, ${(compressed / 1024).toFixed(0)} KB compressed (gzip -9)`);
