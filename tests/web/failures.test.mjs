// A page that cannot run says what to do, and never leaves a blank canvas.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { launch, serve, webDir } from './harness.mjs';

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
  const machineHidden = await page.$eval('#machine', (m) => m.hidden);
  await page.close();
  return { message, machineHidden };
}

const cases = [
  { name: 'opened from file://', file: true, says: /Webserver/ },
  { name: 'a browser without WebAssembly', beforeLoad: () => { delete window.WebAssembly; }, says: /WebAssembly/ },
  { name: 'the game\'s data missing', missing: ['wellenfloh.data'], says: /make serve-web/ },
  { name: 'the WebAssembly missing', missing: ['wellenfloh.wasm'], says: /make serve-web/ },
  { name: 'the program\'s script missing', missing: ['wellenfloh.js'], says: /wellenfloh\.js/ },
];

for (const c of cases) {
  test(`${c.name}: the page says what to do`, async () => {
    const server = c.file ? null : await serve({ missing: c.missing || [] });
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
