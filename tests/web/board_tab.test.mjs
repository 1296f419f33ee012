// The page served by a board (wellenfloh-board, started here on a free port
// of loopback with its data in a fresh folder, eleven runs of other players
// on it): the "Bestenliste" gains the board's tab. A game played in the page
// is uploaded from it by the keyboard alone, which the game never sees: a
// name the board refuses gets the board's words, a name with markup is
// shown as typed; the run is listed with the score the sim proves of its
// recording, the list goes page by page, and "Ansehen" replays the run to
// its last picture. The service worker keeps none of the board's answers.
// On a static host the page has no tab and no error. In Chromium and Firefox.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';

import { engines, gameDir, launch, openGame, playGameOver, run, serve, simPath, simProof, waitForRun, webDir } from './harness.mjs';

const boardPath = process.env.WELLENFLOH_BOARD || join(gameDir, 'wellenfloh-board');
const shots = process.env.WELLENFLOH_SHOTS;

let work, server, others;
const browsers = {};
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'wellenfloh-board-tab-'));
  server = await serve();
  for (const engine of engines) browsers[engine] = await launch([], { engine });
  // Other players' games over, each of its own start time and moves.
  others = ['Flöh', 'Kapitän Nemo', 'Zoë', 'Jörg-Peter', 'Ahab', 'Ωκεανός', 'Meeresgrund', 'Ünal', 'K. Ø',
            'Nautilus', 'Qualle', 'Seestern 7'].map((name, i) => {
    const file = join(work, `other-${i}.wfr`);
    const clock = `${String(8 + i).padStart(2, '0')}:${String(15 * (i % 4)).padStart(2, '0')}:00.00`;
    spawnSync(simPath, ['--keys', '1000:Enter 2000:Up 2400:Up 5000:Down 9000:Down 9400:Down 14000:Up',
                        '--clock', clock, '--record', file], { cwd: gameDir });
    return { name, bytes: readFileSync(file) };
  });
});
after(async () => {
  await Promise.all(Object.values(browsers).map((b) => b.close()));
  server.close();
  rmSync(work, { recursive: true, force: true });
});

