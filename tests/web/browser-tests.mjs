// The page in headless Chromium: node browser-tests.mjs BUILD_WEB_DIR NATIVE_BUILD_DIR.
// Each group runs in a browser with a fresh profile of its own, the groups side by side;
// a group's checks follow each other on one page load where they can. The last line:
// "web-tests: P passed, F failed, S skipped".
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  openBrowser, waitFor, load, readCanvas, pagePoint, samePixels, differingPixels, countPixels,
  exactly, bright, inkBox, overMask, putStoredFiles, storedFiles,
} from './lib/browser.mjs';
import { readPng } from './lib/png.mjs';
import { startServer } from './lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const [webDir, nativeDir] = process.argv.slice(2).map((d) => path.resolve(d));
const site = path.join(webDir, 'site');
const sim = path.join(nativeDir, 'mrwuzzel-sim');
const assets = path.join(repo, 'assets');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mrwuzzel-web-tests-'));
const artifacts = path.join(webDir, 'web-test-artifacts');
const only = process.env.WEB_TESTS_ONLY ? new RegExp(process.env.WEB_TESTS_ONLY) : null;

const art = Object.fromEntries(['hero', 'tiles', 'menu_panel', 'title_bar', 'digits']
  .map((n) => [n, readPng(path.join(assets, `${n}.png`))]));

// --- the headless build of the same game, for references --------------------------

