// The page's Bestenliste: a game played to its end in the page is kept with
// the score the sim's --verify proves of its recording, listed in the panel,
// and "Ansehen" replays it to its last picture, in Chromium and Firefox.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { engines, launch, launchFirefox, openGame, playGameOver, serve, simProof, waitForRun } from './harness.mjs';

let server, browsers;
before(async () => {
  server = await serve();
  browsers = { chromium: await launch(), firefox: await launchFirefox() };
});
after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  server.close();
});

// The two engines play side by side: a game over takes a minute and more.
describe('Bestenliste', { concurrency: 2 }, () => {
  for (const name of engines) {
    test(`${name}: a game played to its end is kept with its proven score and replays to its end`, async () => {
      const { page, errors } = await openGame(browsers[name], server.url);
      const proof = simProof(await playGameOver(page));
      const [kept] = await page.evaluate(() => window.wellenflohBest.settled());
      assert.equal(kept.score, proof.score);
      assert.equal(kept.checksum, proof.checksum);
      assert.equal(kept.gameMs, proof.game_ms);
      await page.evaluate(() => window.wellenflohBest.open());
      if (process.env.WELLENFLOH_SHOTS) {
        await page.screenshot({ path: `${process.env.WELLENFLOH_SHOTS}/best-${name}-desktop.png` });
        await page.setViewport({ width: 390, height: 844 });
        await page.screenshot({ path: `${process.env.WELLENFLOH_SHOTS}/best-${name}-phone.png` });
      }
      const [watch] = await page.$$('xpath/.//button[text()="Ansehen"]');
      await watch.click();
      await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
      for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
      await page.waitForFunction(() => /zu Ende/.test(window.wellenflohRecordings.state().report), { timeout: 60000 });
      await waitForRun(page, (r) => !r.running);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
