// The installable app: after one visit the page starts with no network, in
// both engines, from a folder of a site as it is put on one; the manifest
// names its icons, all of which are there.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { engines, launch, openGame, serve, waitForRun } from './harness.mjs';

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