// runSim(name, script, files): runs the native mrwuzzel-sim on the script in a folder of
// its own (with the files given put there first); returns the folder.
function runSim(name, script, files = {}, args = []) {
  const dir = path.join(work, 'ref', name);
  fs.mkdirSync(dir, { recursive: true });
  for (const [f, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, f), bytes);
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const r = spawnSync(sim, [...args, 'script.txt'], { cwd: dir, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`mrwuzzel-sim failed on ref/${name}: ${r.stderr}`);
  return dir;
}
// The one line a replay sums up with, and its exit status.
function simReplay(file) {
  const r = spawnSync(sim, ['--replay', file], { encoding: 'utf8' });
  return { status: r.status, line: r.stdout.trim().split('\n').pop() ?? '', stderr: r.stderr };
}

// --- what the board shows (program pixels: cell (c, r) at (8 + 24c, 68 + 24r)) ----

const cellShows = (img, c, r, tx, ty) => samePixels(img, [8 + 24 * c, 68 + 24 * r, 24, 24], art.tiles, tx, ty);
const level1Shown = (img) => cellShows(img, 0, 0, 175, 50) && cellShows(img, 12, 4, 50, 50);
// The hero standing on the cell, drawn with the picture at x frame (44 up, 132 right,
// 88 down, 0 left).
const heroAt = (img, c, r, frame) => samePixels(img, [10 + 24 * c, 70 + 24 * r, 20, 20], art.hero, frame, 0);
// The hero's pictures by the way it faces: mouth shut, mouth open.
const FRAME = { left: [0, 22], up: [44, 66], down: [88, 110], right: [132, 154] };
// The hero standing on the cell, facing right with its mouth shut (as a round begins).
const heroStartsAt = (img, c, r) => heroAt(img, c, r, FRAME.right[0]);
// The y of the hero's picture in column 0 (x 10), facing that way, walking or not; -1
// when it is not there.
function heroYInColumn0(img, facing) {
  for (let y = 68; y <= 460 - 22; ++y)
    for (const f of FRAME[facing]) if (samePixels(img, [10, y, 20, 20], art.hero, f, 0)) return y;
  return -1;
}
// The score box shows the number: its digits centred in the box's empty cells.
function scoreShows(img, value) {
  const centre = 212, cells = 5, left = centre - 5 * cells, s = String(value), start = centre - 5 * s.length;
  for (let x = 0; x < 10 * cells; ++x)
    for (let y = 0; y < 17; ++y) {
      const k = Math.floor((x - (start - left)) / 10), inDigit = x >= start - left && k < s.length && (x - (start - left)) % 10 < 9;
      const [src, sx, sy] = inDigit
        ? [art.digits, 10 * Number(s[k]) + ((x - (start - left)) % 10), y]
        : [art.title_bar, 194 + (x % 10), 28 + y];
      const p = 4 * ((30 + y) * img.width + left + 3 + x), q = 4 * (sy * src.width + sx);
      if (img.rgba[p] !== src.rgba[q] || img.rgba[p + 1] !== src.rgba[q + 1] || img.rgba[p + 2] !== src.rgba[q + 2]) return false;
    }
  return true;
}

// The hotspots (x y w h): 1 options, 2 hide, 3 close, 4..11 the studs.
const HOTSPOTS = [null, [346, 15, 74, 33], [565, 7, 21, 21], [595, 7, 21, 21],
  [198, 152, 32, 32], [175, 198, 32, 32], [173, 247, 32, 32], [190, 293, 32, 32],
  [394, 152, 32, 32], [414, 198, 32, 32], [416, 247, 32, 32], [396, 293, 32, 32]];
const centre = (n) => [HOTSPOTS[n][0] + (HOTSPOTS[n][2] >> 1), HOTSPOTS[n][1] + (HOTSPOTS[n][3] >> 1)];
const studPatch = (n) => [HOTSPOTS[n][0] - 2, HOTSPOTS[n][1] - 2, 44, 43];
const studUnlit = (img, n) => samePixels(img, studPatch(n), art.menu_panel, HOTSPOTS[n][0] - 165, HOTSPOTS[n][1] - 103);

// --- the page ---------------------------------------------------------------------

async function moveTo(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y, { steps: 2 });
}
// Clicks item n as a player does: the cursor over it, and once a tick has lit it up (a
// press acts on the item the last tick found under the cursor), the button.
async function clickItem(page, n) {
  const before = await readCanvas(page);
  const region = n >= 4 ? studPatch(n) : HOTSPOTS[n];
  await moveTo(page, ...centre(n));
  await waitFor(`item ${n} lit under the cursor`, 10000, async () => {
    const now = await readCanvas(page);
    return !samePixels(now, region, before) && (n < 4 || !studUnlit(now, n));
  });
  await page.mouse.down();
  await page.mouse.up();
}
async function parkCursor(page) { await moveTo(page, 320, 430); }
// The canvas, once check holds on it.
async function waitShows(page, what, timeoutMs, check) {
  let img;
  await waitFor(what, timeoutMs, async () => check((img = await readCanvas(page))));
  return img;
}
// A key of a German keyboard (ö sits where the US semicolon does), as a real one sends it.
async function typeText(cdp, text) {
  const codes = { ä: ['Quote', 222], ö: ['Semicolon', 192], ü: ['BracketLeft', 186], ß: ['Minus', 219] };
  for (const ch of text) {
    const [code, vk] = codes[ch.toLowerCase()] ?? [/[a-z]/i.test(ch) ? `Key${ch.toUpperCase()}` : '', ch.toUpperCase().charCodeAt(0)];
    const base = { key: ch, code, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...base, text: ch, unmodifiedText: ch });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }
}
async function messageShown(page) {
  return page.evaluate(() => {
    const m = document.getElementById('message');
    if (!m || m.hidden) return null;
    const s = getComputedStyle(m);
    if (s.display === 'none' || s.visibility === 'hidden' || m.getClientRects().length === 0) return null;
    return m.textContent;
  });
}
const consoleText = (log) => log.console.map((l) => l.text).join('\n');

// --- the high-score file ----------------------------------------------------------

const NAME_SHIFT_START = 0x2a;
// The ten records, names in Latin-1 as the game keeps them.
function highscoreFile(rows) {
  const out = Buffer.alloc(200);
  let counter = NAME_SHIFT_START;
  rows.forEach(([name, score, mode], i) => {
    const r = out.subarray(20 * i, 20 * i + 20), bytes = Buffer.from(name, 'latin1');
    r[0] = bytes.length;
    for (let k = 0; k < bytes.length; ++k) { counter = (counter + 1) & 255; r[1 + k] = (bytes[k] + counter) & 255; }
    r.writeUInt32LE(score, 12);
    r[16] = mode;
  });
  return out;
}

// --- the tests --------------------------------------------------------------------

const groups = [];
const NO_ERRORS = 'no uncaught error or failed request in the page';
const group = (name, checks, body) => groups.push({ name, checks: [...checks, NO_ERRORS], body });
const results = [];

