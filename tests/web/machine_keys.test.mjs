// The machine's comforts on the page: held keys repeat as a PC's do, the
// pause stops the clock and swallows the key that ends it, the loudness
// keys mute and are kept from the browser; none of them reaches the game.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { differingPixels, launch, openGame, run, serve, shownPage, simFramePicture, waitForRun } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); server.close(); });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kRightScan = 0x4D;
// The page rows the mark covers on the tests' 1024 x 768 canvas, and some.
const kRowsUnderMark = 10;

// Whether the canvas's top left corner shows the mark: its black box, and
// white ink in it.
function markShown(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const scale = Math.max(1, Math.floor(canvas.width / 640));
    const pixels = canvas.getContext('2d').getImageData(4 * scale, 4 * scale, 40 * scale, 16 * scale).data;
    let box = true, ink = false;
    for (let i = 0; i < pixels.length; i += 4) {
      const white = pixels[i] === 255 && pixels[i + 1] === 255 && pixels[i + 2] === 255;
      const black = pixels[i] === 0 && pixels[i + 1] === 0 && pixels[i + 2] === 0;
      ink ||= white;
      box &&= white || black;
    }
    return box && ink;
  });
}

test('a held key repeats after half a second, one stroke at a time, and stops on release', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.keyboard.down('ArrowRight');
  await sleep(2000);
  await page.keyboard.up('ArrowRight');
  const released = (await run(page)).now;
  await sleep(600);
  const rights = (await run(page)).keys.filter(([, , scan]) => scan === kRightScan).map(([t]) => t);
  const afterPress = rights.map((t) => (t - rights[0]) / 1000);
  // The press, the first repeat at 500 ms, then one whenever the menu has
  // read the one before (every other frame, about 330 ms), never faster than
  // 10.9 a second.
  assert.ok(afterPress[1] >= 490 && afterPress[1] < 700, `strokes at ${afterPress} ms`);
  assert.ok(rights.length >= 4 && rights.length <= 17, `strokes at ${afterPress} ms`);
  assert.ok(afterPress.slice(1).every((t, i) => t - afterPress[i] >= 90), `strokes at ${afterPress} ms`);
  assert.ok(rights.at(-1) <= released + 200000, `a stroke ${(rights.at(-1) - released) / 1000} ms after release`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page that loses the keys lets go of the held one', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.keyboard.down('ArrowRight');
  await sleep(200);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const blurred = (await run(page)).now;
  await sleep(800);
  const rights = (await run(page)).keys.filter(([, , scan]) => scan === kRightScan);
  assert.equal(rights.length, 1, 'only the press');
  assert.ok(rights[0][0] < blurred);
  await page.keyboard.up('ArrowRight');
  assert.deepEqual(errors, []);
  await page.close();
});

