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

// The same rules as the window's text screen: the machine keys work, Esc and
// other keys leave it as it is (the page has no window to close), a pause
// is ended by the next key, and Enter plays again.
test('after the program the machine keys work, and only Enter starts it again', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await waitForRun(page, (r) => !r.running);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true',
    { timeout: 5000 });
  await page.keyboard.press('Escape');
  await page.keyboard.press('KeyQ');
  await page.keyboard.press('Pause');
  await page.keyboard.press('Enter');  // ends the pause, and only that
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.ok(!(await run(page)).running, 'a key but Enter, or the Enter that ended a pause, started it again');
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.running && r.loop === 'menu');
  assert.deepEqual(errors, []);
  await page.evaluate(() => localStorage.clear());  // the other tests' loudness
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
  // Two seconds of the tune, every change heard on time.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const sound = await page.evaluate(() => window.wellenflohTest.sound());
  assert.equal(sound.state, 'running');
  assert.equal(sound.late, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the sound rests while the speaker is silent and goes on with the next tone', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.keyboard.press('ArrowLeft');
  const sound = () => page.evaluate(() => window.wellenflohTest.sound());
  await page.waitForFunction(() => window.wellenflohTest.sound().peak > 0.05, { timeout: 5000 });
  // Paused, the game is silent: the audio context rests a second later.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyP');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => window.wellenflohTest.sound().state === 'suspended', { timeout: 3000 });
  assert.ok((await sound()).resting);
  await page.keyboard.press('ArrowLeft');  // goes on, with the tune
  await page.waitForFunction(() => window.wellenflohTest.sound().state === 'running', { timeout: 1000 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const after = await sound();
  assert.ok(!after.resting && after.peak > 0.05, JSON.stringify(after));
  assert.equal(after.late, 0);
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

test('typed text reaches the game as the PC typed it: umlauts do, characters it lacked do not', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');  // "Information": the box waits for any key
  const frameWhileOpen = async () => {
    const a = await run(page);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const b = await run(page);
    return a.frameEnds.length === b.frameEnds.length;
  };
  await new Promise((resolve) => setTimeout(resolve, 500));  // two frames: the menu takes both keys
  assert.ok(await frameWhileOpen(), 'the information box is open');
  // As a German keyboard types them.
  const cdp = await page.createCDPSession();
  const type = async (key, code) => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text: key });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
  };
  await type('€', 'KeyE');  // no character of code page 437
  assert.ok(await frameWhileOpen(), 'the box is still open');
  await type('ä', 'Quote');
  const before = await run(page);
  await waitForRun(page, (r) => r.frameEnds.length > before.frameEnds.length + 2);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Alt+Enter and the button switch fullscreen; the picture fills the screen at 4:3', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  const fullscreen = (on) => page.waitForFunction((want) => (document.fullscreenElement !== null) === want,
                                                  { timeout: 5000 }, on);
  await altEnter();
  await fullscreen(true);
  assert.equal((await run(page)).loop, 'menu', 'Alt+Enter is the machine\'s, not the game\'s');
  await page.waitForFunction(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    return Math.abs(c.width / c.height - 4 / 3) < 0.01 &&
           (Math.abs(c.width - innerWidth) < 2 || Math.abs(c.height - innerHeight) < 2);
  }, { timeout: 5000 });
  await altEnter();
  await fullscreen(false);
  // The browser refuses a new request while it is still leaving fullscreen:
  // the button is clicked once the window's picture and bar are back.
  await page.waitForFunction(() => {
    const bar = document.getElementById('bar').getBoundingClientRect();
    return bar.height > 0 && document.getElementById('screen').getBoundingClientRect().bottom <= bar.top + 1;
  }, { timeout: 5000 });
  await page.click('#fullscreen');
  await fullscreen(true);
  await page.evaluate(() => document.exitFullscreen());
  await fullscreen(false);
  assert.deepEqual(errors, []);
  await page.close();
});
