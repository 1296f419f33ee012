// The page on phones and tablets: played by touch alone from the title into
// level 1 (Chromium's touch emulation; Firefox's driver has none, so there
// the controls are played by its pointer), the browser's gestures kept from
// the game, and a layout for every screen that a turn mid-game redoes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openGame, run, serve, waitForRun } from './harness.mjs';

let server, chromium, firefox;
before(async () => {
  server = await serve();
  [chromium, firefox] = await Promise.all([launch(), launch([], { engine: 'firefox' })]);
});
after(async () => { await Promise.all([chromium.close(), firefox.close()]); server.close(); });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kUpScan = 0x48, kLeftScan = 0x4B, kRightScan = 0x4D, kSpace = 32;
const phoneLandscape = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2, isLandscape: true };

const middleOf = (page, label) => page.$eval(`[aria-label="${label}"]`, (b) => {
  const r = b.getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
});
const heldOnDpad = (page) => page.$$eval('#dpad .held', (held) => held.map((b) => b.getAttribute('aria-label')));
const typed = async (page, since) => (await run(page)).keys.filter(([t]) => t > since);

test('every control is a button named as its key', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  const names = await page.$$eval('#controls button', (buttons) => buttons.map((b) => b.getAttribute('aria-label')));
  assert.deepEqual(names.sort(), ['Enter', 'Esc', 'Hoch', 'Leertaste', 'Links', 'Minus', 'Plus', 'Rechts', 'Runter']);
  assert.ok(await page.$eval('#controls', (c) => !c.hidden), 'shown on a touch screen');
  assert.deepEqual(errors, []);
  await page.close();
});

test('by touch alone: Enter into level 1, then a move and a shot with two fingers at once', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.touchscreen.tap(...Object.values(await middleOf(page, 'Enter')));
  await waitForRun(page, (r) => r.loop === 'level' && r.frame >= 2, 45000);

  const since = (await run(page)).now;
  const right = await page.touchscreen.touchStart(...Object.values(await middleOf(page, 'Rechts')));
  await sleep(200);
  // A second finger on Up while the first stays on Right: Up is the one
  // held, and it repeats; a third fires meanwhile.
  const up = await page.touchscreen.touchStart(...Object.values(await middleOf(page, 'Hoch')));
  assert.deepEqual(await heldOnDpad(page), ['Hoch']);
  await sleep(1200);
  const fire = await middleOf(page, 'Leertaste');
  const shot = await page.touchscreen.touchStart(fire.x, fire.y);
  await sleep(100);
  await shot.end();
  await up.end();
  await right.end();
  assert.deepEqual(await heldOnDpad(page), []);
  await sleep(400);
  const keys = await typed(page, since);
  const ups = keys.filter(([, , scan]) => scan === kUpScan).length;
  assert.ok(keys.some(([, , scan]) => scan === kRightScan), 'Right typed');
  assert.ok(ups >= 2, `Up typed and repeated: ${JSON.stringify(keys)}`);
  assert.equal(keys.filter(([, char]) => char === kSpace).length, 1, 'one shot');
  assert.ok((await run(page)).running);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Left held and Leer tapped by a second finger: Left goes on, lit only while it types', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  const left = await page.touchscreen.touchStart(...Object.values(await middleOf(page, 'Links')));
  await sleep(100);
  const fire = await page.touchscreen.touchStart(...Object.values(await middleOf(page, 'Leertaste')));
  assert.deepEqual(await heldOnDpad(page), [], 'Leer types, not Left');
  await sleep(100);
  await fire.end();
  assert.deepEqual(await heldOnDpad(page), ['Links']);
  const since = (await run(page)).now;
  await sleep(1200);
  const lefts = (await typed(page, since)).filter(([, , scan]) => scan === kLeftScan).length;
  await left.end();
  assert.ok(lefts >= 2, `Left typed ${lefts} times after the shot`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a tap on the picture starts the sound', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  assert.equal((await page.evaluate(() => window.wellenflohTest.sound())).state, 'none');
  const canvas = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x + r.width / 2, r.y + 20]; });
  await page.touchscreen.tap(...canvas);
  await page.waitForFunction(() => window.wellenflohTest.sound().state === 'running', { timeout: 5000 });
  assert.deepEqual(errors, []);
  await page.close();
});

