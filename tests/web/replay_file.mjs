// Replays a recording file in the page, in Chromium and in Firefox, and
// prints what the page says of each replay, a line each:
//   node replay_file.mjs FILE
import { readFileSync } from 'node:fs';
import { launch, launchFirefox, replayInPage, serve } from './harness.mjs';

const bytes = readFileSync(process.argv[2]);
const server = await serve();
try {
  for (const [name, start] of [['chromium', launch], ['firefox', launchFirefox]]) {
    const browser = await start();
    try {
      const { report, errors } = await replayInPage(browser, server.url, bytes);
      console.log(`${name}: ${report}${errors.length ? ' errors: ' + errors.join('; ') : ''}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
