// The installable app: after one visit the page starts with no network, in
// both engines, from a folder of a site as it is put on one; a new version
// on the site is used from the next start on, never mixed with the old; the
// manifest names its icons, all of which are there.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { engines, launch, openGame, serve, waitForRun, webDir } from './harness.mjs';

let server;
const browsers = {};
before(async () => {
  server = await serve({ base: '/spiele/wellenfloh/' });
  await Promise.all(engines.map(async (engine) => { browsers[engine] = await launch([], { engine }); }));
});
after(async () => {
  await Promise.all(Object.values(browsers).map((b) => b.close()));
  server.close();
});

for (const engine of engines) {
  test(`${engine}: after one visit the game starts offline`, async () => {
    server.up();
    const { page } = await openGame(browsers[engine], server.url);
    await waitForRun(page, (r) => r.loop === 'menu');
    // Every file of the page is kept once the offline copy is in use.
    const kept = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('wellenfloh-')));
      return { scope: registration.scope, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
    });
    assert.equal(kept.scope, server.url);
    assert.ok(kept.files.includes('/spiele/wellenfloh/wellenfloh.wasm'), JSON.stringify(kept.files));
    server.down();
    try {
      await page.reload();
      const state = await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
      assert.ok(state.running);
      assert.ok(await page.$eval('#message', (m) => getComputedStyle(m).display === 'none'), 'no failure message');
    } finally {
      server.up();
      await page.close();
    }
  });
}

test('a new version on the site is fetched meanwhile and used from the next start, all of it', async () => {
  const site = mkdtempSync(join(tmpdir(), 'wellenfloh-site-'));
  cpSync(webDir, site, { recursive: true });
  const own = await serve({ dir: site });
  const browser = await launch();
  try {
    // Which version's page and style a tab has.
    const versionOf = (page) => page.evaluate(async () => ({
      page: document.documentElement.dataset.site || 'old',
      style: (await (await fetch('wellenfloh-page.css')).text()).includes('/* new */') ? 'new' : 'old',
    }));
    const first = (await openGame(browser, own.url)).page;
    await waitForRun(first, (r) => r.loop === 'menu');
    await first.evaluate(() => navigator.serviceWorker.ready);
    // A new version goes up: another page and style, and their worker.
    const put = (file, change) => writeFileSync(join(site, file), change(readFileSync(join(site, file), 'utf8')));
    put('index.html', (text) => text.replace('<html lang="de"', '<html data-site="new" lang="de"'));
    put('wellenfloh-page.css', (text) => text + '/* new */\n');
    // The new worker names the new files' digests, as the build writes them.
    const digest = (file) => createHash('sha256').update(readFileSync(join(site, file))).digest('hex');
    put('service-worker.js', (text) => text.replace(/kVersion ?= ?(['"])\w*\1/, "kVersion = 'new'")
      .replace(/"(index\.html|wellenfloh-page\.css)": "\w+"/g, (_, file) => `"${file}": "${digest(file)}"`));

    // Started again while the old one is open: the old version, all of it,
    // while the new one is fetched beside it.
    const second = (await openGame(browser, own.url)).page;
    await waitForRun(second, (r) => r.loop === 'menu');
    assert.deepEqual(await versionOf(second), { page: 'old', style: 'old' });
    await second.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting,
                                 { timeout: 15000, polling: 100 });
    // With the new one kept and waiting, the open page still gets the old files.
    assert.deepEqual(await versionOf(second), { page: 'old', style: 'old' });
    await first.close();
    await second.close();

    // The next start, with no old page open: the new version, all of it.
    let next;
    for (let tries = 0; ; ++tries) {
      const third = (await openGame(browser, own.url)).page;
      await waitForRun(third, (r) => r.loop === 'menu');
      next = await versionOf(third);
      await third.close();
      if (next.page === 'new' || tries === 5) break;
    }
    assert.deepEqual(next, { page: 'new', style: 'new' });
  } finally {
    await browser.close();
    own.close();
    rmSync(site, { recursive: true, force: true });
  }
});

for (const engine of engines) {
  test(`${engine}: a file of the offline copy that comes cut short is fetched again, never kept`, async () => {
    const seen = [];
    // The worker takes what the page loaded from the browser's cache; an
    // icon only the worker asks for comes cut short with 200 the first time.
    const own = await serve({ cut: { 'icon-maskable-512.png': [1] }, seen });
    const browser = await launch([], { engine });
    try {
      const { page } = await openGame(browser, own.url);
      await waitForRun(page, (r) => r.loop === 'menu');
      const kept = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await caches.keys();
        const cache = await caches.open(names.find((n) => n.startsWith('wellenfloh-')));
        return (await (await cache.match('icon-maskable-512.png')).arrayBuffer()).byteLength;
      });
      assert.equal(kept, statSync(join(webDir, 'icon-maskable-512.png')).size);
      assert.equal(seen.filter((url) => url.endsWith('/icon-maskable-512.png')).length, 2);
      await page.close();
    } finally {
      await browser.close();
      own.close();
    }
  });
}

for (const engine of engines) {
  test(`${engine}: a first visit downloads each file once, the offline copy included`, async () => {
    const seen = [];
    const own = await serve({ seen });
    const browser = await launch([], { engine });
    try {
      const { page } = await openGame(browser, own.url);
      await waitForRun(page, (r) => r.loop === 'menu');
      await page.evaluate(async () => { await navigator.serviceWorker.ready; });
      const sizeOf = (path) => statSync(join(webDir, path)).size;
      const site = readdirSync(webDir).filter((f) => statSync(join(webDir, f)).isFile()).reduce((sum, f) => sum + sizeOf(f), 0);
      const paths = seen.map((url) => new URL(url, own.url).pathname.slice(1) || 'index.html');
      const bytes = paths.reduce((sum, path) => sum + sizeOf(path), 0);
      assert.ok(bytes <= 1.1 * site, `${bytes} bytes in ${seen.length} requests for a site of ${site}: ${paths.sort()}`);
      await page.close();
    } finally {
      await browser.close();
      own.close();
    }
  });
}

test('the manifest names the app and its icons, which are there at their sizes', async () => {
  const manifest = await (await fetch(server.url + 'wellenfloh.webmanifest')).json();
  assert.equal(manifest.name, 'WELLENFLOH');
  assert.equal(manifest.start_url, './');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  for (const icon of manifest.icons) {
    const png = Buffer.from(await (await fetch(server.url + icon.src)).arrayBuffer());
    const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
  }
  assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'));
  assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512' && icon.purpose === 'any'));
});