test('a tap outside the best runs or the share panel closes it, and does its own work too', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: { width: 390, height: 844, isMobile: true, hasTouch: true } });
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.evaluate(() => window.wellenflohBest.open());
  let since = (await run(page)).now;
  await page.touchscreen.tap(...Object.values(await middleOf(page, 'Rechts')));
  assert.ok(await page.$eval('#best-runs', (panel) => panel.hidden));
  await waitForRun(page, (r) => r.keys.some(([t, , scan]) => t > since && scan === kRightScan));
  await page.evaluate(() => window.wellenflohLinks.share([1, 2, 3]));
  since = (await run(page)).now;
  await page.touchscreen.tap(...Object.values(await middleOf(page, 'Links')));
  assert.equal(await page.evaluate(() => window.wellenflohLinks.shown()), null);
  await waitForRun(page, (r) => r.keys.some(([t, , scan]) => t > since && scan === kLeftScan));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a finger sliding on the d-pad holds one direction at a time', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  await waitForRun(page, (r) => r.loop === 'menu');
  const left = await middleOf(page, 'Links'), down = await middleOf(page, 'Runter');
  const finger = await page.touchscreen.touchStart(left.x, left.y);
  assert.deepEqual(await heldOnDpad(page), ['Links']);
  await finger.move((left.x + down.x) / 2 - 1, (left.y + down.y) / 2 + 3);  // nearer down than left
  await finger.move(down.x, down.y);
  assert.deepEqual(await heldOnDpad(page), ['Runter']);
  await finger.end();
  assert.deepEqual(await heldOnDpad(page), []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('swipes, a long press and a double tap leave the page where it is', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: phoneLandscape });
  await waitForRun(page, (r) => r.loop === 'menu');
  const before = await page.evaluate(() => ({ href: location.href, history: history.length }));
  const canvas = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
  const swipe = async (from, to) => {
    const finger = await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 10; ++i) await finger.move(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
    await finger.end();
  };
  await swipe({ x: 2, y: canvas.y + canvas.h / 2 }, { x: canvas.x + canvas.w, y: canvas.y + canvas.h / 2 });
  await swipe({ x: canvas.x + canvas.w / 2, y: 2 }, { x: canvas.x + canvas.w / 2, y: canvas.y + canvas.h });
  const long = await page.touchscreen.touchStart(canvas.x + 50, canvas.y + 50);
  await sleep(1000);
  await long.end();
  await page.touchscreen.tap(canvas.x + 60, canvas.y + 60);
  await page.touchscreen.tap(canvas.x + 60, canvas.y + 60);
  await sleep(300);
  const now = await page.evaluate(() => ({ href: location.href, history: history.length, scroll: [scrollX, scrollY],
                                           zoom: visualViewport.scale }));
  assert.deepEqual(now, { ...before, scroll: [0, 0], zoom: 1 });
  assert.ok((await run(page)).running);
  assert.deepEqual(errors, []);
  await page.close();
});

// Phones and tablets either way up, a small laptop, a desktop.
const kScreens = [
  { name: 'small phone, portrait', width: 320, height: 568, touch: true },
  { name: 'phone, portrait', width: 412, height: 846, touch: true },
  { name: 'phone, landscape', width: 844, height: 390, touch: true },
  { name: 'small phone, landscape', width: 640, height: 360, touch: true },
  { name: 'tablet, portrait', width: 768, height: 1024, touch: true },
  { name: 'tablet, landscape', width: 1024, height: 768, touch: true },
  { name: 'desktop', width: 1366, height: 768, touch: false },
  { name: 'narrow phone, portrait', width: 360, height: 740, touch: true },
  { name: 'narrow phone, landscape', width: 740, height: 360, touch: true },
  { name: 'big tablet, landscape', width: 1366, height: 1024, touch: true },
  { name: 'phone, portrait', width: 390, height: 844, touch: true },
  { name: 'laptop', width: 1280, height: 800, touch: false },
  { name: 'desktop, 4:3', width: 1366, height: 1024, touch: false },
  { name: 'desktop, narrow', width: 700, height: 600, touch: false },
];

// count runs in the page's Bestenliste, as it keeps them.
async function fillBestRuns(count) {
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open('wellenfloh-bestenliste', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('runs', { keyPath: 'checksum' });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const transaction = db.transaction('runs', 'readwrite');
  for (let i = 0; i < count; ++i) {
    const bytes = new Uint8Array([i, 1, 2, 3]);
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    const checksum = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    transaction.objectStore('runs').put({ checksum, score: 12000 - 900 * i, gameMs: 95000 + 7000 * i,
                                          date: Date.UTC(2026, 11, 31, 20, i), bytes });
  }
  await new Promise((resolve) => { transaction.oncomplete = resolve; });
  db.close();
}

// Where the page's parts lie, and whether any is cut off or lies over another.
function layoutOf(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
    const inside = (b) => b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= innerWidth + 0.5 && b.y + b.h <= innerHeight + 0.5;
    const apart = (a, b) => a.x + a.w <= b.x + 0.5 || b.x + b.w <= a.x + 0.5 || a.y + a.h <= b.y + 0.5 || b.y + b.h <= a.y + 0.5;
    const canvas = box(document.getElementById('screen'));
    const room = box(document.getElementById('room'));
    const shown = [...document.querySelectorAll('#bar > *, #bar button, #controls button')]
      .filter((e) => e.getClientRects().length > 0);
    return {
      canvas, room,
      cut: shown.filter((e) => !inside(box(e)) || e.scrollWidth > e.clientWidth + 1).map((e) => e.id || e.textContent),
      overlapping: shown.filter((e) => e.closest('#controls') && !apart(box(e), canvas)).map((e) => e.getAttribute('aria-label')),
      controls: !document.getElementById('controls').hidden,
    };
  });
}

