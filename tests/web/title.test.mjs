// The title and menu in a real browser: the picture the sim draws, the way
// out by "Ende" to the text screen and back in, floods of keys, the sound.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { differingPixels, launch, openGame, run, serve, shownPage, simFramePicture, waitForRun } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); server.close(); });

const kBanner = ['KNOPFWERKE Software & CO.', '(C) 1991 Knopfwerke. Alle Rechte vorbehalten.'];

test('the title picture is the sim\'s, pixel for pixel', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 3);
  const shown = await shownPage(page);
  assert.equal(shown.run.loop, 'menu');
  // Read while the next frame waits for its end.
  const expected = simFramePicture('', 'menu', shown.run.frame + 1);
  assert.equal(differingPixels(shown.page, expected), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Right Right Enter ends the program on the banner; Enter starts it again', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await waitForRun(page, (r) => !r.running);
  const text = await page.evaluate(() => window.wellenflohTest.text());
  for (const line of kBanner) assert.ok(text.includes(line), `text screen: ${text}`);
  assert.ok(await page.$eval('#end-note', (note) => !note.hidden));
  const shown = await shownPage(page);
  assert.ok(shown.page.some((p) => p === 7), 'the text screen is drawn');
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.running && r.loop === 'menu' && r.frame >= 2);
  assert.ok(await page.$eval('#end-note', (note) => note.hidden));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a flood of keys does no harm', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  // No Enter: the menu takes the rest as nothing, and the program runs on.
  const keys = ['ArrowLeft', 'ArrowUp', 'ArrowDown', 'Space', 'Escape', 'Tab', 'Backspace', 'F1',
                'Numpad4', 'Home', 'KeyA', 'KeyZ', 'Digit7', 'Minus', 'Equal', 'Quote', 'BracketLeft'];
  for (let i = 0; i < 400; ++i) await page.keyboard.press(keys[i % keys.length]);
  await page.keyboard.type('äöüßÄÖÜ+-€');
  const before = await run(page);
  const later = await waitForRun(page, (r) => r.frameEnds.length > before.frameEnds.length + 3);
  assert.ok(later.running);
  assert.deepEqual(errors, []);
  await page.close();
});

test('sound starts with the first key and plays the tune', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  assert.equal((await page.evaluate(() => window.wellenflohTest.sound())).state, 'none');
  assert.ok(await page.$eval('#sound-note', (note) => !note.hidden));
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => {
    const s = window.wellenflohTest.sound();
    return s.state === 'running' && s.peak > 0.05;
  }, { timeout: 5000 });
  assert.ok(await page.$eval('#sound-note', (note) => note.hidden));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a hidden tab stops the clock; the game goes on where it was', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hidden = await run(page);
  await new Promise((resolve) => setTimeout(resolve, 700));
  const still = await run(page);
  assert.equal(still.frame, hidden.frame);
  await setHidden(false);
  const resumed = await waitForRun(page, (r) => r.frame >= hidden.frame + 2);
  // No frame lasted the hidden spell.
  const periods = resumed.frameEnds.slice(1).map((t, i) => t - resumed.frameEnds[i]);
  assert.ok(Math.max(...periods) < 400000, `frame periods ${periods}`);
  assert.deepEqual(errors, []);
  await page.close();
});
