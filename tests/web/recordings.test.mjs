// Recordings in the page: Ctrl+A saves the run so far, which the sim replays
// bit for bit up to where it was saved; a recording of the sim replays in the
// page, named in its address, to the same frames; one cut short, departing
// or damaged is told in the player's language. In Chromium and in Firefox.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gameDir, launch, launchFirefox, openGame, replayInPage, run, serve, simPath, waitForRun,
         webDir } from './harness.mjs';

let server, browsers, work;
before(async () => {
  server = await serve();
  browsers = { chromium: await launch(), firefox: await launchFirefox() };
  work = mkdtempSync(join(tmpdir(), 'wellenfloh-recordings-'));
});
after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

// The sim's replay of bytes: its exit code and what it said.
function simReplay(bytes) {
  const file = join(work, 'replay.wfr');
  writeFileSync(file, bytes);
  const sim = spawnSync(simPath, ['--replay', file], { cwd: gameDir, encoding: 'utf8' });
  return { code: sim.status, errors: sim.stderr };
}

// The information box, closed, and "Ende": about seven seconds of the sim.
function simRecording() {
  const file = join(work, 'sim.wfr'), trace = join(work, 'sim.jsonl');
  execFileSync(simPath, ['--keys', '500:Right 1000:Enter 2000:x 3000:Right 3500:Right 4000:Enter',
                         '--record', file, '--trace', trace], { cwd: gameDir, stdio: 'ignore' });
  return { bytes: readFileSync(file), frames: readFileSync(trace, 'utf8').trim().split('\n').length };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes, previous = 0) {
  let c = ~previous >>> 0;
  for (const b of bytes) c = (crcTable[(c ^ b) & 0xFF] ^ (c >>> 8)) >>> 0;
  return ~c >>> 0;
}

// The recording with the page checksum of its frame number frame changed,
// and its blocks' checksums made to match again: a run that departs there.
function departingAt(bytes, frame) {
  const out = Buffer.from(bytes);
  let at = 8 + 2 + 1 + out[10] + 4 + 8;
  let crc = out.readUInt32LE(at);
  at += 4;
  for (let block = 1; at < out.length; ++block) {
    const length = out.readUInt16LE(at);
    const events = out.subarray(at + 4, at + 4 + length);
    // A block ends with its frame's page checksum.
    if (block === frame) events[length - 1] ^= 1;
    crc = crc32(events, crc);
    out.writeUInt32LE(crc, at + 4 + length);
    at += 4 + length + 4;
  }
  return out;
}

// Every reason in the player's language alone, in both engines: German
// where the browser prefers it, English for English.
const kReasons = {
  'de-DE': { damaged: 'Diese Datei kann nicht abgespielt werden: sie ist beschädigt.',
             foreign: 'Diese Datei kann nicht abgespielt werden: sie ist keine Aufnahme von WELLENFLOH.',
             empty: 'Diese Datei kann nicht abgespielt werden: sie ist leer.',
             short: 'Diese Datei kann nicht abgespielt werden: sie ist unvollständig.',
             missing: 'Die Aufnahme lädt nicht: die Seite antwortet mit Fehler 404.',
             bar: ['Pause', 'Ton aus', 'Bild', 'Vollbild', 'Mehr', 'English', 'Aufnahme speichern', 'Letzte Partie'] },
  'en-US': { damaged: 'This file cannot be played: it is damaged.',
             foreign: 'This file cannot be played: it is no WELLENFLOH recording.',
             empty: 'This file cannot be played: it is empty.',
             short: 'This file cannot be played: it is incomplete.',
             missing: 'The recording does not load: the site answers with error 404.',
             bar: ['Pause', 'Sound off', 'Picture', 'Fullscreen', 'More', 'Deutsch', 'Save recording', 'Last game'] },
};
// Words of the other language that a text of this one must not hold.
const kForeignWords = {
  'de-DE': /\b(the|is|it|file|cannot|not|no|of|error|site|page|sound|more)\b/i,
  'en-US': /\b(die|der|das|ist|sie|Datei|kann|nicht|keine|Seite|Fehler|Aufnahme|Ton|Mehr)\b/,
};
for (const name of ['chromium', 'firefox']) {
  for (const [language, reasons] of Object.entries(kReasons)) {
    test(`${name}: a damaged, foreign, empty or missing file is told in ${language} only`, async () => {
      const { bytes } = simRecording();
      const damaged = Buffer.from(bytes);
      damaged[40] ^= 1;
      const browser = language === 'de-DE' ? browsers[name] : await launch([], { engine: name, language });
      const { page, errors } = await openGame(browser, server.url);
      await waitForRun(page, (r) => r.loop === 'menu');
      const said = [];
      for (const [file, reason] of [[damaged, reasons.damaged], [Buffer.from('PNG\r\n'), reasons.foreign],
                                    [Buffer.alloc(0), reasons.empty], [bytes.subarray(0, 10), reasons.short]]) {
        await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(file));
        const note = await page.evaluate(() => window.wellenflohRecordings.note());
        assert.equal(note, reason);
        said.push(note);
      }
      assert.ok((await run(page)).running);
      const bar = await page.$$eval('#bar button', (buttons) => buttons.map((b) => b.textContent));
      for (const button of reasons.bar) assert.ok(bar.includes(button), `${button} in ${bar}`);
      said.push(...bar, await page.$eval('#notes', (notes) => notes.textContent));
      assert.deepEqual(errors, []);
      await page.close();
      // A recording named in the address that the site lacks: not the server's words.
      const missing = (await openGame(browser, server.url, { search: '?testhook&replay=fehlt.wfr' })).page;
      await missing.waitForFunction(() => window.wellenflohRecordings && window.wellenflohRecordings.note() !== '');
      assert.equal(await missing.evaluate(() => window.wellenflohRecordings.note()), reasons.missing);
      await missing.close();
      for (const text of said) assert.doesNotMatch(text, kForeignWords[language]);
      if (browser !== browsers[name]) await browser.close();
    });
  }
}

