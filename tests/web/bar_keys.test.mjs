// The bar from the keyboard, in both engines: Ctrl+B takes the focus to it,
// Tab and Enter are the browser's there, Esc goes back to the picture, and
// the game sees none of these keys; the notes and marks are said to a
// screen reader.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { engines, launch, openGame, run, serve, waitForRun } from './harness.mjs';

let server;
const browsers = {};
before(async () => {
  server = await serve();
  for (const engine of engines) browsers[engine] = await launch([], { engine });
});
after(async () => { await Promise.all(Object.values(browsers).map((b) => b.close())); server.close(); });

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
const spoken = (page) => page.$eval('#spoken', (region) => region.textContent);
const chord = async (page, key) => {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
};

for (const engine of engines) {
  test(`${engine}: Ctrl+B, Tab and Enter press a bar button, Esc goes back, the game sees none of them; notes and marks are spoken`, async () => {
    const { page, errors } = await openGame(browsers[engine], server.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
    const since = (await run(page)).now;
    await chord(page, 'KeyB');
    assert.equal(await focused(page), 'Pause');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'mute');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true');
    assert.equal(await focused(page), 'screen', 'back to the picture after the press');
    await chord(page, 'KeyB');
    await page.keyboard.press('Tab');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'false');
    await chord(page, 'KeyB');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'screen');
    // "Letzte Partie" by its own key: none is finished yet.
    await chord(page, 'KeyE');
    await page.waitForFunction(() => document.getElementById('recordings-note').textContent === 'Noch keine beendete Partie.');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual((await run(page)).keys.filter(([t]) => t > since), []);
    // The note, and the mark on the picture, go to the screen reader.
    assert.equal(await spoken(page), 'Noch keine beendete Partie.');
    await chord(page, 'KeyP');
    await page.waitForFunction(() => document.getElementById('spoken').textContent === 'PAUSE');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// The page speaks the browser's first language if it is German or unknown,
// English for any other, until the player chooses with the bar's button;
// the choice holds across a reload, for the page and the program alike.
test('the page\'s language follows the browser\'s first, and the player\'s choice is kept', async () => {
  const { page, errors } = await openGame(browsers.chromium, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  const kChoices = [[['de-DE', 'en'], 'de'], [['de'], 'de'], [['DE-ch'], 'de'], [[], 'de'], [[''], 'de'],
                    [['en-US', 'de'], 'en'], [['fr-FR', 'de-DE'], 'en'], [['dsb'], 'en']];
  for (const [tags, language] of kChoices) {
    assert.equal(await page.evaluate((t) => window.wellenflohStart.languageOf(t), tags), language, tags.join());
  }
  const said = () => page.evaluate(() => [document.documentElement.lang, document.getElementById('more').textContent,
                                         document.getElementById('language').textContent]);
  assert.deepEqual(await said(), ['de', 'Mehr', 'English']);
  await page.click('#more');
  await page.click('#language');
  assert.deepEqual(await said(), ['en', 'More', 'Deutsch']);
  await chord(page, 'KeyM');
  await page.waitForFunction(() => document.getElementById('spoken').textContent === 'Sound off');
  await page.reload();
  await waitForRun(page, (r) => r.loop === 'menu');
  assert.deepEqual(await said(), ['en', 'More', 'Deutsch']);
  await chord(page, 'KeyM');
  await page.waitForFunction(() => /^Volume \d+ %$/.test(document.getElementById('spoken').textContent));
  await chord(page, 'KeyG');
  assert.deepEqual(await said(), ['de', 'Mehr', 'English']);
  assert.deepEqual(errors, []);
  await page.close();
});