// The start screen, a click on "neues Spiel" and the arrow keys, on one page load.
group('desktop', ['start screen as the headless build outside the texts', 'menu texts where they belong',
  'a click on "neues Spiel" starts a game', 'the arrow keys move the hero'], async (t, server) => {
  const ref = readPng(path.join(runSim('start', '0 cursor screen 40 40\n500 screenshot start.png\n600 quit\n'), 'start.png'));
  const b = await t.browser();
  await load(b.page, `${server.url}/`);
  // Where the texts are the browser's own font engine's: the title bar, the panel
  // between the two columns of texts and the rows under them.
  const regions = [[0, 0, 642, 68], [180, 68, 257, 390], [3, 330, 637, 128]];
  const img = await waitShows(b.page, 'the start screen', 30000, (i) => regions.every((r) => samePixels(i, r, ref)))
    .catch(async (e) => {
      const i = await readCanvas(b.page);
      throw new Error(`${e.message} (differing pixels: ${regions.map((r) => differingPixels(i, r, ref)).join(', ')})`);
    });
  t.pass();
  // Each item's text in the browser's font: ink near where the headless build has it,
  // and none of it anywhere else in the two columns (the last stud has no text).
  const items = [[4, 'left'], [5, 'left'], [6, 'left'], [7, 'left'], [8, 'right'], [9, 'right'], [10, 'right']];
  const boxes = [];
  for (const [n, side] of items) {
    const [hx, hy] = HOTSPOTS[n];
    const search = side === 'left' ? [3, hy - 6, hx - 3, 44] : [hx + 34, hy - 6, 637 - hx - 34, 44];
    const box = inkBox(ref, search, bright);
    if (!box) throw new Error(`the headless build shows no text beside item ${n}`);
    const pad = [box[0] - 8, box[1] - 5, box[2] + 16, box[3] + 10];
    boxes.push(pad);
    const ink = countPixels(img, pad, bright);
    if (ink < 20) throw new Error(`item ${n}'s text is missing (${ink} bright pixels where the headless build has ${countPixels(ref, box, bright)})`);
  }
  for (const column of [[3, 68, 177, 262], [437, 68, 203, 262]])
    for (let y = column[1]; y < column[1] + column[3]; ++y)
      for (let x = column[0]; x < column[0] + column[2]; ++x) {
        if (boxes.some(([bx, by, bw, bh]) => x >= bx && x < bx + bw && y >= by && y < by + bh)) continue;
        if (countPixels(img, [x, y, 1, 1], bright) && !countPixels(ref, [x, y, 1, 1], bright))
          throw new Error(`text ink at (${x}, ${y}), away from every item's text`);
      }
  t.pass();
  await clickItem(b.page, 4);
  await parkCursor(b.page);
  await waitShows(b.page, 'level 1 revealed, the hero at (0, 12) facing right', 20000, (i) => level1Shown(i) && heroStartsAt(i, 0, 12));
  t.pass();
  // Up, then down again: the hero above its start facing up, then lower down than that
  // facing down.
  const start = 70 + 24 * 12;
  await b.page.keyboard.down('ArrowUp');
  let up = -1;
  await waitShows(b.page, 'the hero walking up with ArrowUp held', 10000, (i) => (up = heroYInColumn0(i, 'up')) >= 0 && up < start - 24);
  await b.page.keyboard.up('ArrowUp');
  await b.page.keyboard.down('ArrowDown');
  await waitShows(b.page, 'the hero walking down with ArrowDown held', 10000, (i) => heroYInColumn0(i, 'down') > up);
  await b.page.keyboard.up('ArrowDown');
  t.pass();
});