// A board of its own: its address, and what ends it.
async function startBoard(name) {
  const board = spawn(boardPath, ['--listen', '127.0.0.1:0', '--data', mkdtempSync(join(work, name)),
                                  '--page', webDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [line] = await createInterface({ input: board.stdout })[Symbol.asyncIterator]().next()
    .then(({ value }) => [value || '']);
  const url = line.match(/http:\/\/\S+/)?.[0];
  assert.ok(url, `the board says where it listens: ${line}`);
  const ended = new Promise((resolve) => board.on('exit', resolve));
  return { url, close: () => { board.kill('SIGTERM'); return ended; } };
}

// Uploads bytes as a player elsewhere would (the board counts uploads by
// the address its loopback proxy names).
async function uploadAs(board, player, i, bytes) {
  const answer = await fetch(`${board.url}api/runs?name=${encodeURIComponent(player)}`, {
    method: 'POST', body: bytes, headers: { 'X-Forwarded-For': `10.0.0.${i + 1}` },
  });
  assert.equal(answer.status, 201, await answer.text());
}

const focused = (page) => page.evaluate(() => document.activeElement.textContent || document.activeElement.tagName);
const note = (page) => page.$eval('#board-tab .note', (p) => p.textContent);
// The board's answer to the upload sent last, once it came (the note says
// something else than before and than "sending"), and the name sent.
async function answerAfter(page, before) {
  await page.waitForFunction((before) => {
    const text = document.querySelector('#board-tab .note').textContent;
    return text !== before && !/wird gesendet/.test(text);
  }, { timeout: 30000 }, before).catch(() => {});
  return { note: await note(page), name: await page.$eval('#board-tab input', (i) => i.value) };
}
const rows = (page) => page.$$eval('#board-tab tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
const press = (page, text) => page.$$eval('#board-tab button', (buttons, text) => buttons.find((b) => b.textContent === text).click(), text);
const disabled = (page, text) => page.$$eval('#board-tab button', (buttons, text) => buttons.find((b) => b.textContent === text).disabled, text);

// Tab until the focus is on the button labelled text.
async function tabTo(page, text) {
  for (let i = 0; i < 30 && (await focused(page)) !== text; ++i) await page.keyboard.press('Tab');
  assert.equal(await focused(page), text);
}
async function chord(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// The two engines play side by side, each on its own board: a game over
// takes a minute and more.
describe('the board tab', { concurrency: 2 }, () => {
  for (const engine of engines) {
    test(`${engine}: a game played here is uploaded by the keyboard, listed with its proven score and its name as typed, and replays to its end`, async () => {
      const board = await startBoard(engine);
      try {
        for (const [i, other] of others.slice(0, 11).entries()) await uploadAs(board, other.name, i, other.bytes);
        const { page, errors } = await openGame(browsers[engine], board.url);
        assert.equal(await page.evaluate(() => window.wellenflohBoard.found()), true);
        const bytes = await playGameOver(page);
        const proof = simProof(bytes);

        // From the picture to the board's answer by the keyboard alone.
        const since = (await run(page)).now;
        await chord(page, 'KeyB');
        await tabTo(page, 'Bestenliste');
        await page.keyboard.press('Enter');
        assert.ok(await page.evaluate(() => !!document.activeElement.closest('#best-runs')), 'the focus in the panel');
        await tabTo(page, 'Hochladen');
        await page.keyboard.press('Enter');
        assert.equal(await page.evaluate(() => document.activeElement.tagName), 'INPUT');
        const form = await page.$eval('#board-tab form', (f) => f.textContent);
        assert.match(form, new RegExp(`Aufnahme dieser Partie \\(${Math.ceil(bytes.length / 1024)} KB; ${proof.score} Punkte`));
        assert.match(form, /Der Name hat 1 bis 16 Zeichen/, 'the board\'s rule for names');
        await page.keyboard.type(' x');
        await page.keyboard.press('Enter');
        const refused = await answerAfter(page, '');
        assert.match(refused.note, /^Nicht hochgeladen\. Der Name hat 1 bis 16 Zeichen: .* doch keines am Anfang oder Ende\.$/);
        await chord(page, 'KeyA');
        await page.keyboard.type('<b>x</b>');
        await page.keyboard.press('Enter');
        const uploaded = await answerAfter(page, refused.note);
        assert.match(uploaded.note, /^Hochgeladen: Platz \d+/, JSON.stringify(uploaded));
        const marked = await page.$eval('#board-tab tr.marked', (tr) => [...tr.cells].map((td) => td.textContent));
        assert.equal(marked[1], '<b>x</b>', 'the name as typed');
        assert.equal(marked[2], String(proof.score));
        assert.equal(await page.$('#best-runs b'), null, 'no markup of a name');
        assert.equal(uploaded.note, `Hochgeladen: Platz ${parseInt(marked[0], 10)} auf dem Server.`);
        const listed = (await (await fetch(`${board.url}api/runs?limit=100`)).json()).runs;
        const ours = listed.find((r) => r.name === '<b>x</b>');
        assert.deepEqual([ours.score, ours.checksum, ours.place], [proof.score, proof.checksum, parseInt(marked[0], 10)]);
        assert.equal(await focused(page), 'Ansehen', 'the focus on the uploaded run');
        await page.keyboard.press('Escape');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
        assert.deepEqual((await run(page)).keys.filter(([t]) => t > since), [], 'the game saw none of the keys');

        // Page by page: twelve runs, ten and two.
        await page.evaluate(() => window.wellenflohBest.open());
        if (!(await disabled(page, 'Zurück'))) await press(page, 'Zurück');
        await page.waitForFunction(() => document.querySelector('#board-tab .pager span').textContent === 'Plätze 1–10');
        assert.equal((await rows(page)).length, 10);
        assert.ok(await disabled(page, 'Zurück'));
        await press(page, 'Weiter');
        await page.waitForFunction(() => document.querySelector('#board-tab .pager span').textContent === 'Plätze 11–12');
        assert.deepEqual((await rows(page)).map((cells) => cells[0]), ['11.', '12.']);
        assert.ok(await disabled(page, 'Weiter'));
        if (shots) await page.screenshot({ path: `${shots}/board-${engine}-uploaded.png` });
        if (engine === 'chromium') await checkLayouts(browsers[engine], board);

        // Watched from a page the offline copy serves: the board's answers
        // come from the board, none is kept.
        await page.reload();
        await waitForRun(page, (r) => r.loop === 'menu');
        assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker serves the page');
        const count = () => page.evaluate(() => fetch('/api/runs?limit=100').then((r) => r.json()).then((j) => j.runs.length));
        assert.equal(await count(), 12);
        await uploadAs(board, others[11].name, 11, others[11].bytes);
        assert.equal(await count(), 13);
        await page.evaluate(() => window.wellenflohBest.open());
        await page.$$eval('#best-runs [role="tab"]', (tabs) => tabs.find((t) => t.textContent === 'Server').click());
        const { place } = await (await fetch(`${board.url}api/runs/${ours.id}`)).json();
        if (place > 10) {
          await page.waitForFunction(() => document.querySelectorAll('#board-tab tbody tr').length === 10);
          await press(page, 'Weiter');
        }
        await page.waitForFunction(() => [...document.querySelectorAll('#board-tab td.name')].some((td) => td.textContent === '<b>x</b>'));
        await page.$$eval('#board-tab tr', (trs) => trs.find((tr) => tr.cells[1].textContent === '<b>x</b>').querySelector('button').click());
        await page.waitForFunction(() => window.wellenflohRecordings.state().replaying, { timeout: 10000 });
        for (let i = 0; i < 6; ++i) await page.keyboard.press('NumpadAdd');
        await page.waitForFunction(() => /zu Ende/.test(window.wellenflohRecordings.state().report), { timeout: 60000 });
        assert.equal((await page.evaluate(() => window.wellenflohRecordings.state())).report,
                     `Die Wiedergabe ist zu Ende (${proof.frames} Bilder).`);
        const kept = await page.evaluate(async () => (await Promise.all((await caches.keys()).map(async (name) =>
          (await (await caches.open(name)).keys()).map((r) => r.url)))).flat());
        assert.ok(kept.length > 0 && !kept.some((url) => url.includes('/api/')), kept.join(' '));
        // A run's address opened in the tab is the board's answer, not the page.
        await page.goto(`${board.url}api/runs/${ours.id}`);
        assert.equal(JSON.parse(await page.evaluate(() => document.body.textContent)).name, '<b>x</b>');
        // Chromium logs the refused upload's 400 as an error of the page.
        assert.deepEqual(errors.filter((e) => !/status of 400 \(Bad Request\)/.test(e)), []);

        // With the board gone the offline copy starts the page: no tab, and
        // nothing amiss but the browser's word that nothing answered.
        await board.close();
        errors.length = 0;
        await page.goto(`${board.url}?testhook`);
        await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
        assert.equal(await page.evaluate(() => window.wellenflohBoard.found()), false);
        assert.equal(await page.$('#best-runs [role="tab"]'), null);
        assert.ok(await page.$eval('#trouble-note', (n) => n.hidden), 'no trouble in the bar');
        assert.deepEqual(errors.filter((e) => !/ERR_CONNECTION_REFUSED/.test(e)), []);
        await page.close();
      } finally {
        await board.close();
      }
    });
  }

  for (const engine of engines) {
    test(`${engine}: on a static host the page has no board tab and no error`, async () => {
      const { page, errors } = await openGame(browsers[engine], server.url);
      assert.equal(await page.evaluate(() => window.wellenflohBoard.found()), false);
      await waitForRun(page, (r) => r.loop === 'menu');
      await page.evaluate(() => window.wellenflohBest.open());
      assert.equal(await page.$('#best-runs [role="tab"]'), null);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// The board tab with its entries, and the upload, on phones either way up
// and a desktop: every target of the tab a thumb's width on a touch screen
// (48 px) and 44 px elsewhere, nothing cut off at the sides; pictures of
// each for a person to look at with WELLENFLOH_SHOTS.
async function checkLayouts(browser, board) {
  for (const [name, viewport] of [
    ['desktop', { width: 1280, height: 800 }],
    ['phone-portrait', { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
    ['phone-landscape', { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2, isLandscape: true }],
  ]) {
    const { page, errors } = await openGame(browser, board.url, { viewport });
    await waitForRun(page, (r) => r.loop === 'menu');
    await page.evaluate(() => window.wellenflohBoard.found());
    await page.evaluate(() => window.wellenflohBest.open());
    const click = (text) => page.$$eval('#best-runs button', (buttons, text) => buttons.find((b) => b.textContent === text).click(), text);
    const least = viewport.hasTouch ? 48 : 44;
    const faults = () => page.evaluate((least) => {
      const targets = [...document.querySelectorAll('#best-runs [role="tab"], #best-runs button.upload, #board-tab button, #board-tab input')]
        .filter((t) => t.getClientRects().length > 0);
      const panel = document.getElementById('best-runs');
      return [...targets.filter((t) => t.offsetWidth < least || t.offsetHeight < least).map((t) => `small: ${t.textContent || t.tagName}`),
              ...(panel.scrollWidth > panel.clientWidth + 1 ? [`cut: ${panel.scrollWidth} > ${panel.clientWidth}`] : [])];
    }, least);
    await click('Server');
    await page.waitForFunction(() => document.querySelectorAll('#board-tab tbody tr').length === 10);
    assert.deepEqual(await faults(), [], `${name}: the list`);
    if (shots) await page.screenshot({ path: `${shots}/board-${name}.png` });
    await click('Dieses Gerät');
    assert.deepEqual(await faults(), [], `${name}: this device's list`);
    await click('Hochladen');
    assert.deepEqual(await faults(), [], `${name}: the upload`);
    if (shots) await page.screenshot({ path: `${shots}/board-${name}-upload.png` });
    assert.deepEqual(errors, []);
    await page.close();
  }
}
