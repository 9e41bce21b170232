// Headless Chromium through puppeteer-core, and what the tests read from the page: the
// canvas's pixels, the console, the page's storage. Every wait polls for a condition
// with a generous timeout; nothing here sleeps a fixed time to let something happen.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const W = 642, H = 460;

// A browser with a profile of its own (removed on close), and one page in it.
export async function openBrowser({ viewport = { width: 1400, height: 1000 }, downloads } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mrwuzzel-web-profile-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu',
      '--autoplay-policy=no-user-gesture-required'],
    protocolTimeout: 120000,
  });
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  await page.setViewport(viewport);
  const log = { console: [], errors: [] };
  page.on('console', (m) => log.console.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.errors.push(String(e && e.message ? e.message : e)));
  page.on('response', (r) => { if (r.status() >= 400) log.errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  const cdp = await page.createCDPSession();
  if (downloads) {
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true })
      .catch(() => cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }));
  }
  return {
    browser, page, cdp, log,
    async close() {
      await browser.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// waitFor(what, timeoutMs, check): polls check (async, returns truthy when done) every
// pollMs; throws "timed out: what" with the last value's note.
export async function waitFor(what, timeoutMs, check, pollMs = 60) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s: ${what}`);
    await new Promise((r) => setTimeout(r, pollMs));
  }
}

// Loads the page and waits until the program's main runs.
export async function load(page, url, state = 'running') {
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await page.waitForFunction((s) => document.body && document.body.dataset.state === s,
    { timeout: 60000, polling: 50 }, state);
}

// The canvas as the program drew it: { width, height, rgba } in program pixels.
export async function readCanvas(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
  });
  return { width: b64[0], height: b64[1], rgba: Buffer.from(b64[2], 'base64') };
}

// A program pixel's centre in the page's CSS pixels (the canvas is scaled and centred).
export async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  return { x: r[0] + ((x + 0.5) * r[2]) / W, y: r[1] + ((y + 0.5) * r[3]) / H };
}

// --- comparing pictures ------------------------------------------------------------

// The region (x, y, w, h) of picture a equals picture b's at (bx, by).
export function samePixels(a, [x, y, w, h], b, bx = x, by = y) {
  return differingPixels(a, [x, y, w, h], b, bx, by) === 0;
}
export function differingPixels(a, [x, y, w, h], b, bx = x, by = y) {
  let n = 0;
  for (let j = 0; j < h; ++j)
    for (let i = 0; i < w; ++i) {
      const p = 4 * ((y + j) * a.width + x + i), q = 4 * ((by + j) * b.width + bx + i);
      if (a.rgba[p] !== b.rgba[q] || a.rgba[p + 1] !== b.rgba[q + 1] || a.rgba[p + 2] !== b.rgba[q + 2]) ++n;
    }
  return n;
}
// How many pixels of the region pass test(r, g, b).
export function countPixels(a, [x, y, w, h], test) {
  let n = 0;
  for (let j = 0; j < h; ++j)
    for (let i = 0; i < w; ++i) {
      const p = 4 * ((y + j) * a.width + x + i);
      if (test(a.rgba[p], a.rgba[p + 1], a.rgba[p + 2])) ++n;
    }
  return n;
}
export const exactly = (hex) => {
  const v = parseInt(hex, 16);
  return (r, g, b) => r === (v >> 16) && g === ((v >> 8) & 255) && b === (v & 255);
};
// Text ink on the game's dark backgrounds: every channel bright.
export const bright = (r, g, b) => Math.min(r, g, b) > 160;
// The bounding box [x, y, w, h] of the region's pixels that pass test, or null.
export function inkBox(a, [x, y, w, h], test) {
  let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
  for (let j = 0; j < h; ++j)
    for (let i = 0; i < w; ++i) {
      const p = 4 * ((y + j) * a.width + x + i);
      if (test(a.rgba[p], a.rgba[p + 1], a.rgba[p + 2])) {
        x0 = Math.min(x0, x + i); x1 = Math.max(x1, x + i); y0 = Math.min(y0, y + j); y1 = Math.max(y1, y + j);
      }
    }
  return x1 < 0 ? null : [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
}
// The pixels of a's region that differ from base's: a mask of what was drawn over base.
export function overMask(a, base, [x, y, w, h]) {
  const m = [];
  for (let j = 0; j < h; ++j)
    for (let i = 0; i < w; ++i) {
      const p = 4 * ((y + j) * a.width + x + i);
      m.push(a.rgba[p] !== base.rgba[p] || a.rgba[p + 1] !== base.rgba[p + 1] || a.rgba[p + 2] !== base.rgba[p + 2] ? 1 : 0);
    }
  return m;
}

// --- the page's storage: emscripten's IDBFS database of the folder mounted at /data ---

const DB = '/data', STORE = 'FILE_DATA', VERSION = 21;

// Puts files ({ '/data/mrwuzzel/HIGHSCORE.DAT': bytes as an array }) into the storage of
// the page's origin, with their folders, as IDBFS keeps them. page must be on that origin.
export async function putStoredFiles(page, files) {
  await page.evaluate(async (DB, STORE, VERSION, files) => {
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open(DB, VERSION);
      req.onupgradeneeded = () => {
        const store = req.result.createObjectStore(STORE);
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    const tx = db.transaction(STORE, 'readwrite');
    const store = tx.objectStore(STORE);
    const now = new Date();
    const dirs = new Set();
    for (const p of Object.keys(files)) {
      const parts = p.split('/').filter(Boolean);
      for (let i = 2; i < parts.length; ++i) dirs.add('/' + parts.slice(0, i).join('/'));
    }
    for (const d of dirs) store.put({ timestamp: now, mode: 0o40755 }, d);
    for (const [p, bytes] of Object.entries(files))
      store.put({ timestamp: now, mode: 0o100644, contents: new Uint8Array(bytes) }, p);
    await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
    db.close();
  }, DB, STORE, VERSION, files);
}

// The stored files whose paths start with prefix: { path: Buffer }.
export async function storedFiles(page, prefix = '/data/') {
  const got = await page.evaluate(async (DB, STORE, prefix) => {
    const names = await indexedDB.databases();
    if (!names.some((d) => d.name === DB)) return {};
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open(DB);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    if (!db.objectStoreNames.contains(STORE)) { db.close(); return {}; }
    const out = {};
    await new Promise((resolve, reject) => {
      const req = db.transaction(STORE, 'readonly').objectStore(STORE).openCursor();
      req.onsuccess = () => {
        const c = req.result;
        if (!c) return resolve();
        if (String(c.key).startsWith(prefix) && c.value && c.value.contents)
          out[c.key] = Array.from(new Uint8Array(c.value.contents));
        c.continue();
      };
      req.onerror = () => reject(req.error);
    });
    db.close();
    return out;
  }, DB, STORE, prefix);
  return Object.fromEntries(Object.entries(got).map(([k, v]) => [k, Buffer.from(v)]));
}
