// Recordings that come from outside the page and links that take them away:
// a link of wellenfloh-sim --link plays in the page; a link made in one
// browser decodes to the same bytes in the other and plays there; a damaged
// or foreign link is told in German and the page plays on; "Teilen" offers
// the file where a game is too long for a link; a file dropped on the page,
// picked, or handed over by the system replays.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { engines, gameDir, launch, openGame, serve, simPath, waitForRun, webDir } from './harness.mjs';

let server, browsers, work, recording;
before(async () => {
  server = await serve();
  browsers = {};
  for (const engine of engines) browsers[engine] = await launch([], { engine });
  work = mkdtempSync(join(tmpdir(), 'wellenfloh-links-'));
  // The information box, closed, and "Ende": about seven seconds of play.
  const file = join(work, 'game.wfr'), trace = join(work, 'game.jsonl');
  execFileSync(simPath, ['--keys', '500:Right 1000:Enter 2000:x 3000:Right 3500:Right 4000:Enter',
                         '--record', file, '--trace', trace], { cwd: gameDir, stdio: 'ignore' });
  recording = { file, bytes: readFileSync(file), frames: readFileSync(trace, 'utf8').trim().split('\n').length };
});
after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

// The page at link, with the tests' view of it.
const withTesthook = (link) => server.url + '?testhook' + link.slice(link.indexOf('#'));

// Waits for the replay the page started by itself, plays it at 64 times the
// speed and returns what the page says at its end.
async function replayReport(page) {
  await page.waitForFunction(() => window.wellenflohRecordings && window.wellenflohRecordings.state() &&
                                   window.wellenflohRecordings.state().replaying, { timeout: 20000 });
  for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
  await page.waitForFunction(() => /Bilder/.test(window.wellenflohRecordings.state().report), { timeout: 60000 });
  return (await page.evaluate(() => window.wellenflohRecordings.state())).report;
}

const decoded = (page, link) => page.evaluate(
  (hash) => window.wellenflohLinks.decode(hash).then((bytes) => Array.from(bytes)), link.slice(link.indexOf('#')));