// A phone: a tap on "neues Spiel", then a swipe up steers the hero up while the finger
// stays down, and the finger turned down steers it down.
group('touch', ['a tap on "neues Spiel" starts a game', 'a swipe steers the hero, a turn of the finger turns it'], async (t, server) => {
  const b = await t.browser({ viewport: { width: 412, height: 915, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } });
  await load(b.page, `${server.url}/`);
  await waitShows(b.page, 'the start screen', 30000, (i) => studUnlit(i, 4) && studUnlit(i, 8));
  const p = await pagePoint(b.page, ...centre(4));
  await b.page.touchscreen.tap(p.x, p.y);
  await waitShows(b.page, 'level 1 revealed after the tap', 20000, (i) => level1Shown(i) && heroStartsAt(i, 0, 12));
  t.pass();
  // Up from the middle of the board; the finger is lifted only once the hero has gone.
  const from = await pagePoint(b.page, 320, 300), to = await pagePoint(b.page, 320, 220);
  await b.page.touchscreen.touchStart(from.x, from.y);
  for (let k = 1; k <= 5; ++k) await b.page.touchscreen.touchMove(from.x, from.y + ((to.y - from.y) * k) / 5);
  let up = -1;
  await waitShows(b.page, 'the hero walking up after a swipe up', 10000, (i) => (up = heroYInColumn0(i, 'up')) >= 0 && up < 70 + 24 * 11);
  // The finger turns downwards without a lift: the hero turns with it.
  for (let k = 1; k <= 5; ++k) await b.page.touchscreen.touchMove(to.x, to.y + ((from.y - to.y) * k) / 5);
  await waitShows(b.page, 'the hero walking down after the finger turned', 10000, (i) => heroYInColumn0(i, 'down') > up);
  await b.page.touchscreen.touchEnd();
  t.pass();
});

