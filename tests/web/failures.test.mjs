// A page that cannot run says what to do, and never leaves a blank canvas.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { engines, launch, root, serve, webDir } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// The message the page shows, once it shows one.
async function messageOf(url, { beforeLoad } = {}) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  await page.waitForSelector('#message', { visible: true, timeout: 10000 });
  const message = await page.$eval('#message', (m) => m.textContent);
  // One message, in the page's words: none of the build tool's.
  assert.doesNotMatch(message, /Aborted|ASSERTIONS|Uncaught/);
  const machineHidden = await page.$eval('#machine', (m) => m.hidden);
  await page.close();
  return { message, machineHidden };
}

const cases = [
  { name: 'opened from file://', file: true, says: /Webserver/ },
  { name: 'a browser without WebAssembly', beforeLoad: () => { delete window.WebAssembly; }, says: /WebAssembly/ },
  { name: 'the WebAssembly missing', missing: ['wellenfloh.wasm'], says: /Die Datei wellenfloh\.wasm fehlt.*neu laden/ },
  { name: 'the program\'s script missing', missing: ['wellenfloh.js'], says: /Die Datei wellenfloh\.js fehlt/ },
  { name: 'a module of the page missing', missing: ['page-touch.js'], says: /Die Datei page-touch\.js fehlt/ },
];

// The content-security policy the README gives for hosting the page.
const kPolicy = readFileSync(join(root, 'README.md'), 'utf8').match(/Content-Security-Policy: ([^\n`]+)/)[1];

for (const c of cases) {
  test(`${c.name}: the page says what to do`, async () => {
    const server = c.file ? null : await serve({ missing: c.missing || [],
                                                 headers: { 'Content-Security-Policy': kPolicy } });
    try {
      const url = c.file ? pathToFileURL(join(webDir, 'index.html')).href : server.url;
      const { message, machineHidden } = await messageOf(url, c);
      assert.match(message, c.says);
      assert.ok(machineHidden);
    } finally {
      if (server) server.close();
    }
  });
}

for (const file of ['speaker-worklet.js', 'speaker-synth.wasm']) {
  test(`${file} missing: the game plays, and the bar says why there is no sound`, async () => {
    const server = await serve({ missing: [file] });
    try {
      const page = await browser.newPage();
      await page.goto(server.url + '?testhook');
      await page.waitForFunction(() => window.wellenflohTest && window.wellenflohTest.ready());
      await page.keyboard.press('ArrowLeft');
      await page.waitForFunction((f) => document.getElementById('sound-note').textContent.includes(`Die Datei ${f} fehlt`),
                                 { timeout: 5000 }, file);
      assert.ok(await page.$eval('#sound-note', (note) => !note.hidden));
      assert.ok(await page.$eval('#message', (m) => getComputedStyle(m).display === 'none'));
      await page.close();
    } finally {
      server.close();
    }
  });
}

for (const engine of engines) {
  test(`${engine}: under the README's content-security policy the game plays, and an error it survives is told in the bar`, async () => {
    const server = await serve({ headers: { 'Content-Security-Policy': kPolicy } });
    const browser = await launch([], { engine });
    try {
      const page = await browser.newPage();
      const refused = [];
      page.on('console', (message) => { if (/Content.Security.Policy|Refused/i.test(message.text())) refused.push(message.text()); });
      await page.goto(server.url + '?testhook');
      await page.waitForFunction(() => window.wellenflohTest && window.wellenflohTest.ready());
      const running = () => page.evaluate(() => window.wellenflohTest.run());
      await page.waitForFunction(() => window.wellenflohTest.run().loop === 'menu');
      const before = await running();
      await page.evaluate(() => setTimeout(() => { throw new Error('Test'); }));
      await page.waitForFunction(() => !document.getElementById('trouble-note').hidden, { timeout: 5000 });
      assert.equal(await page.$eval('#trouble-note', (n) => n.textContent), 'Ein Fehler ist aufgetreten, das Spiel läuft weiter.');
      await new Promise((resolve) => setTimeout(resolve, 300));
      const after = await running();
      assert.ok(after.running && after.now > before.now && after.frameEnds.length > 0);
      assert.ok(await page.$eval('#message', (m) => getComputedStyle(m).display === 'none'), 'no failure message');
      // The speaker's synthesizer is compiled on the audio thread under the
      // same policy (Firefox here has no sound device).
      if (engine === 'chromium') {
        await page.keyboard.press('ArrowLeft');
        await page.waitForFunction(() => window.wellenflohTest.sound().peak > 0.05, { timeout: 5000 });
      }
      assert.deepEqual(refused, []);
      await page.close();
    } finally {
      await browser.close();
      server.close();
    }
  });
}
