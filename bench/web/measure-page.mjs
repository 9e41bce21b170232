// The page's figures: node measure-page.mjs BUILD_WEB_DIR [SECONDS].
// - its size: the program's .wasm and .js (and the rest of the site), raw and gzipped;
// - the time from navigation to the first frame on the canvas in headless Chromium;
// - the renderer's CPU (utime + stime from /proc of the renderer processes) over SECONDS
//   (10 unless given) resting on the menu, in play (an arrow key held), and for an empty
//   page of the same server as the floor.
// Three runs of each, each in a browser with a fresh profile; the medians are printed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { openBrowser, load, readCanvas, pagePoint, waitFor } from '../../tests/web/lib/browser.mjs';
import { startServer } from '../../tests/web/lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] ?? 'build-web');
const seconds = Number(process.argv[3] ?? 10);
const site = path.join(webDir, 'site');
const RUNS = 3;
const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const kb = (n) => (n / 1024).toFixed(1);

// --- size ---------------------------------------------------------------------------
function size(file) {
  const raw = fs.readFileSync(file);
  return { raw: raw.length, gz: zlib.gzipSync(raw, { level: 9 }).length };
}
function walk(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}
const program = ['mrwuzzel.wasm', 'mrwuzzel.js'].map((f) => [f, size(path.join(site, f))]);
const rest = walk(site).filter((f) => !['mrwuzzel.wasm', 'mrwuzzel.js'].includes(path.relative(site, f)));
const restSize = rest.map(size).reduce((a, b) => ({ raw: a.raw + b.raw, gz: a.gz + b.gz }), { raw: 0, gz: 0 });
const programGz = program.reduce((a, [, s]) => a + s.gz, 0);
console.log('size                          raw KB   gzipped KB');
for (const [f, s] of program) console.log(`  ${f.padEnd(26)} ${kb(s.raw).padStart(8)} ${kb(s.gz).padStart(12)}`);
console.log(`  ${'.wasm + .js'.padEnd(26)} ${kb(program.reduce((a, [, s]) => a + s.raw, 0)).padStart(8)} ${kb(programGz).padStart(12)}  ${programGz < 1024 * 1024 ? 'under' : 'OVER'} 1 MB`);
console.log(`  ${`the rest of site/ (${rest.length} files)`.padEnd(26)} ${kb(restSize.raw).padStart(8)} ${kb(restSize.gz).padStart(12)}  (fonts, icons, page)`);

// --- processes ------------------------------------------------------------------------
const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
function children() {
  const map = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      map.set(Number(d), { ppid: Number(f[1]), cpu: Number(f[11]) + Number(f[12]) });
    } catch { /* gone meanwhile */ }
  }
  return map;
}
// The renderer processes under the browser's process: their utime + stime in ticks.
function rendererTicks(rootPid) {
  const procs = children(), under = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of procs) if (!under.has(pid) && under.has(p.ppid)) { under.add(pid); grew = true; }
  }
  let ticks = 0, count = 0;
  for (const pid of under) {
    let cmd = '';
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (cmd.includes('--type=renderer') && !cmd.includes('--extension-process')) { ticks += procs.get(pid).cpu; ++count; }
  }
  return { ticks, count };
}
// A page's start-up (the renderer's own, the page's loading) is not what is measured:
// the count begins SETTLE_MS after the page stands where it is measured.
const SETTLE_MS = 3000;
async function cpuOver(browser) {
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  const pid = browser.process().pid;
  const a = rendererTicks(pid), t0 = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = rendererTicks(pid), wall = Number(process.hrtime.bigint() - t0) / 1e9;
  return (100 * (b.ticks - a.ticks)) / TICK / wall; // % of one core
}

// --- the page -----------------------------------------------------------------------
const blank = fs.mkdtempSync('/tmp/mrwuzzel-bench-web-');
fs.writeFileSync(path.join(blank, 'blank.html'), '<!doctype html><title>blank</title>\n');
const server = await startServer(site, blank);

