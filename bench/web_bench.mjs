// The browser build on this machine: the menu's frame period, the CPU of
// the browser's processes while the title shows, the time from opening the
// page to the title, and the size of what the page loads. Headless by
// default; --headed shows a real window (run it under xvfb-run).
//
//   node bench/web_bench.mjs [--headed] [--seconds N]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openGame, run, serve, waitForRun, webDir } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const headed = args.includes('--headed');
const seconds = Number(args[args.indexOf('--seconds') + 1]) || 60;
const kLoads = 7;
const kSettleSeconds = 5;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];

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

const server = await serve();
const browser = await launch([], { headless: !headed });
try {
  // Opening the page to the title: the first frame of the menu.
  const loads = [];
  for (let i = 0; i < kLoads; ++i) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 800 });
    const start = Date.now();
    await page.goto(server.url + '?testhook', { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.wellenflohTest && window.wellenflohTest.ready() &&
                                     window.wellenflohTest.run().loop === 'menu', { polling: 5 });
    loads.push(Date.now() - start);
    await page.close();
  }

  // The title for a while, in a tab of its own.
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 5);
  // The start's one-time work (compiling the WebAssembly's optimised tier,
  // the closed tabs' clean-up) is over after a few seconds.
  await new Promise((resolve) => setTimeout(resolve, kSettleSeconds * 1000));
  const pid = browser.process().pid;
  const cpuStart = cpuTicks(pid);
  const wallStart = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const cpu = (cpuTicks(pid) - cpuStart) / kTicksPerSecond / ((Date.now() - wallStart) / 1000);
  const ends = (await run(page)).frameEnds;
  const periods = ends.slice(1).map((t, i) => (t - ends[i]) / 1000).slice(2);
  if (errors.length) console.log('console errors:', errors);

  // What the page loads (the speaker's worklet after the first key).
  let bytes = 0, compressed = 0;
  for (const file of readdirSync(webDir)) {
    const path = join(webDir, file);
    if (!statSync(path).isFile()) continue;
    bytes += statSync(path).size;
    compressed += gzipSync(readFileSync(path), { level: 9 }).length;
  }

  console.log(`WELLENFLOH in ${headed ? 'Chromium under Xvfb' : 'headless Chromium'}, ${seconds} s of title`);
  console.log(`  menu frame period: median ${median(periods).toFixed(2)} ms, ` +
              `99th percentile ${percentile(periods, 0.99).toFixed(2)} ms, ` +
              `range ${Math.min(...periods).toFixed(2)}..${Math.max(...periods).toFixed(2)} ms over ${periods.length} frames`);
  console.log(`  CPU of the browser's processes: ${(cpu * 100).toFixed(1)} % of one core`);
  console.log(`  opening the page to the title: median ${median(loads)} ms of ${kLoads} (${loads.join(', ')})`);
  console.log(`  what the page loads: ${(bytes / 1024).toFixed(0)} KB, ${(compressed / 1024).toFixed(0)} KB compressed (gzip -9)`);
} finally {
  await browser.close();
  server.close();
}