for (const engine of engines) {
  test(`${engine}: a link of wellenfloh-sim --link plays in the page`, async () => {
    const link = execFileSync(simPath, ['--link', server.url, recording.file], { encoding: 'utf8' });
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#replay=[A-Za-z0-9_-]+\n$/);
    const { page, errors } = await openGame(browsers[engine], withTesthook(link.trim()), { search: '' });
    assert.deepEqual(await decoded(page, link.trim()), Array.from(recording.bytes));
    assert.equal(await replayReport(page), `Die Wiedergabe ist zu Ende (${recording.frames} Bilder).`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('a link made in one browser decodes to the same bytes in the other, and plays there', async () => {
  for (const [from, to] of [['chromium', 'firefox'], ['firefox', 'chromium']]) {
    const { page: maker } = await openGame(browsers[from], server.url);
    const link = await maker.evaluate((b) => window.wellenflohLinks.linkTo(b), Array.from(recording.bytes));
    await maker.close();
    assert.ok(link.startsWith(server.url + '#replay='), link);
    const { page, errors } = await openGame(browsers[to], withTesthook(link), { search: '' });
    assert.deepEqual(await decoded(page, link), Array.from(recording.bytes), `${from} to ${to}`);
    assert.equal(await replayReport(page), `Die Wiedergabe ist zu Ende (${recording.frames} Bilder).`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a damaged or foreign link is told in German, and the page plays on', async () => {
  const link = execFileSync(simPath, ['--link', server.url, recording.file], { encoding: 'utf8' }).trim();
  const foreign = deflateRawSync(Buffer.from('<html>not a game</html>')).toString('base64url');
  const cases = [
    [link.slice(0, link.length >> 1), /beschädigt oder unvollständig: seine Aufnahme ist nicht lesbar/],
    [link.replace('#replay=', '#replay=*'), /beschädigt oder unvollständig: seine Aufnahme ist nicht lesbar/],
    [server.url + '#replay=' + foreign, /keine Aufnahme von WELLENFLOH/],
    [server.url + '#replay=' + deflateRawSync(Buffer.alloc(1 << 26)).toString('base64url'),
     /länger als jeder, den WELLENFLOH macht/],
  ];
  for (const engine of engines) {
    for (const [address, report] of cases) {
      const { page, errors } = await openGame(browsers[engine], withTesthook(address), { search: '' });
      await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 3);
      assert.match(await page.evaluate(() => window.wellenflohRecordings.note()), report, `${engine}: ${address}`);
      assert.equal((await page.evaluate(() => window.wellenflohRecordings.state())).replaying, false);
      assert.deepEqual(errors, []);
      await page.close();
    }
  }
});

test('"Teilen" shows the link of a game, and offers the file of one too long for a link', async () => {
  const { page, errors } = await openGame(browsers.chromium, server.url);
  // "Ende": the game is the last finished one, and the bar's button shares it.
  await waitForRun(page, (r) => r.loop === 'menu');
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await page.waitForFunction(() => !document.getElementById('end-note').hidden);
  await page.click('#more');
  await page.evaluate(() => [...document.querySelectorAll('#recordings button')]
    .find((b) => b.textContent === 'Teilen').click());
  await page.waitForFunction(() => window.wellenflohLinks.shown() !== null);
  const shown = await page.evaluate(() => window.wellenflohLinks.shown());
  assert.match(shown.text, /Dieser Link \(\d+ KB\) zeigt die Partie/);
  assert.deepEqual(await decoded(page, shown.link), await page.evaluate(() => window.wellenflohRecordings.stored('last')));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.wellenflohLinks.shown() === null);
  // Noise after the recording's mark does not compress: past 32 KB of link.
  const long = Buffer.concat([recording.bytes.subarray(0, 8), randomBytes(40000)]);
  await page.evaluate((b) => window.wellenflohLinks.share(b), Array.from(long));
  assert.match((await page.evaluate(() => window.wellenflohLinks.shown())).text,
               /für einen Link zu lang \(\d+ KB, ein Link trägt höchstens 32 KB\)/);
  await page.click('dialog button');
  const saved = await page.evaluate(() => window.wellenflohRecordings.lastDownload());
  assert.deepEqual(saved.bytes, Array.from(long));
  assert.deepEqual(errors, []);
  await page.close();
});

for (const engine of engines) {
  test(`${engine}: a file dropped on the page, picked or handed over by the system replays`, async () => {
    const manifest = JSON.parse(readFileSync(join(webDir, 'wellenfloh.webmanifest'), 'utf8'));
    assert.deepEqual(manifest.file_handlers[0].accept, { 'application/x-wellenfloh-recording': ['.wfr'] });
    const ways = {
      drop: (page) => page.evaluate((b) => {
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(b)], 'game.wfr'));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
      }, Array.from(recording.bytes)),
      pick: async (page) => (await page.$('#recordings input[type=file]')).uploadFile(recording.file),
      system: (page) => page.evaluate((b) => window.wellenflohLinks.launched(
        [{ getFile: async () => new File([new Uint8Array(b)], 'game.wfr') }]), Array.from(recording.bytes)),
    };
    for (const [way, open] of Object.entries(ways)) {
      const { page, errors } = await openGame(browsers[engine], server.url);
      await waitForRun(page, (r) => r.loop === 'menu');
      if (engine === 'chromium' && way === 'system') {
        // Chromium takes the manifest as it stands, and hands files to the page.
        const { errors: warnings } = await (await page.createCDPSession()).send('Page.getAppManifest');
        assert.deepEqual(warnings, []);
        assert.ok(await page.evaluate(() => 'launchQueue' in window));
      }
      await open(page);
      assert.equal(await replayReport(page), `Die Wiedergabe ist zu Ende (${recording.frames} Bilder).`, way);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });
}