// With each panel open in turn ("Mehr", the best runs, "Teilen"): the
// controls and bar buttons shown with it closed that lie under something
// else at their middle, and every target shown smaller than least.
function coveredByPanels(page, least) {
  return page.evaluate(async (least) => {
    const shown = (selector) => [...document.querySelectorAll(selector)].filter((b) => b.getClientRects().length);
    const controls = shown('#controls button, #bar button');
    const panels = {
      more: { open: () => document.getElementById('more').click(), close: () => document.getElementById('more').click() },
      best: { open: () => window.wellenflohBest.open(), close: () => document.querySelector('#best-runs > button').click() },
      share: { open: () => window.wellenflohLinks.share([1, 2, 3]),
               close: () => [...document.querySelectorAll('#share button')].pop().click() },
    };
    const found = {};
    for (const [name, panel] of Object.entries(panels)) {
      await panel.open();
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const covered = controls.filter((b) => {
        const r = b.getBoundingClientRect();
        return !b.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
      });
      const small = shown('#controls button, #bar button, #best-runs button, #share button').filter((b) =>
        b.getBoundingClientRect().width < least || b.getBoundingClientRect().height < least);
      panel.close();
      if (covered.length || small.length) {
        found[name] = { covered: covered.map((b) => b.textContent), small: small.map((b) => b.textContent) };
      }
    }
    return found;
  }, least);
}

// The box of the machine's mark, found by its black top margin and left
// margin from its top left corner, and the canvas's size, in canvas pixels.
function markBoxOf(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const black = (x, y) => !pixels[(y * canvas.width + x) * 4] && !pixels[(y * canvas.width + x) * 4 + 1] &&
                            !pixels[(y * canvas.width + x) * 4 + 2];
    let inset = 0;
    while (inset < 64 && !black(inset, inset)) ++inset;
    let right = inset, bottom = inset;
    while (right < canvas.width && black(right, inset + 1)) ++right;
    while (bottom < canvas.height && black(inset + 1, bottom)) ++bottom;
    return { inset, right, bottom, width: canvas.width, height: canvas.height };
  });
}