// The first putImageData or drawImage on the screen canvas, in ms from navigation start.
const stamp = () => {
  window.__firstFrame = null;
  const C = CanvasRenderingContext2D.prototype;
  for (const name of ['putImageData', 'drawImage']) {
    const orig = C[name];
    C[name] = function (...args) {
      if (window.__firstFrame === null && this.canvas && this.canvas.id === 'screen') window.__firstFrame = performance.now();
      return orig.apply(this, args);
    };
  }
};
async function startPage(b) {
  await b.page.evaluateOnNewDocument(stamp);
  await load(b.page, `${server.url}/`);
  await waitFor('the first frame', 30000, () => b.page.evaluate(() => window.__firstFrame));
  // The start screen itself: the frame's white edge on the left, grey on the right.
  await waitFor('the start screen', 30000, async () => {
    const i = await readCanvas(b.page), p = (x, y) => i.rgba.subarray(4 * (y * i.width + x), 4 * (y * i.width + x) + 3).join(',');
    return p(2, 100) === '255,255,255' && p(640, 100) === '128,128,128';
  });
  return b.page.evaluate(() => [window.__firstFrame, performance.getEntriesByType('navigation')[0]?.loadEventEnd ?? 0]);
}

const first = [], loaded = [], cpu = { empty: [], menu: [], play: [] };
try {
  for (let run = 0; run < RUNS; ++run) {
    let b = await openBrowser({ viewport: { width: 1400, height: 1000 } });
    try {
      await b.page.goto(`${server.url}/__test/blank.html`);
      cpu.empty.push(await cpuOver(b.browser));
    } finally { await b.close(); }
    b = await openBrowser({ viewport: { width: 1400, height: 1000 } });
    try {
      const [f, l] = await startPage(b);
      first.push(f); loaded.push(l);
      cpu.menu.push(await cpuOver(b.browser));
      // "neues Spiel" (its stud at 214, 168), then the hero walking with Up held.
      const p = await pagePoint(b.page, 214, 168);
      await b.page.mouse.move(p.x, p.y);
      await new Promise((r) => setTimeout(r, 300)); // the hover needs a tick; not measured
      await b.page.mouse.down(); await b.page.mouse.up();
      await b.page.mouse.move(5, 5);
      await new Promise((r) => setTimeout(r, 1000)); // the level's reveal (with the settling below), not play yet
      await b.page.keyboard.down('ArrowUp');
      cpu.play.push(await cpuOver(b.browser));
      await b.page.keyboard.up('ArrowUp');
    } finally { await b.close(); }
  }
} finally {
  await server.close();
  fs.rmSync(blank, { recursive: true, force: true });
}
console.log(`\nheadless Chromium (${RUNS} runs, medians)`);
console.log(`  navigation to the first frame  ${median(first).toFixed(0).padStart(6)} ms   (runs: ${first.map((v) => v.toFixed(0)).join(', ')}; load event ${median(loaded).toFixed(0)} ms)`);
console.log(`renderer CPU over ${seconds} s, % of one core`);
for (const [k, label] of [['empty', 'an empty page (the floor)'], ['menu', 'resting on the menu'], ['play', 'in play, Up held']])
  console.log(`  ${label.padEnd(30)} ${median(cpu[k]).toFixed(2).padStart(6)} %   (runs: ${cpu[k].map((v) => v.toFixed(2)).join(', ')})`);
// /proc counts in clock ticks: a difference of one tick is below what it can tell.
const tickPct = 100 / TICK / seconds, extra = median(cpu.menu) - median(cpu.empty);
console.log(`  resting on the menu ${extra <= 1e-9 ? 'takes no more than' : extra <= tickPct + 1e-9 ? 'is within one clock tick of' : 'takes MORE than'} the empty page (one clock tick over ${seconds} s = ${tickPct.toFixed(2)} %)`);
