// Recordings in the page for the end-to-end tests of the window:
//   node page_recordings.mjs replay FILE       replays FILE in Chromium and
//       in Firefox and prints what the page says of each, a line each
//   node page_recordings.mjs record FRAMES FILE   plays the title in
//       Chromium for FRAMES frames, saves the run with Ctrl+A into FILE
import { readFileSync, writeFileSync } from 'node:fs';
import { launch, launchFirefox, openGame, replayInPage, serve, waitForRun } from './harness.mjs';

const [command, ...args] = process.argv.slice(2);
const server = await serve();

async function replay(file) {
  const bytes = readFileSync(file);
  for (const [name, start] of [['chromium', launch], ['firefox', launchFirefox]]) {
    const browser = await start();
    try {
      const { report, errors } = await replayInPage(browser, server.url, bytes);
      console.log(`${name}: ${report}${errors.length ? ' errors: ' + errors.join('; ') : ''}`);
    } finally {
      await browser.close();
    }
  }
}

async function record(frames, file) {
  const browser = await launch();
  try {
    const { page } = await openGame(browser, server.url);
    await waitForRun(page, (r) => r.frameEnds.length >= frames);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.wellenflohRecordings.lastDownload() !== null);
    const saved = await page.evaluate(() => window.wellenflohRecordings.lastDownload());
    writeFileSync(file, Buffer.from(saved.bytes));
  } finally {
    await browser.close();
  }
}

try {
  if (command === 'replay') await replay(args[0]);
  else if (command === 'record') await record(Number(args[0]), args[1]);
  else throw new Error('usage: page_recordings.mjs replay FILE | record FRAMES FILE');
} finally {
  server.close();
}