test('a file larger than any recording is refused unread: the program\'s memory stays as it was', async () => {
  const file = join(work, 'large.wfr');
  writeFileSync(file, Buffer.alloc(50 << 20, 0x57));
  const { page, errors } = await openGame(browsers.chromium, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  const before = await page.evaluate(() => window.wellenflohTest.memory());
  await (await page.$('#recordings input[type=file]')).uploadFile(file);
  await page.waitForFunction(() => /größer als 16 MiB/.test(window.wellenflohRecordings.note()));
  assert.equal(await page.evaluate(() => window.wellenflohTest.memory()), before);
  assert.ok((await run(page)).running);
  assert.deepEqual(errors, []);
  await page.close();
});

for (const name of ['chromium', 'firefox']) {
  test(`${name}: Ctrl+A saves the run so far, and the sim replays it up to there`, async () => {
    const { page, errors } = await openGame(browsers[name], server.url);
    await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 5);
    const framesBefore = (await run(page)).frameEnds.length;
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.wellenflohRecordings.lastDownload() !== null);
    const saved = await page.evaluate(() => window.wellenflohRecordings.lastDownload());
    assert.match(saved.name, /^wellenfloh-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.wfr$/);
    // The browser did not act on it: nothing of the page is selected.
    assert.equal(await page.evaluate(() => String(window.getSelection())), '');
    const replayed = simReplay(Buffer.from(saved.bytes));
    assert.equal(replayed.code, 4, replayed.errors);
    const held = Number(/ends at frame (\d+), before the run did/.exec(replayed.errors)[1]);
    assert.ok(held >= framesBefore, `saved at frame ${held}, after ${framesBefore} frames`);
    // The page keeps the run in its storage as it goes.
    const stored = await page.evaluate(() => window.wellenflohRecordings.stored('current'));
    assert.ok(stored && stored.length >= saved.bytes.length);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test(`${name}: a recording of the sim replays in the page to the same frames`, async () => {
    const { bytes, frames } = simRecording();
    const whole = await replayInPage(browsers[name], server.url, bytes);
    assert.equal(whole.report, `Die Wiedergabe ist zu Ende (${frames} Bilder).`);
    assert.deepEqual(whole.errors, []);
    // Cut off half way: up to its last frame, as the sim says.
    const cut = bytes.subarray(0, bytes.length >> 1);
    const held = /ends at frame (\d+)/.exec(simReplay(cut).errors)[1];
    assert.equal((await replayInPage(browsers[name], server.url, cut)).report,
                 `Die Aufnahme endet bei Bild ${held}, vor dem Ende des Spiels.`);
    // A page that is not the recorded one: where the sim finds it too.
    const departing = departingAt(bytes, 100);
    assert.match(simReplay(departing).errors, /departs from the recording at frame 100\n/);
    assert.equal((await replayInPage(browsers[name], server.url, departing)).report,
                 'Die Wiedergabe weicht bei Bild 100 von der Aufnahme ab.');
  });
}

for (const name of ['chromium', 'firefox']) {
  test(`${name}: a replay stays on its last picture until a key, then a fresh title follows`, async () => {
    const { bytes, frames } = simRecording();
    const { page, errors } = await openGame(browsers[name], server.url);
    await waitForRun(page, (r) => r.loop === 'menu');
    await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(bytes));
    await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
    for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
    await page.waitForFunction(() => !window.wellenflohRecordings.state().replaying, { timeout: 60000 });
    const held = await run(page);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const later = await run(page);
    await page.screenshot({ path: join(work, `held-${name}.png`) });
    if (process.env.WELLENFLOH_SHOTS) await page.screenshot({ path: `${process.env.WELLENFLOH_SHOTS}/held-${name}.png` });
    assert.equal(later.running, false);
    assert.equal(later.frame, held.frame);
    assert.equal((await page.evaluate(() => window.wellenflohRecordings.state())).report,
                 `Die Wiedergabe ist zu Ende (${frames} Bilder).`);
    await page.keyboard.press('KeyX');
    await waitForRun(page, (r) => r.running && r.loop === 'menu');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('a reload keeps the run that went on as the last; a tap on the picture ends a replay', async () => {
  const { page, errors } = await openGame(browsers.chromium, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 5);
  const before = await page.evaluate(() => window.wellenflohRecordings.stored('current'));
  await page.reload();
  await waitForRun(page, (r) => r.loop === 'menu');
  const last = await page.evaluate(() => window.wellenflohRecordings.stored('last'));
  assert.ok(last && last.length >= before.length);
  assert.deepEqual(last.slice(0, before.length), before);
  // The last run replays in the page, up to where the reload cut it off,
  // unless a tap ends it first, which the report says.
  await page.evaluate((b) => window.wellenflohRecordings.replay(b), last);
  await page.waitForFunction(() => window.wellenflohRecordings.state().replaying);
  await page.tap('#screen');
  await page.waitForFunction(() => /^Wiedergabe beendet bei Bild \d+\.$/.test(window.wellenflohRecordings.state().report));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a recording named in the address replays; one of another site, or damaged, is refused', async () => {
  const { bytes, frames } = simRecording();
  const name = `test-replay-${process.pid}.wfr`;
  writeFileSync(join(webDir, name), bytes);
  try {
    const { page } = await openGame(browsers.chromium, server.url, { search: `?testhook&replay=${name}` });
    await page.waitForFunction(() => window.wellenflohRecordings && window.wellenflohRecordings.state() &&
                                     window.wellenflohRecordings.state().replaying, { timeout: 20000 });
    for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
    await page.waitForFunction(() => /Bilder/.test(window.wellenflohRecordings.state().report), { timeout: 60000 });
    assert.equal((await page.evaluate(() => window.wellenflohRecordings.state())).report,
                 `Die Wiedergabe ist zu Ende (${frames} Bilder).`);
    await page.close();
  } finally {
    rmSync(join(webDir, name), { force: true });
  }
  // A recording of the site that redirects to another host is not fetched
  // from there.
  for (const engine of Object.keys(browsers)) {
    const seen = [];
    const foreign = await serve({ seen });
    const redirecting = await serve({ redirects: { 'moved.wfr': foreign.url + 'game.wfr' } });
    try {
      const { page: moved } = await openGame(browsers[engine], redirecting.url, { search: '?testhook&replay=moved.wfr' });
      await moved.waitForFunction(() => window.wellenflohRecordings && /nur Aufnahmen von dieser Seite/.test(
        window.wellenflohRecordings.note()), { timeout: 20000 });
      assert.deepEqual(seen, [], engine);
      await moved.close();
    } finally {
      foreign.close();
      redirecting.close();
    }
  }
  const { page } = await openGame(browsers.chromium, server.url,
                                  { search: '?testhook&replay=http://example.invalid/game.wfr' });
  await waitForRun(page, (r) => r.loop === 'menu');
  assert.match(await page.evaluate(() => window.wellenflohRecordings.note()), /nur Aufnahmen von dieser Seite/);
  // A damaged file is refused before the game going on is touched: the run
  // goes on, on the same machine.
  const damaged = Buffer.from(bytes);
  damaged[40] ^= 1;
  const before = await run(page);
  await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(damaged));
  await page.waitForFunction(() => /kann nicht abgespielt/.test(window.wellenflohRecordings.note()));
  const after = await run(page);
  assert.ok(after.running && after.loop === 'menu' && after.now > before.now, JSON.stringify(after).slice(0, 200));
  await page.close();
});

test('a note belongs to its run: a new game or a replay takes it away, and it is not said again', async () => {
  const { page, errors } = await openGame(browsers.chromium, server.url);
  await waitForRun(page, (r) => r.loop === 'menu');
  const shown = () => page.evaluate(() => ['recordings-note', 'trouble-note']
    .filter((id) => !document.getElementById(id).hidden).map((id) => document.getElementById(id).textContent));
  const troubleAndRefusal = async () => {
    await page.evaluate(() => window.dispatchEvent(new ErrorEvent('error', { message: 'test' })));
    await page.evaluate(() => window.wellenflohRecordings.replay([1, 2, 3]));
    await page.waitForFunction(() => /kann nicht abgespielt/.test(window.wellenflohRecordings.note()));
    assert.equal((await shown()).length, 2);
  };
  await troubleAndRefusal();
  // What the live region says from here on.
  await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => window.said.push(document.getElementById('spoken').textContent))
      .observe(document.getElementById('spoken'), { subtree: true, childList: true, characterData: true });
  });
  await page.focus('#screen');
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await waitForRun(page, (r) => !r.running);
  assert.equal((await shown()).length, 2, 'the end screen is still the run they came in');
  await page.keyboard.press('Enter');
  await waitForRun(page, (r) => r.running && r.loop === 'menu');
  assert.deepEqual(await shown(), []);
  assert.ok((await page.evaluate(() => window.said)).every((text) => !/abgespielt|Fehler/.test(text)));
  // A replay says its own note only.
  await troubleAndRefusal();
  await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(simRecording().bytes));
  await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
  const during = await shown();
  assert.equal(during.length, 1);
  assert.match(during[0], /Aufnahme wird abgespielt|Wiedergabe/);
  // The frame count goes on four times a second; the speed is said once.
  await page.evaluate(() => { window.said = []; });
  await page.waitForFunction(() => window.wellenflohRecordings.state().frames > 100, { timeout: 30000 });
  await page.keyboard.press('NumpadAdd');
  await page.waitForFunction(() => window.wellenflohRecordings.state().speed === 2);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const spoken = (await page.evaluate(() => window.said)).filter((text) => /Wiedergabe/.test(text));
  assert.deepEqual(spoken.slice(-1), ['Wiedergabe 2×']);
  assert.ok(spoken.length <= 2, spoken.join(' | '));
  assert.deepEqual(errors, []);
  await page.close();
});

