// What both engines do alike: the title picture the sim draws, the text
// screen on the canvas within a frame of the program's end, and the page
// served cross-origin isolated as make serve-web serves it. Firefox here has
// no sound device, so its sound never starts: the bar says so.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { differingPixels, engines, launch, openGame, serve, shownPage, simFramePicture, waitForRun } from './harness.mjs';

let server, isolatedServer;
const browsers = {};
before(async () => {
  server = await serve();
  isolatedServer = await serve({ isolated: true });
  await Promise.all(engines.map(async (engine) => { browsers[engine] = await launch([], { engine }); }));
});
after(async () => {
  await Promise.all(Object.values(browsers).map((b) => b.close()));
  server.close();
  isolatedServer.close();
});

const kFrameMs = 165;

for (const engine of engines) {
  test(`${engine}: the title picture is the sim's; after "Ende" the canvas shows the text screen within a frame`, async () => {
    const { page, errors } = await openGame(browsers[engine], server.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 3);
    const shown = await shownPage(page);
    assert.equal(differingPixels(shown.page, simFramePicture('', 'menu', shown.run.frame + 1)), 0);

    // From the moment the page hears of the end to the first drawn frame of
    // the canvas that is the text screen: black but for its grey letters.
    await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const note = document.getElementById('end-note');
      const textShown = () => {
        const { data } = canvas.getContext('2d').getImageData(0, canvas.height >> 1, canvas.width, 1);
        let black = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] === 0) ++black;
        return black > 0.8 * canvas.width;
      };
      window.textScreenLag = new Promise((resolve) => {
        new MutationObserver(() => {
          if (note.hidden) return;
          const ended = performance.now();
          const look = () => (textShown() ? resolve(performance.now() - ended) : requestAnimationFrame(look));
          look();
        }).observe(note, { attributes: true });
      });
    });
    for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
    const lag = await page.evaluate(() => window.textScreenLag);
    assert.ok(lag <= kFrameMs, `the text screen came ${lag} ms after the end`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('firefox without a sound device: the bar says the sound cannot start', async () => {
  const { page } = await openGame(browsers.firefox, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => {
    const note = document.getElementById('sound-note');
    return !note.hidden && note.textContent.startsWith('Kein Ton');
  }, { timeout: 5000 });
  await page.close();
});

// Isolated, every file of the page must still load (the worklet, the
// offline copy's worker), and the clock is finer than a millisecond, which
// Firefox's is not otherwise.
for (const engine of engines) {
  test(`${engine}, served cross-origin isolated: the page plays, with a clock finer than a millisecond`, async () => {
    const { page, errors } = await openGame(browsers[engine], isolatedServer.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
    const clock = await page.evaluate(() => {
      let finest = Infinity, last = performance.now();
      for (let i = 0; i < 100000; ++i) {
        const now = performance.now();
        if (now !== last) finest = Math.min(finest, now - last);
        last = now;
      }
      return { isolated: window.crossOriginIsolated, finest };
    });
    assert.deepEqual(clock.isolated, true);
    assert.ok(clock.finest < 0.5, `the clock's step is ${clock.finest} ms`);
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => window.wellenflohTest.sound().state !== 'none');
    const kept = await page.evaluate(() => Promise.race([
      navigator.serviceWorker.ready.then((registration) => !!registration.active),
      new Promise((resolve) => setTimeout(() => resolve(false), 10000))]));
    assert.ok(kept, 'no offline copy');
    // No failure of the worklet shows in the bar.
    assert.ok(!(await page.$eval('#sound-note', (note) => note.textContent.includes('speaker-worklet'))));
    assert.deepEqual(errors, []);
    await page.close();
  });
}
