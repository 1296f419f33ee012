// Enter in the menu: through the start animation into level 1, whose status
// line is the sim's.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { differingPixels, launch, openGame, serve, shownPage, simFramePicture, waitForRun } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); server.close(); });

const kStatusBandRows = 9;

test('Enter leads through the start animation into level 1 with its status line', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.loop === 'start-dots', 5000);
  const shown = await waitForRun(page, (r) => r.loop === 'level' && r.frame >= 2, 45000)
    .then(() => shownPage(page));
  assert.equal(shown.run.loop, 'level');
  // The reef's objects come at random; the status line is the same in every game.
  const expected = simFramePicture('100:Enter', 'level', shown.run.frame + 1);
  assert.equal(differingPixels(shown.page, expected, 0, kStatusBandRows - 1), 0);
  assert.ok(shown.page.slice(0, 640 * kStatusBandRows).some((p) => p !== shown.page[0]),
            'the status line has its text');
  assert.deepEqual(errors, []);
  await page.close();
});
