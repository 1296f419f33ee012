// docs/web.png, the README's picture of the page, is written here from the
// page as it is: the title at 4:3 in a Chromium tab of 960 x 752, its bar
// below. So it follows every change of the page and cannot go stale; git
// shows when it changed.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { launch, openGame, run, serve, waitForRun } from './harness.mjs';

const picture = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs', 'web.png');

let server, browser;
before(async () => { server = await serve({ isolated: true }); browser = await launch(); });
after(async () => { await browser.close(); server.close(); });

// The title's fish swims: the picture is taken within one frame of the menu,
// always the same, so that an unchanged page gives the same picture.
const kFrame = 12;

test('docs/web.png is the page as it looks now', async () => {
  for (let attempt = 0; ; ++attempt) {
    const { page, errors } = await openGame(browser, server.url, { viewport: { width: 960, height: 752 } });
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame === kFrame);
    const shot = await page.screenshot({ type: 'png' });
    const still = (await run(page)).frame === kFrame;
    assert.deepEqual(errors, []);
    await page.close();
    if (still) {
      writeFileSync(picture, shot);
      return;
    }
    assert.ok(attempt < 5, 'the picture was never taken within one frame');
  }
});