// A game to its end on a damaged high-score file: the notice, the name typed with an
// umlaut, the file saved as the headless build saves it with the damaged one kept
// aside, the table after a reload, and the game's recording downloaded and replayed by
// the native runner.
group('game', ['a damaged HIGHSCORE.DAT: the page starts and says so', 'a game to its end saves the name typed',
  'the damaged file is kept aside', 'after a reload the table shows the entry', 'the downloaded recording replays natively'],
async (t, server) => {
  const table = [['Zappo', 1000, 1], ['Mumpf', 900, 1], ['Quirl', 800, 1], ['Bommel', 700, 1], ['Klecks', 8, 1],
    ['Fussel', 6, 1], ['Wibbel', 5, 1], ['Schnuff', 4, 1], ['Kruemel', 3, 1], ['Trudel', 2, 1]];
  // The last record's difficulty is one no game writes.
  const damaged = highscoreFile(table);
  damaged[20 * 9 + 16] = 9;
  const name = 'Jörg';
  const refDir = runSim('game', `0 cursor screen 40 40
300 cursor 410 168
400 mouse down
450 mouse up
700 cursor 206 309
800 mouse down
850 mouse up
1100 cursor 430 214
1200 mouse down
1250 mouse up
1500 cursor 214 168
1600 mouse down
1650 mouse up
3500 key down Up
4400 key up Up
700000 screenshot entry_open.png
700100 type ${name}
700500 key down Return
700700 key up Return
701000 quit
`, { 'HIGHSCORE.DAT': damaged });
  const expected = fs.readFileSync(path.join(refDir, 'HIGHSCORE.DAT'));
  if (expected.equals(damaged)) throw new Error('the headless build did not save the entry');
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const b = await t.browser({ downloads });
  const file = '/data/mrwuzzel/HIGHSCORE.DAT';
  await b.page.goto(`${server.url}/__test/blank.html`);
  await putStoredFiles(b.page, { [file]: [...damaged] });
  await load(b.page, `${server.url}/`);
  const notice = await waitFor('a notice of the damaged file in #message', 20000, () => messageShown(b.page));
  if (!/HIGHSCORE\.DAT/.test(notice) || !/HIGHSCORE\.DAT\.damaged/.test(notice))
    throw new Error(`#message does not name the file and its copy: ${notice}`);
  await waitShows(b.page, 'the start screen under the notice', 20000, (i) => studUnlit(i, 4) && studUnlit(i, 8));
  const stored = (await storedFiles(b.page))[file];
  if (!stored || !stored.equals(damaged)) throw new Error('the damaged file in the storage changed at start-up');
  await b.page.click('#message-ok');
  await waitFor('#message gone after OK', 5000, async () => (await messageShown(b.page)) === null);
  t.pass();

  await clickItem(b.page, 8); // "Einstellungen"
  await clickItem(b.page, 7); // "extrem"
  await parkCursor(b.page);
  await waitShows(b.page, '"extrem" marked', 5000, (i) => !studUnlit(i, 7) && studUnlit(i, 5));
  await clickItem(b.page, 9); // "zurück"
  await clickItem(b.page, 4); // "neues Spiel"
  await parkCursor(b.page);
  await waitShows(b.page, 'level 1 revealed', 20000, (i) => level1Shown(i) && heroStartsAt(i, 0, 12));
  await b.page.keyboard.down('ArrowUp');
  // Two pills (4 points each on "extrem") on the way to (0, 10), where a wall stops it.
  await waitShows(b.page, 'two pills eaten on the way to (0, 10)', 10000, (i) => heroAt(i, 0, 10, FRAME.up[0]) && scoreShows(i, 8));
  await b.page.keyboard.up('ArrowUp');
  // The ghosts hunt down a hero that stands still within a minute or two.
  const rowBox = (place) => [58, 143 + 25 * place, 200, 22];
  const entryOpen = (i) => countPixels(i, [440, 293, 200, 22], exactly('ff00ff')) > 20 && countPixels(i, rowBox(6), exactly('00ff00')) === 0
    && [1, 2, 3, 4, 5, 7, 8, 9, 10].every((p) => countPixels(i, rowBox(p), exactly('00ff00')) > 20);
  // At the latest the countdown ends each of the three rounds after 180 s.
  const open = await waitShows(b.page, 'the name entry for place 6 after the game', 660000, entryOpen);
  if (!scoreShows(open, 8)) throw new Error('the score box does not show 8 at the name entry');
  if (!(await storedFiles(b.page))[file].equals(damaged)) throw new Error('HIGHSCORE.DAT changed before the name was entered');
  await typeText(b.cdp, name);
  const typed = await waitShows(b.page, 'the typed name in yellow in row 6', 10000, (i) => countPixels(i, rowBox(6), exactly('ffff00')) > 20);
  // The game looks at Enter once a tick: it stays down until the save is in the storage.
  await b.page.keyboard.down('Enter');
  const saved = await waitFor('HIGHSCORE.DAT saved into the storage', 20000, async () => {
    const f = (await storedFiles(b.page))[file];
    return f && !f.equals(damaged) ? f : null;
  }).finally(() => b.page.keyboard.up('Enter'));
  if (!saved.equals(expected))
    throw new Error(`the saved HIGHSCORE.DAT differs from the headless build's: ${saved.toString('hex')} vs ${expected.toString('hex')}`);
  t.pass();
  const copy = (await storedFiles(b.page))[`${file}.damaged`];
  if (!copy || !copy.equals(damaged)) throw new Error(`HIGHSCORE.DAT.damaged ${copy ? 'does not hold the damaged bytes' : 'is not in the storage'}`);
  t.pass();

  // Downloaded before the reload, so the recording is this game's for sure.
  await b.page.click('#download-replay');
  const rec = await waitFor('a .wuzrec downloaded', 20000, () => {
    const f = fs.readdirSync(downloads).find((n) => n.endsWith('.wuzrec'));
    return f && !fs.readdirSync(downloads).some((n) => n.endsWith('.crdownload')) ? path.join(downloads, f) : null;
  });

  await b.page.reload({ waitUntil: 'load' });
  await b.page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 60000, polling: 50 });
  await waitShows(b.page, 'the start screen after the reload', 20000, (i) => studUnlit(i, 4) && studUnlit(i, 8));
  if (await messageShown(b.page)) throw new Error(`a notice after the reload: ${await messageShown(b.page)}`);
  await clickItem(b.page, 1); // "optionen"
  await clickItem(b.page, 6); // "Highscore"
  await parkCursor(b.page);
  const allGreen = (i) => [1, 2, 3, 4, 5, 6, 7, 8, 9, 10].every((p) => countPixels(i, rowBox(p), exactly('00ff00')) > 20
    && countPixels(i, rowBox(p), exactly('ffff00')) === 0);
  const reopened = await waitShows(b.page, 'the table with ten green rows', 10000, allGreen);
  // Row 6 holds what was typed: the same ink over the empty row's background as when it
  // was typed, in green now.
  const same = overMask(reopened, open, rowBox(6)).join('') === overMask(typed, open, rowBox(6)).join('');
  if (!same) throw new Error('row 6 after the reload does not show the name typed');
  t.pass();

  const r = simReplay(rec);
  if (r.status !== 0 || !/ matches$/.test(r.line) || !/extrem/.test(r.line))
    throw new Error(`the native runner on the downloaded recording: exit ${r.status}: ${r.line} ${r.stderr}`);
  t.pass();
});