for (const pause of [['Pause'], ['Control', 'KeyP']]) {
  test(`${pause.join('+')} stops the clock with a mark; the next key goes on and is not typed`, async () => {
    const { page, errors } = await openGame(browser, server.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
    for (const key of pause) await page.keyboard.down(key);
    for (const key of pause.reverse()) await page.keyboard.up(key);
    await sleep(200);
    const paused = await run(page);
    await sleep(800);
    const still = await shownPage(page);
    assert.equal(still.run.frameEnds.length, paused.frameEnds.length, 'no frame ran in the pause');
    assert.equal(still.run.now, paused.now, 'the clock stood still');
    assert.ok(await markShown(page), 'the pause mark shows');
    // Under the mark the page is the game's, as the sim draws it (the fish
    // below may be caught half drawn by a pause in the middle of a frame).
    const expected = simFramePicture('', 'menu', still.run.frame + 1);
    assert.equal(differingPixels(still.page, expected, 0, kRowsUnderMark - 1), 0,
                 'the mark lies on the canvas, not on the page');
    const typed = still.run.keys.length;
    await page.keyboard.press('KeyA');
    const resumed = await waitForRun(page, (r) => r.frameEnds.length > paused.frameEnds.length + 2);
    assert.equal(resumed.keys.length, typed, 'the key that ended the pause was not typed');
    const periods = resumed.frameEnds.slice(1).map((t, i) => t - resumed.frameEnds[i]);
    assert.ok(Math.max(...periods) < 400000, `frame periods ${periods}`);
    assert.ok(!(await markShown(page)), 'the mark is gone');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('Ctrl+M mutes the speaker and brings it back; the loudness keys are kept from the browser and the game', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  await page.evaluate(() => {
    window.keptFromBrowser = [];
    window.addEventListener('keydown', (e) => { if (e.ctrlKey && e.key !== 'Control') window.keptFromBrowser.push(e.defaultPrevented); });
  });
  await page.keyboard.press('ArrowLeft');  // sound on
  const peak = () => page.evaluate(() => window.wellenflohTest.sound().peak);
  const sounds = () => page.waitForFunction(() => window.wellenflohTest.sound().peak > 0.05, { timeout: 5000 });
  await sounds();
  const typed = (await run(page)).keys.length;
  const ctrl = async (key) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  await ctrl('KeyM');
  assert.ok(await markShown(page).then((shown) => shown || sleep(100).then(() => markShown(page))),
            'the loudness shows');
  await page.waitForFunction(() => window.wellenflohTest.sound().peak < 0.001, { timeout: 3000 });
  await sleep(1000);  // the tune plays on, unheard
  assert.ok(await peak() < 0.001);
  await ctrl('KeyM');
  await sounds();
  // Softer by three steps: from 50 % to 20 %, a wave of a sixteenth the height.
  for (let i = 0; i < 3; ++i) await ctrl('Minus');
  await page.waitForFunction(() => window.wellenflohTest.sound().peak < 0.02, { timeout: 3000 });
  for (const key of ['Equal', 'NumpadAdd', 'NumpadAdd']) await ctrl(key);
  await sounds();
  assert.deepEqual(await page.evaluate(() => window.keptFromBrowser), Array(8).fill(true));
  assert.equal((await run(page)).keys.length, typed, 'no loudness key reached the game');
  await sleep(1700);
  assert.ok(!(await markShown(page)), 'the loudness mark went after a moment');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the loudness and mute last across a reload, and the bar\'s buttons set them as the keys do', async () => {
  const { page, errors } = await openGame(browser, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  const ctrl = async (key) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  // Softer by three steps, to 20 %, then muted by the bar's button.
  for (let i = 0; i < 3; ++i) await ctrl('Minus');
  // The button's key reaches the program when it next wakes, and the program
  // says it is muted.
  await page.click('#mute');
  await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true',
    { timeout: 5000 });
  await page.reload();
  await waitForRun(page, (r) => r.loop === 'menu');
  assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true');
  await page.keyboard.press('ArrowLeft');  // sound on
  await page.waitForFunction(() => window.wellenflohTest.sound().state === 'running', { timeout: 5000 });
  await sleep(1000);
  assert.ok(await page.evaluate(() => window.wellenflohTest.sound().peak) < 0.001, 'still muted');
  await page.click('#mute');
  await page.waitForFunction(() => window.wellenflohTest.sound().peak > 0.005, { timeout: 5000 });
  await sleep(1000);
  assert.ok(await page.evaluate(() => window.wellenflohTest.sound().peak) < 0.02, 'still at 20 %');
  assert.deepEqual(errors, []);
  await page.evaluate(() => localStorage.clear());  // the other tests' loudness
  await page.close();
});

test('Ctrl+S offers the picture as the player sees it as a PNG download, not the browser\'s page', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'wellenfloh-shots-'));
  try {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    const { page, errors } = await openGame(browser, server.url);
    await waitForRun(page, (r) => r.loop === 'menu');
    const typed = (await run(page)).keys.length;
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Control');
    let files = [];
    for (let i = 0; i < 50 && !files.some((f) => f.endsWith('.png')); ++i) {
      await sleep(100);
      files = readdirSync(folder);
    }
    assert.equal(files.length, 1, `downloads: ${files}`);
    assert.match(files[0], /^wellenfloh-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png$/);
    const png = readFileSync(join(folder, files[0]));
    const canvas = await page.$eval('#screen', (c) => [c.width, c.height]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], canvas);
    assert.ok(await markShown(page), 'the note says the picture was saved');
    assert.equal((await run(page)).keys.length, typed, 'Ctrl+S did not reach the game');
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
