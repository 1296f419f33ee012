// The page's Bestenliste: a game played to its end in the page is kept with
// the score the sim's --verify proves of its recording, listed in the panel,
// and "Ansehen" replays it to its last picture, in Chromium and Firefox.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { engines, gameDir, launch, launchFirefox, openGame, serve, simPath, waitForRun } from './harness.mjs';

let server, browsers, work;
before(async () => {
  server = await serve();
  browsers = { chromium: await launch(), firefox: await launchFirefox() };
  work = mkdtempSync(join(tmpdir(), 'wellenfloh-best-'));
});
after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

function simProof(bytes) {
  const file = join(work, 'game.wfr');
  writeFileSync(file, bytes);
  return JSON.parse(spawnSync(simPath, ['--verify', file], { cwd: gameDir, encoding: 'utf8' }).stdout);
}

// The two engines play side by side: a game over takes a minute and more.
describe('Bestenliste', { concurrency: 2 }, () => {
  for (const name of engines) {
    test(`${name}: a game played to its end is kept with its proven score and replays to its end`, async () => {
      const { page, errors } = await openGame(browsers[name], server.url);
      await waitForRun(page, (r) => r.loop === 'menu');
      await page.focus('#screen');
      await page.keyboard.press('Enter');
      await waitForRun(page, (r) => r.loop === 'level', 90000);
      // No key: the fish are gone after about a minute.
      await waitForRun(page, (r) => !r.running, 150000);
      await page.waitForFunction(() => window.wellenflohBest.settled().then((runs) => runs.length === 1),
                                 { timeout: 20000, polling: 500 });
      const [kept] = await page.evaluate(() => window.wellenflohBest.settled());
      const last = await page.evaluate(() => window.wellenflohRecordings.stored('last'));
      const proof = simProof(Uint8Array.from(last));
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