// A recording made by the native runner, named in the address, plays in the page to
// the end the native runner sums it up with.
group('replay', ['a native recording named in the address replays in the page to the same end',
  'a recording of the Linux window opened with the file button replays to the same end'], async (t, server) => {
  const dir = path.join(work, 'fixtures');
  fs.mkdirSync(dir, { recursive: true });
  let script = '100 cursor 214 168\n150 mouse down\n200 mouse up\n';
  for (let s = 2000; s < 12000; s += 2000) script += `${s} key down Up\n${s + 700} key up Up\n${s + 1000} key down Down\n${s + 1300} key up Down\n`;
  script += '12000 quit\n';
  runSim('record', script, {}, ['--record', path.join(dir, 'native.wuzrec')]);
  const native = simReplay(path.join(dir, 'native.wuzrec'));
  if (native.status !== 0 || !/ matches$/.test(native.line)) throw new Error(`the native replay: ${native.line} ${native.stderr}`);
  const b = await t.browser();
  await load(b.page, `${server.url}/?replay=${encodeURIComponent('/__test/native.wuzrec')}`);
  await waitShows(b.page, 'the replay shows level 1', 20000, level1Shown);
  await b.page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 60000, polling: 100 });
  const code = await b.page.evaluate(() => document.body.dataset.exitCode);
  const lines = b.log.console.map((l) => l.text.trim());
  if (!lines.includes(native.line)) throw new Error(`the page's console lacks "${native.line}": ${consoleText(b.log).slice(-600)}`);
  if (code !== '0') throw new Error(`the replay ended with exit code ${code}`);
  t.pass();

  // A whole game on "extrem" recorded by the real program in its X11 window, opened with
  // the page's file button.
  const windowRec = path.join(repo, 'tests/sim/recordings/linux-window-extrem.wuzrec');
  const expected = simReplay(windowRec);
  if (expected.status !== 0) throw new Error(`the native replay of ${windowRec}: ${expected.line} ${expected.stderr}`);
  const input = await b.page.$('#open-replay');
  await input.uploadFile(windowRec);
  await b.page.waitForFunction(() => document.body.dataset.state !== 'ended', { timeout: 30000, polling: 50 });
  await b.page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 120000, polling: 100 });
  if (!b.log.console.some((l) => l.text.trim() === expected.line))
    throw new Error(`the page's console lacks "${expected.line}": ${consoleText(b.log).slice(-600)}`);
  const code2 = await b.page.evaluate(() => document.body.dataset.exitCode);
  if (code2 !== '0') throw new Error(`the replay ended with exit code ${code2}`);
  t.pass();
});