test('every screen: the picture at 4:3 as large as its room, nothing cut off or covered by a panel, thumb-sized targets, the notes and a mark whole; a turn mid-game lays it out again', async () => {
  const { page, errors } = await openGame(chromium, server.url, { viewport: { width: 412, height: 846, isMobile: true, hasTouch: true } });
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  // A full list of best runs, and the bar's notes as many as one run has:
  // the sound's, a refused file's, an error's.
  await page.evaluate(fillBestRuns, 10);
  await page.reload();
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.evaluate(() => window.wellenflohBest.settled());
  await page.evaluate(() => window.wellenflohRecordings.replay([1, 2, 3]));
  await page.evaluate(() => window.dispatchEvent(new ErrorEvent('error', { message: 'test' })));
  await page.waitForFunction(() => !document.getElementById('trouble-note').hidden &&
                                   /kann nicht abgespielt/.test(window.wellenflohRecordings.note()));
  for (const screen of kScreens) {
    await page.setViewport({ width: screen.width, height: screen.height, isMobile: screen.touch, hasTouch: screen.touch,
                             isLandscape: screen.width > screen.height });
    await sleep(150);
    const layout = await layoutOf(page);
    const { canvas, room } = layout;
    assert.ok(Math.abs(canvas.w / canvas.h - 4 / 3) < 0.01, `${screen.name}: ${JSON.stringify(canvas)}`);
    assert.ok(Math.abs(canvas.w - room.w) < 1.5 || Math.abs(canvas.h - room.h) < 1.5, `${screen.name}: fills its room`);
    assert.deepEqual(layout.cut, [], `${screen.name}: cut off`);
    assert.deepEqual(layout.overlapping, [], `${screen.name}: over the picture`);
    assert.deepEqual(await coveredByPanels(page, screen.touch ? 48 : 44), {}, `${screen.name}: panels open`);
    assert.ok(await page.$eval('#notes', (n) => n.scrollHeight <= n.clientHeight + 1), `${screen.name}: notes cut`);
    // A file's mark, the longest the machine shows, inside the picture.
    await page.focus('#screen');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => /Aufnahme gespeichert/.test(document.getElementById('spoken').textContent));
    await sleep(150);
    const mark = await markBoxOf(page);
    assert.ok(mark.inset > 0 && mark.right <= mark.width - mark.inset && mark.bottom <= mark.height - mark.inset,
              `${screen.name}: mark ${JSON.stringify(mark)}`);
    if (screen.width < screen.height) assert.ok(canvas.w >= screen.width - 1, `${screen.name}: as wide as the screen`);
    if (screen.width > screen.height) {
      assert.ok(canvas.h >= screen.height * 0.6, `${screen.name}: ${canvas.w} x ${canvas.h} of ${screen.width} x ${screen.height}`);
    }
  }
  // The run went on through every turn, no frame late.
  const state = await run(page);
  const periods = state.frameEnds.slice(1).map((t, i) => t - state.frameEnds[i]).slice(-8);
  assert.ok(state.running && Math.max(...periods) < 400000, `frame periods ${periods}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Firefox: the controls answer its pointer as they answer touch', async () => {
  const { page, errors } = await openGame(firefox, server.url);
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  await page.evaluate(() => window.wellenflohTest.showControls());
  const since = (await run(page)).now;
  const right = await middleOf(page, 'Rechts');
  await page.mouse.move(right.x, right.y);
  await page.mouse.down();
  assert.deepEqual(await heldOnDpad(page), ['Rechts']);
  await page.mouse.up();
  const enter = await middleOf(page, 'Enter');
  await page.mouse.click(enter.x, enter.y);
  // Right moved the highlight to "Information", whose box Enter opens.
  await waitForRun(page, (r) => r.keys.some(([t, , scan]) => t > since && scan === kRightScan));
  const keys = await typed(page, since);
  await sleep(600);
  assert.ok(keys.some(([, char]) => char === 13) || (await typed(page, since)).some(([, char]) => char === 13),
            `Enter typed: ${JSON.stringify(keys)}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a gamepad plays with the window\'s mapping from the first move on: d-pad and stick as cursor keys, A as Space', async () => {
  const page = await chromium.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  // A pad in the standard layout, as the browser reports one.
  await page.evaluateOnNewDocument(() => {
    const pad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad];
  });
  await page.goto(server.url + '?testhook');
  await waitForRun(page, (r) => r.loop === 'menu' && r.frame >= 2);
  const set = (change) => page.evaluate(change);
  // Before the player's first move the page does not listen for pads (the
  // browser would poll them all the time).
  const beforeMove = (await run(page)).now;
  await set(() => window.dispatchEvent(new Event('gamepadconnected')));
  await set(() => { window.testPad.buttons[15].pressed = true; });
  await sleep(300);
  await set(() => { window.testPad.buttons[15].pressed = false; });
  assert.deepEqual(await typed(page, beforeMove), [], 'a pad heard before the first move');
  await page.mouse.move(20, 20);
  await set(() => window.dispatchEvent(new Event('gamepadconnected')));
  const since = (await run(page)).now;
  await set(() => { window.testPad.buttons[15].pressed = true; });  // d-pad right
  await sleep(1300);
  await set(() => { window.testPad.buttons[15].pressed = false; });
  await sleep(300);
  const rights = (await typed(page, since)).filter(([, , scan]) => scan === kRightScan).length;
  assert.ok(rights >= 2, `d-pad right typed and repeated ${rights} times`);

  const beforeStick = (await run(page)).now;
  const stick = async (x) => { await page.evaluate((v) => { window.testPad.axes[0] = v; }, x); await sleep(150); };
  await stick(0.7);  // pushed
  await stick(0.4);  // held still: not back within a quarter
  await stick(0.7);
  await stick(0.1);  // back
  await set(() => { window.testPad.buttons[0].pressed = true; });  // A
  await sleep(150);
  await set(() => { window.testPad.buttons[0].pressed = false; });
  await sleep(300);
  const keys = await typed(page, beforeStick);
  // Pushed once: no second Right sooner than a held key's first repeat (at
  // 500 ms), which a busy machine, stretching the stick's 450 ms, may bring.
  const stickRights = keys.filter(([, , scan]) => scan === kRightScan).map(([t]) => t);
  assert.equal(stickRights.filter((t) => t - stickRights[0] < 490000).length, 1, `the stick: ${JSON.stringify(keys)}`);
  assert.equal(keys.filter(([, char]) => char === kSpace).length, 1, 'A typed a space');
  assert.deepEqual(errors, []);
  await page.close();
});