for (const name of ['chromium', 'firefox']) {
  test(`${name}: a replay leaves the kept last game as it was, and says so when storage fails`, async () => {
    const { bytes } = simRecording();
    const kept = [1, 2, 3];
    const { page } = await openGame(browsers[name], server.url);
    await waitForRun(page, (r) => r.loop === 'menu');
    await page.evaluate((last) => new Promise((resolve, reject) => {
      const request = indexedDB.open('wellenfloh', 1);
      request.onsuccess = () => {
        const put = request.result.transaction('runs', 'readwrite').objectStore('runs').put(new Uint8Array(last), 'last');
        put.onsuccess = resolve;
        put.onerror = reject;
      };
    }), kept);
    for (let i = 0; i < 2; ++i) {
      await page.evaluate((b) => window.wellenflohRecordings.replay(b), Array.from(bytes));
      await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
      for (let n = 0; n < 6; ++n) await page.keyboard.press('NumpadAdd');
      await page.waitForFunction(() => /Bilder/.test(window.wellenflohRecordings.state().report), { timeout: 60000 });
      // The page keeps what it records every two seconds.
      await new Promise((resolve) => setTimeout(resolve, 2500));
    }
    assert.deepEqual(await page.evaluate(() => window.wellenflohRecordings.stored('last')), kept);
    // Storage that refuses a run is named, in German; the browser's own
    // words only in the note's title.
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('Der Speicher ist voll', 'QuotaExceededError'); };
    });
    await page.keyboard.press('ArrowRight');
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    // Text and title read together: the page's keeping every two seconds
    // fails again and says its own note over any other.
    const noteSays = (text, title) => page.waitForFunction((t, source) => {
      const note = document.querySelector('#recordings-note');
      return note.textContent === t && new RegExp(source).test(note.title);
    }, { timeout: 5000 }, text, title.source);
    await noteSays('Die Partie konnte nicht gespeichert werden: der Speicher ist voll.', /\(Der Speicher ist voll\)$/);
    // "Letzte Partie" names the error rather than saying there is none.
    await page.evaluate(() => {
      IDBObjectStore.prototype.get = () => { throw new DOMException('Der Speicher ist gesperrt', 'InvalidStateError'); };
      [...document.querySelectorAll('#recordings button')].find((b) => b.textContent === 'Letzte Partie').click();
    });
    await noteSays('Die letzte Partie konnte nicht gelesen werden: der Browser verweigert den Speicher.',
      /\(Der Speicher ist gesperrt\)$/);
    await page.close();
  });
}