// The storage between page loads and tabs: the recording a closed page was writing
// becomes the last game's at the next page's first game (every page load is process 42
// to emscripten: without an id of its own the next game wrote over it), and a second tab
// of the page, whose copy of the storage would undo the first one's saves, waits until
// the first is closed.
group('storage', ['the game a closed page was recording becomes the last game at the next page\'s first game',
  'a second tab waits until the first is closed'], async (t, server) => {
  const b = await t.browser();
  const replays = '/data/mrwuzzel/replays/';
  const startGame = async () => {
    await waitShows(b.page, 'the start screen', 30000, (i) => studUnlit(i, 4) && studUnlit(i, 8));
    await clickItem(b.page, 4);
    await waitShows(b.page, 'level 1 revealed', 20000, (i) => level1Shown(i) && heroStartsAt(i, 0, 12));
  };
  const stored = async () => Object.entries(await storedFiles(b.page, replays))
    .map(([k, v]) => [k.slice(replays.length), v]).filter(([k]) => k.endsWith('.wuzrec'));
  await load(b.page, `${server.url}/`);
  await startGame();
  let first = null;
  await waitFor('the running game\'s recording in the storage', 20000, async () =>
    (first = (await stored()).find(([k, v]) => /^last-\d+\.wuzrec$/.test(k) && v.length > 0)));
  await load(b.page, `${server.url}/`);  // the tab's page closed mid-game, the next one loaded
  const before = (await stored()).find(([k]) => k === first[0]);
  if (!before) throw new Error(`${first[0]} is not kept across the reload`);
  await startGame();
  await waitFor('the earlier page\'s recording kept as last.wuzrec', 20000, async () => {
    const now = await stored();
    const last = now.find(([k]) => k === 'last.wuzrec'), own = now.filter(([k]) => /^last-\d+\.wuzrec$/.test(k));
    return last && last[1].equals(before[1]) && own.length === 1 && own[0][0] !== first[0];
  });
  t.pass();

  const second = await b.browser.newPage();
  await second.goto(`${server.url}/`, { waitUntil: 'load', timeout: 60000 });
  await second.waitForFunction(() => document.body.dataset.state === 'waiting', { timeout: 30000, polling: 50 });
  const said = await messageShown(second);
  if (!said || !/anderen Tab/.test(said)) throw new Error(`the second tab says "${said}"`);
  await b.page.close();
  await second.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 30000, polling: 50 });
  if (await messageShown(second)) throw new Error('the waiting notice stays once the second tab runs');
  t.pass();
});

// --- running them -----------------------------------------------------------------

async function runGroup(g, server) {
  const opened = [];
  let done = 0;
  const t = {
    pass() { results.push({ name: `${g.name}: ${g.checks[done]}`, ok: true }); console.log(`ok   ${g.name}: ${g.checks[done++]}`); },
    async browser(opts) { const b = await openBrowser(opts); opened.push(b); return b; },
  };
  try {
    await g.body(t, server);
    // What the page threw or could not fetch on the way is a fault of its own.
    const errors = opened.flatMap((b) => b.log.errors);
    if (errors.length) throw new Error(errors.join('; '));
    t.pass();
  } catch (e) {
    const dir = path.join(artifacts, g.name);
    fs.mkdirSync(dir, { recursive: true });
    for (const [k, b] of opened.entries()) {
      await b.page.screenshot({ path: path.join(dir, `page-${k}.png`) }).catch(() => {});
      fs.writeFileSync(path.join(dir, `console-${k}.txt`), `${consoleText(b.log)}\n--- page errors\n${b.log.errors.join('\n')}\n`);
    }
    console.log(`FAIL ${g.name}: ${g.checks[done]}: ${e.message} (screenshots and console in ${dir})`);
    results.push({ name: `${g.name}: ${g.checks[done]}`, ok: false });
    for (let k = done + 1; k < g.checks.length; ++k) {
      console.log(`FAIL ${g.name}: ${g.checks[k]}: not reached`);
      results.push({ name: `${g.name}: ${g.checks[k]}`, ok: false });
    }
  } finally {
    for (const b of opened) await b.close();
  }
}

async function main() {
  for (const f of [path.join(site, 'index.html'), path.join(site, 'mrwuzzel.wasm'), sim])
    if (!fs.existsSync(f)) throw new Error(`${f} is missing: build it first`);
  fs.rmSync(artifacts, { recursive: true, force: true });
  fs.mkdirSync(path.join(work, 'fixtures'), { recursive: true });
  fs.writeFileSync(path.join(work, 'fixtures', 'blank.html'), '<!doctype html><title>blank</title><link rel="icon" href="data:,">\n');
  const server = await startServer(site, path.join(work, 'fixtures'));
  try {
    await Promise.all(groups.filter((g) => !only || only.test(g.name)).map((g) => runGroup(g, server)));
  } finally {
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

const started = Date.now();
main().then(() => {
  const failed = results.filter((r) => !r.ok).length;
  console.log(`(${((Date.now() - started) / 1000).toFixed(1)} s)`);
  console.log(`web-tests: ${results.length - failed} passed, ${failed} failed, 0 skipped`);
  process.exit(failed ? 1 : 0);
}, (e) => {
  console.log(`web-tests: ${e.message}`);
  console.log(`web-tests: 0 passed, 1 failed, 0 skipped`);
  process.exit(1);
});
