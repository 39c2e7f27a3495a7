// The browser build played like a phone player would: headless Chromium (SwiftShader WebGL) at a
// 390x844 phone viewport, device scale 3, touch only, against build/web served from 127.0.0.1.
//
//   node tests/web/web_test.mjs [build/web]
//
// Checks: the menu is drawn (pixels where the Play button and its text are), a tap on Play reaches
// level select, a touch cancelled on a level button opens nothing, puzzle 1 is played by touch to a
// win, a lost and restored WebGL context draws the puzzle again and it goes on, the win survives a
// reload, the page logs no error, sound is suspended while the page is hidden, the menu's second Back
// leaves the page, and a browser without WebGL 2 gets a plain message. On a slow phone link the menu's
// first frame comes before the later packages have finished; after one visit the game starts and plays
// puzzle 1 with the server gone, and a changed build on the server is what the next start runs.
// Measures (reports, never asserts): the files' gzipped size, the time to the first picture, on the slow
// link the bytes before the first frame and the times to it and to a playable puzzle 1, and the frame
// times of a busy puzzle with the CPU slowed four times, at the canvas's pixel ratio cap and at 3.
// HEXHEAL_CHROMIUM names the browser (else chromium on PATH); HEXHEAL_WEB_SHOTS a folder for the
// screenshots (else <build>/../web-test); HEXHEAL_WEB_COMPARE another build folder whose slow-link
// figures are printed beside this one's (figures only; HEXHEAL_WEB_ONLY=slow runs only those). Exit 77: nothing to test (no build or no
// browser).

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {spawnSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import {serve} from '../../tools/serve-web.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '../../build/web'));
const shotDir = path.resolve(process.env.HEXHEAL_WEB_SHOTS || path.join(webDir, '../web-test'));
const SKIP = 77;

function findChromium() {
  if (process.env.HEXHEAL_CHROMIUM) return process.env.HEXHEAL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, fn, timeoutMs = 30000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

function launch(extraArgs = []) {
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', ...extraArgs];
  // Chromium refuses to run as root with its sandbox on (containers, CI).
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hexheal-web-'));
  return puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir})
    .then((browser) => ({browser, userDataDir}));
}

// A page at the phone's size, with every error it logs collected.
async function phonePage(browser, errors, warnings) {
  const page = await browser.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
    if (/^\[Warning\]/.test(m.text())) warnings.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  return page;
}

const ask = (page, fn, ...args) =>
  page.evaluate((fn, args) => {
    const types = args.map((a) => (typeof a === 'number' ? 'number' : 'string'));
    if (!window.Module || !Module.calledRun || !Module.asm) return null;  // the game has not started yet
    const text = Module.ccall(fn, 'string', types, args);
    return text ? (text[0] === '{' ? JSON.parse(text) : text) : null;
  }, fn, args);

// Engine screen pixels (origin bottom-left of the game's column) to page CSS pixels, worked out here
// from the canvas size and the page's pixel ratio, so that a wrong mapping in the game makes taps miss.
async function toPage(page, p) {
  return page.evaluate((p) => {
    const c = document.getElementById('canvas');
    const w = c.width, h = c.height, dpr = w / c.getBoundingClientRect().width;
    let vx = 0, vw = w;
    if (w > h * 9 / 16) { vw = Math.max(1, Math.round(h * 9 / 16)); vx = Math.floor((w - vw) / 2); }
    return {x: (vx + p.x) / dpr, y: (h - p.y) / dpr, vw, vx};
  }, p);
}

async function tapElement(page, name) {
  const r = await ask(page, 'hexheal_element_rect', name);
  if (!r) throw new Error(`no ${name} on screen`);
  const at = await toPage(page, {x: r.x + r.w / 2, y: r.y + r.h / 2});
  await page.touchscreen.tap(at.x, at.y);
  return at;
}

// Pixels of a screenshot, read back through a 2D canvas of a blank page (no image library needed).
async function pixels(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return {w: img.width, h: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data)};
    }, Buffer.from(png).toString('base64'));
  } finally {
    await page.close();
  }
}

// Share of pixels in a rectangle (screenshot pixels, origin top-left) that pass a test.
function share(img, x0, y0, x1, y1, test) {
  let hit = 0, all = 0;
  for (let y = Math.max(0, Math.floor(y0)); y < Math.min(img.h, y1); y += 2) {
    for (let x = Math.max(0, Math.floor(x0)); x < Math.min(img.w, x1); x += 2) {
      const i = 4 * (y * img.w + x);
      if (test(img.data[i], img.data[i + 1], img.data[i + 2])) hit++;
      all++;
    }
  }
  return all ? hit / all : 0;
}
const orange = (r, g, b) => r > 180 && g > 80 && g < 200 && b < 120 && r > g + 30;
const dark = (r, g, b) => r < 90 && g < 110 && b < 110;
const ink = (r, g, b) => r < 70 && g < 80 && b < 80;  // the dark ink of button labels

// Main-thread milliseconds of the game's frames over a while (the engine's frame and its drawing calls,
// timed inside the page), as median, 95th percentile and worst.
async function sampleFrames(page, forMs) {
  const frameMs = [];
  let lastFrame = -1;
  const end = Date.now() + forMs;
  while (Date.now() < end) {
    const [n, ms] = await page.evaluate(() => [Module._hexheal_frames_run(), Module._hexheal_last_frame_ms()]);
    if (n !== lastFrame && lastFrame >= 0) frameMs.push(ms);
    lastFrame = n;
    await sleep(5);
  }
  frameMs.sort((a, b) => a - b);
  const at = (q) => Math.round(frameMs[Math.min(frameMs.length - 1, Math.floor(frameMs.length * q))] * 10) / 10;
  return {frames: frameMs.length, median: at(0.5), p95: at(0.95), max: at(1)};
}

// Intervals between the page's animation frames over a while (what a player sees as the frame rate), as
// median and 95th percentile in milliseconds.
async function frameIntervals(page, forMs) {
  const gaps = await page.evaluate((forMs) => new Promise((done) => {
    const times = [];
    const end = performance.now() + forMs;
    const step = (t) => {
      times.push(t);
      if (t < end) requestAnimationFrame(step); else done(times.slice(1).map((x, i) => x - times[i]));
    };
    requestAnimationFrame(step);
  }), forMs);
  gaps.sort((a, b) => a - b);
  const at = (q) => Math.round(gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * q))] * 10) / 10;
  return {frames: gaps.length, median: at(0.5), p95: at(0.95)};
}

// A touch that the system takes away (a gesture of the phone): touchstart, then touchcancel, at a point.
async function cancelledTouch(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(150);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchCancel', touchPoints: []});
  await cdp.detach();
}

// Closes the start messages of a puzzle opened from the address.
async function closeStartMessages(page) {
  await waitFor('its start messages to close', async () => {
    if (!(await ask(page, 'hexheal_element_rect', 'Ok_NextImage'))) return true;
    await tapElement(page, 'Ok_NextImage');
    await sleep(800);
    return false;
  }, 30000, 400);
}

// A first visit over a slow phone link (1.6 Mbit/s down, 150 ms round trip, nothing cached) in a
// browser context of its own, played the quickest way to puzzle 1: the story skipped, Play, the level
// button. Figures: the times (from navigation) to the first frame and to puzzle 1's start message, the
// bytes received before the first frame and in all, and which later packages had finished before it.
const laterPackage = /hexheal-[a-z]+\.data$/;
async function slowFirstVisit(browser, pageUrl, buildDir) {
  const laterCount = JSON.parse(fs.readFileSync(path.join(buildDir, 'hexheal-packages.json'), 'utf8')).packages.length;
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    await cdp.send('Network.emulateNetworkConditions',
      {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
    let bytes = 0, bytesAtFirstFrame = -1;
    const urls = new Map(), finished = [];
    cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
    cdp.on('Network.dataReceived', (e) => { bytes += e.encodedDataLength; });
    cdp.on('Network.loadingFinished', (e) => finished.push(urls.get(e.requestId) || ''));
    const started = Date.now();
    await page.goto(pageUrl, {waitUntil: 'domcontentloaded'});
    await waitFor('the first frame on the slow link', async () => {
      const at = await page.evaluate(() => (window.Module && Module.firstFrameAt) || 0).catch(() => 0);
      if (at > 0 && bytesAtFirstFrame < 0) bytesAtFirstFrame = bytes;
      return at > 0;
    }, 120000, 50);
    const laterBeforeFirstFrame = finished.filter((u) => laterPackage.test(u));
    const firstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameAt));
    const clock = () => page.evaluate(() => Math.round(performance.now()));
    // The quickest way to puzzle 1: each button tapped as soon as it is there, again until it answers.
    const tapUntil = async (name, done, what) => waitFor(what, async () => {
      if (await done()) return true;
      if (await ask(page, 'hexheal_element_rect', name)) await tapElement(page, name).catch(() => {});
      await sleep(400);
      return done();
    }, 120000, 50);
    const shown = (name) => ask(page, 'hexheal_element_rect', name);
    const steps = {};
    await waitFor('the story or the menu', async () => (await shown('Skip')) || (await shown('StartButton')), 120000, 100);
    steps.story = await clock();
    await tapUntil('Skip', async () => !(await shown('Skip')), 'the story skipped');
    steps.menu = await clock();
    // The music (a build without this question answers null): silent while its file is on its way.
    const music = () => ask(page, 'hexheal_music_state').catch(() => null);
    const musicAtMenu = await music();
    await tapUntil('StartButton', async () => (await ask(page, 'hexheal_scene')) === 'MainScene', 'level select');
    steps.levelSelect = await clock();
    // Playable: the start message is there and drawn, its picture in (no loading look over the game).
    const loadingLook = () => page.evaluate(() => document.getElementById('loading').className === 'shown');
    await tapUntil('LevelButton1', async () => !!(await shown('Ok_NextImage')), 'puzzle 1');
    await waitFor('puzzle 1 drawn', async () => !(await loadingLook()), 120000, 50);
    const playableMs = await clock();
    await waitFor('every later package', () => finished.filter((u) => laterPackage.test(u)).length >= laterCount ||
      page.evaluate(() => !window.Module || !Module.hexhealPackages), 120000, 200).catch(() => null);
    const laterFinished = finished.filter((u) => laterPackage.test(u)).length;
    // Once every package is in, the music plays: its clip has its sound and its place moves on.
    const musicThen = await music();
    await sleep(1500);
    const musicLater = await music();
    const musicIn = musicThen && musicLater ? {atMenu: musicAtMenu, clipSeconds: musicLater.clipSeconds,
      playing: musicLater.playing, movedSeconds: Math.round((musicLater.at - musicThen.at) * 100) / 100} : null;
    await cdp.detach();
    return {firstFrameMs, steps, playableMs, bytesBeforeFirstFrame: bytesAtFirstFrame, bytesTotal: bytes,
      laterBeforeFirstFrame: laterBeforeFirstFrame.length, laterFinished, laterCount, music: musicIn,
      wallMs: Date.now() - started};
  } finally {
    await context.close();
  }
}

// Offline: a visit leaves every file of the build with the service worker; with the server gone
// and the browser offline the game starts and puzzle 1 plays. A changed build deployed on the
// server is installed on the next visit while that visit runs the old one whole, and the start after
// it runs the new build. (A copy of the build on a server of its own, in a browser context of its
// own, so that it runs beside the rest.)
async function offlineAndUpdate(browser) {
  const deployed = fs.mkdtempSync(path.join(os.tmpdir(), 'hexheal-deployed-'));
  for (const name of fs.readdirSync(webDir)) {
    if (fs.statSync(path.join(webDir, name)).isFile()) fs.copyFileSync(path.join(webDir, name), path.join(deployed, name));
  }
  let host = await serve(deployed, 0);
  const port = host.address().port;
  const home = `http://127.0.0.1:${port}/`;
  const context = await browser.createBrowserContext();
  const offlineErrors = [], offlineWarnings = [];
  try {
    const visit = async (address) => {
      const p = await context.newPage();
      p.on('pageerror', (e) => offlineErrors.push(`page error: ${e.message}`));
      await p.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      await p.goto(address, {waitUntil: 'load'});
      await waitFor('the first frame', () => p.evaluate(() => window.Module && Module.firstFrameAt > 0), 30000);
      return p;
    };
    const workerVersion = (p) => p.evaluate(() => new Promise((done) => {
      const c = navigator.serviceWorker.controller;
      if (!c) return done(null);
      navigator.serviceWorker.addEventListener('message', (e) => done(e.data.version), {once: true});
      c.postMessage('version');
    }));
    const first = await visit(home);
    await waitFor('the service worker to keep the build', () => first.evaluate(() => !!navigator.serviceWorker.controller), 60000, 200);
    const oldVersion = await workerVersion(first);

    await new Promise((r) => { host.closeAllConnections(); host.close(r); });
    await first.setOfflineMode(true);
    await first.reload({waitUntil: 'load'});
    await waitFor('the first frame offline', () => first.evaluate(() => window.Module && Module.firstFrameAt > 0), 30000);
    await waitFor('the menu offline', async () => (await ask(first, 'hexheal_scene')) === 'Menu', 30000);
    await first.goto(home + '?puzzle=1', {waitUntil: 'load'});
    await waitFor('puzzle 1 offline', () => ask(first, 'hexheal_cell_point', 5, 4), 30000);
    await closeStartMessages(first);
    const t0 = await first.evaluate(() => Module._hexheal_puzzle_time());
    await sleep(1000);
    const t1 = await first.evaluate(() => Module._hexheal_puzzle_time());
    const shot = await pixels(browser, await first.screenshot({path: path.join(shotDir, 'web-offline-puzzle.png')}));
    const lit = share(shot, shot.w * 0.2, shot.h * 0.35, shot.w * 0.8, shot.h * 0.65, (r, g, b) => r + g + b > 120);
    check(t1 > t0 && t0 >= 0 && lit > 0.3, `offline after one visit: the game starts and puzzle 1 plays (its clock ${t0.toFixed(1)} -> ${t1.toFixed(1)} s, board drawn ${(lit * 100).toFixed(0)}%)`);

    // A new build: another page text, and the service worker's list made again for it.
    const page0 = fs.readFileSync(path.join(deployed, 'index.html'), 'utf8');
    fs.writeFileSync(path.join(deployed, 'index.html'), page0.replace('</title>', '</title>\n<meta name="build" content="2">'));
    const finish = spawnSync('python3', [path.join(here, '../../tools/web-finish.py'), deployed, path.join(here, '../../apps/hexheal-web')]);
    check(finish.status === 0, `the changed build is finished (${finish.stderr})`);
    host = await serve(deployed, port);
    await first.setOfflineMode(false);
    await first.goto(home, {waitUntil: 'load'});
    await waitFor('the new build to be installed', () => first.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      if (r && !r.waiting && !r.installing) await r.update().catch(() => {});
      return !!(r && r.waiting);
    }), 60000, 500);
    const isBuild2 = (p) => p.evaluate(() => !!document.querySelector('meta[name=build]'));
    const meanwhile = await isBuild2(first);
    check(!meanwhile && (await workerVersion(first)) === oldVersion, 'the visit that finds a new build runs the old one whole');
    await first.close();
    await sleep(500);
    const next = await visit(home);
    const newVersion = await workerVersion(next);
    const isNew = await isBuild2(next);
    check(isNew && newVersion && newVersion !== oldVersion, `the next start runs the new build (${oldVersion} -> ${newVersion})`);
    const caches = await next.evaluate(() => caches.keys());
    check(caches.length === 1 && caches[0] === 'hexheal-' + newVersion, `one cache is left, the new build's (${caches.join(', ')})`);
    await next.close();
    check(offlineErrors.length === 0, `offline and update visits logged no page error${offlineErrors.length ? ': ' + offlineErrors.join(' | ') : ''}`);
  } finally {
    await context.close();
    host.closeAllConnections();
    host.close();
    fs.rmSync(deployed, {recursive: true, force: true});
  }
}

function gzippedSize(dir) {
  let total = 0;
  const files = {};
  for (const name of fs.readdirSync(dir)) {
    const file = path.join(dir, name);
    if (!fs.statSync(file).isFile()) continue;
    const size = zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
    files[name] = size;
    total += size;
  }
  return {total, files};
}

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.log('skipped: puppeteer-core is not installed (npm ci in tests/web)');
  process.exit(SKIP);
}
const chromium = findChromium();
if (!fs.existsSync(path.join(webDir, 'hexheal.wasm')) || !fs.existsSync(path.join(webDir, 'index.html'))) {
  console.log(`skipped: no web build in ${webDir} (tools/build-web makes it)`);
  process.exit(SKIP);
}
if (!chromium) {
  console.log('skipped: no chromium found (install it or set HEXHEAL_CHROMIUM)');
  process.exit(SKIP);
}
fs.mkdirSync(shotDir, {recursive: true});

const server = await serve(webDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const figures = {};
let exitCode = 0;

try {
  const {browser} = await launch();
  try {
    // The slow first visits run beside the rest, each in a browser context of its own.
    let compareServer = null;
    const slowRuns = slowFirstVisit(browser, url, webDir).then(async (now) => {
      if (!process.env.HEXHEAL_WEB_COMPARE) return {now};
      compareServer = await serve(path.resolve(process.env.HEXHEAL_WEB_COMPARE), 0);
      const before = await slowFirstVisit(browser, `http://127.0.0.1:${compareServer.address().port}/`,
        path.resolve(process.env.HEXHEAL_WEB_COMPARE));
      return {now, before};
    });
    slowRuns.catch(() => {});  // its failure is reported where it is awaited
    const offlineRun = offlineAndUpdate(browser).catch((e) => check(false, `the offline visits went through: ${e.stack || e}`));
    if (process.env.HEXHEAL_WEB_ONLY === 'slow') {
      // Only the slow-link figures (for comparing builds by hand): no checks.
      console.log('slow link: ' + JSON.stringify(await slowRuns));
      if (compareServer) compareServer.close();
      await browser.close();
      server.close();
      process.exit(0);
    }

    const errors = [], warnings = [];
    const page = await phonePage(browser, errors, warnings);
    // What keeps touches from the game, with the time (from navigation): the game held (its WebGL context
    // lost, a picture still downloading) or the page hidden. Printed when a tap on Play went unanswered.
    const holds = [];
    page.on('console', (m) => {
      if (/context (lost|restored)|page (hidden|shown)|still downloading/.test(m.text()))
        page.evaluate(() => Math.round(performance.now())).catch(() => -1).then((t) => holds.push(`${t} ms: ${m.text()}`));
    });
    await page.goto(url, {waitUntil: 'load'});
    await waitFor('the first frame', () => page.evaluate(() => window.Module && Module.firstFrameAt > 0));
    figures.firstPictureMs = Math.round(await page.evaluate(() => Module.firstFrameAt));
    figures.navigationToLoadMs = Math.round(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    const canvasSize = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cssW: innerWidth, cssH: innerHeight, dpr: devicePixelRatio};
    });
    check(canvasSize.dpr === 3 && canvasSize.w === Math.round(canvasSize.cssW * 2) && canvasSize.h === Math.round(canvasSize.cssH * 2),
      `the canvas fills the page at the pixel ratio cap of 2 (${canvasSize.w}x${canvasSize.h} at devicePixelRatio ${canvasSize.dpr})`);
    check(await page.evaluate(() => document.scrollingElement.scrollHeight <= innerHeight &&
        getComputedStyle(document.getElementById('canvas')).touchAction === 'none'), 'the page does not scroll and takes touches itself');

    // Sound is made at start; phones hold it until the first touch (headless Chromium may not, so the
    // state before the touch is only reported).
    const soundBefore = await page.evaluate(() => hexhealAudioContexts.map((c) => c.state).join());
    check(soundBefore !== '', `the game made its sound context (${soundBefore} before any touch)`);

    // A first start shows the story; its Skip button leads to the menu.
    await waitFor('the story', () => ask(page, 'hexheal_element_rect', 'Skip'));
    await waitFor('the story to be skipped', async () => {
      if (!(await ask(page, 'hexheal_element_rect', 'Skip'))) return true;
      await tapElement(page, 'Skip');
      await sleep(700);
      return false;
    }, 40000, 50);
    await sleep(1500);  // the menu's buttons settle
    const soundAfter = await page.evaluate(() => hexhealAudioContexts.map((c) => c.state).join());
    check(/^(running,?)+$/.test(soundAfter), `sound running after the first touch (${soundAfter})`);

    // The menu is drawn: the Play button orange where the game says it is, its word in dark ink.
    const play = await ask(page, 'hexheal_element_rect', 'StartButton');
    check(play && play.w > 300, 'the menu has its Play button');
    const menuPng = await page.screenshot({path: path.join(shotDir, 'web-menu.png')});
    const menu = await pixels(browser, menuPng);
    // The button's rectangle from engine pixels to the screenshot's (taken at the page's full pixel ratio).
    const corner = await toPage(page, {x: play.x, y: play.y + play.h});
    const zoom = menu.w / (await page.evaluate(() => innerWidth)) / (canvasSize.w / canvasSize.cssW);
    const left = corner.x * (menu.w / canvasSize.cssW), top = corner.y * (menu.w / canvasSize.cssW);
    const bw = play.w * zoom, bh = play.h * zoom, bottom = top + bh;
    const inButton = share(menu, left + 0.05 * bw, top + 0.1 * bh, left + 0.95 * bw, bottom - 0.1 * bh, orange);
    const textInButton = share(menu, left + 0.4 * bw, top + 0.25 * bh, left + 0.8 * bw, bottom - 0.25 * bh, ink);
    const belowBars = share(menu, 0, menu.h * 0.93, menu.w * 0.5, menu.h, dark);
    check(inButton > 0.5, `Play button drawn orange (${(inButton * 100).toFixed(0)}% of its pixels)`);
    check(textInButton > 0.03 && textInButton < 0.6, `"Play" drawn in dark ink (${(textInButton * 100).toFixed(1)}%)`);
    check(belowBars > 0.8, `dark menu background at the bottom (${(belowBars * 100).toFixed(0)}%)`);

    // A touch tap on Play reaches level select. The tap waits until the later packages are in: while a
    // screen waits for one under the loading look, the game is held and takes no taps (on a loaded
    // machine the main visit shares the browser with the slow-link and offline visits).
    await waitFor('the later packages', () => page.evaluate(() =>
      Object.values(Module.hexhealPackages || {}).every((s) => s === 'in' || s === 'failed')), 120000, 200);
    // The other visits' pages share this headless browser, and while one of them comes up this page can
    // be hidden, a tap on Play with it: the game cancels a press when its page is hidden (as when a
    // phone sends it to the background), so that tap is no tap. Each tap waits until the page is
    // shown; one that is cancelled all the same is repeated while the menu still shows Play, and the
    // count is printed with what the touches met, so a lost tap shows in the output instead of failing
    // the whole run.
    let playTaps = 0;
    // Which element each touch of the page reached, and when (a touch that lands on an element over the
    // canvas, the loading look's, never reaches the game).
    await page.evaluate(() => {
      window.touchTargets = [];
      for (const type of ['touchstart', 'touchend']) {
        window.addEventListener(type, (e) => touchTargets.push(`${Math.round(performance.now())} ms: ${type} on ` +
          `${e.target.id || e.target.tagName}, frame ${Module._hexheal_frames_run()}`), {capture: true});
      }
    });
    const holdsBefore = holds.length;
    await waitFor('level select', async () => {
      const scene = await ask(page, 'hexheal_scene');
      if (scene === 'MainScene') return !!(await ask(page, 'hexheal_element_rect', 'LevelButton1'));
      if (scene === 'Menu' && playTaps < 5 && (await ask(page, 'hexheal_element_rect', 'StartButton'))) {
        await waitFor('the page shown', () => page.evaluate(() => document.visibilityState === 'visible'), 30000, 100);
        await tapElement(page, 'StartButton');
        ++playTaps;
        await sleep(6000);
      }
      return false;
    }, 60000).catch(async (e) => {
      const touches = await page.evaluate(() => touchTargets).catch(() => []);
      throw new Error(`${e.message} (scene ${await ask(page, 'hexheal_scene')}, ${playTaps} taps on Play; touches: ` +
        `${touches.join('; ')}; held or hidden: ${holds.slice(holdsBefore).join('; ') || 'never'})`);
    });
    check(true, `a tap on Play reaches level select (${playTaps} tap${playTaps === 1 ? '' : 's'})`);
    if (playTaps > 1) {
      console.log(`     touches: ${(await page.evaluate(() => touchTargets)).join('; ')}`);
      console.log(`     game held or page hidden meanwhile: ${holds.slice(holdsBefore).join('; ') || 'never'}`);
    }
    await sleep(1000);

    // A touch on puzzle 1's button that the system cancels is no tap: level select stays.
    {
      const r = await ask(page, 'hexheal_element_rect', 'LevelButton1');
      const at = await toPage(page, {x: r.x, y: r.y});
      await cancelledTouch(page, at.x, at.y);
      await sleep(1500);
      const message = await ask(page, 'hexheal_element_rect', 'Ok_NextImage');
      const time = await page.evaluate(() => Module._hexheal_puzzle_time());
      check(!message && time < 0, `a cancelled touch on a level button opens nothing (${message ? 'a puzzle opened' : 'level select stays'})`);
    }

    // Puzzle 1 by touch: its button, the start message's OK, then one drop on the rot flower.
    await tapElement(page, 'LevelButton1');
    await waitFor('the start message', () => ask(page, 'hexheal_element_rect', 'Ok_NextImage'), 30000);
    await sleep(800);
    await tapElement(page, 'Ok_NextImage');
    await waitFor('the start message to close', () => ask(page, 'hexheal_element_rect', 'Ok_NextImage').then((r) => !r),
      30000, 30);

    // The WebGL context lost (a phone that puts the page in the background) and given back: the game is
    // held meanwhile (its clock stops, so the drop below still comes at the hint's time) and then draws
    // the puzzle again from new textures and buffers.
    {
      const board = async (name) => {
        const img = await pixels(browser, await page.screenshot({path: path.join(shotDir, name)}));
        // The puzzle's board: hexagons of several colours in the middle of the column.
        return share(img, img.w * 0.2, img.h * 0.35, img.w * 0.8, img.h * 0.65, (r, g, b) => r + g + b > 120);
      };
      const before = await board('web-before-context-loss.png');
      await page.evaluate(() => {
        window.hexhealLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        hexhealLoseContext.loseContext();
      });
      await sleep(300);
      const heldAt = await page.evaluate(() => [Module._hexheal_frames_run(), Module._hexheal_puzzle_time()]);
      await sleep(700);
      const heldNow = await page.evaluate(() => [Module._hexheal_frames_run(), Module._hexheal_puzzle_time()]);
      const lost = await board('web-context-lost.png');
      await page.evaluate(() => hexhealLoseContext.restoreContext());
      await waitFor('frames after the restore', async () => (await page.evaluate(() => Module._hexheal_frames_run())) > heldNow[0] + 10, 10000, 50);
      await sleep(300);
      const after = await board('web-after-context-restore.png');
      check(heldNow[0] === heldAt[0] && heldNow[1] === heldAt[1], `a lost context holds the game (${heldNow[0] - heldAt[0]} frames while lost)`);
      check(before > 0.3 && lost < 0.05 && after > 0.8 * before,
        `after the context is restored the puzzle is drawn again (lit board pixels ${(before * 100).toFixed(0)}% before, ` +
        `${(lost * 100).toFixed(0)}% lost, ${(after * 100).toFixed(0)}% after)`);
    }
    // The rot flower comes after a look at the board; the drop goes in at its hint's time, when one drop
    // heals it all.
    await waitFor('the rot to arrive', async () => (await page.evaluate(() => Module._hexheal_puzzle_time())) >= 2.63,
      30000, 20);
    const cell = await ask(page, 'hexheal_cell_point', 5, 4);
    check(cell !== null, 'puzzle 1 is showing');
    const at = await toPage(page, cell);
    await page.touchscreen.tap(at.x, at.y);
    await sleep(400);
    await page.screenshot({path: path.join(shotDir, 'web-puzzle.png')});

    // Main-thread time of each frame while the healing spreads and the win plays out.
    figures.puzzleFrameMs = await sampleFrames(page, 4000);

    const won = await waitFor('the win', async () => {
      const r = await ask(page, 'hexheal_puzzle_record', 1);
      return r && r.greenCount > 0 ? r : null;
    }, 30000);
    check(won.greenCount > 0, `puzzle 1 won by touch (${won.greenCount} of 3 plants rating)`);
    await waitFor('the save to reach the browser storage', () => page.evaluate(() => !Module._hexheal_storage_busy()), 10000);
    await sleep(500);

    // After a reload the won puzzle is still won (the saves came back from IndexedDB).
    await page.reload({waitUntil: 'load'});
    await waitFor('the game after the reload', () => page.evaluate(() => window.Module && Module.firstFrameAt > 0));
    const kept = await waitFor('the saved record', () => ask(page, 'hexheal_puzzle_record', 1), 30000);
    check(kept.greenCount === won.greenCount, `after a reload puzzle 1 is still won (${kept.greenCount})`);
    check(!(await ask(page, 'hexheal_element_rect', 'Skip')), 'after a reload the first-start story is not shown again');

    // "Export save" in the options downloads both saves as one file; in another browser (a context of
    // its own, a first start) "Import save" refuses a foreign file with a message and nothing changed,
    // then takes the exported one: after the restart it brings, puzzle 1 is won there too.
    {
      const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'hexheal-downloads-'));
      const browserCdp = await browser.target().createCDPSession();
      await browserCdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      const shownIn = (p, name) => ask(p, 'hexheal_element_rect', name);
      const openOptions = async (p) => waitFor('the options', async () => {
        if (await shownIn(p, 'ExportSaves')) return true;
        if (await shownIn(p, 'OptionsButton')) await tapElement(p, 'OptionsButton').catch(() => {});
        await sleep(700);
        return false;
      }, 30000, 100);
      await openOptions(page);
      await sleep(600);
      await tapElement(page, 'ExportSaves');
      const exported = path.join(downloads, 'hexheal-saves.txt');
      await waitFor('the exported file', () => fs.existsSync(exported) && fs.statSync(exported).size > 0, 15000);
      const bundle = fs.readFileSync(exported, 'utf8');
      check(/^hexheal saves 1\nOruLevelsInfoSave173\.dat \d+ [0-9a-f]{8}\n/.test(bundle) && /\nOruAchievmentSave173\.dat /.test(bundle),
        `"Export save" downloads both saves as one file (${bundle.length} bytes)`);
      await tapElement(page, 'CloseOptions');
      await waitFor('the options to close', async () => !(await shownIn(page, 'CloseOptions')), 20000);
      await browserCdp.detach();

      const elsewhere = await browser.createBrowserContext();
      try {
        const other = await elsewhere.newPage();
        const otherErrors = [];
        other.on('pageerror', (e) => otherErrors.push(e.message));
        other.on('console', (m) => { if (m.type() === 'error') otherErrors.push(m.text()); });
        await other.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
        await other.goto(url, {waitUntil: 'load'});
        await waitFor('the first frame', () => other.evaluate(() => window.Module && Module.firstFrameAt > 0));
        await waitFor('the story of a first start', () => shownIn(other, 'Skip'), 30000);
        await waitFor('the story skipped', async () => {
          if (!(await shownIn(other, 'Skip'))) return true;
          await tapElement(other, 'Skip').catch(() => {});
          await sleep(700);
          return false;
        }, 40000, 50);
        await openOptions(other);
        await sleep(600);
        const record = () => ask(other, 'hexheal_puzzle_record', 1);
        const noticeText = () => other.evaluate(() => document.getElementById('notice').textContent);
        const importFile = async (file) => {
          const [chooser] = await Promise.all([other.waitForFileChooser({timeout: 10000}), tapElement(other, 'ImportSaves')]);
          await chooser.accept([file]);
        };
        const before = JSON.stringify(await record());
        const foreign = path.join(downloads, 'other-game.txt');
        fs.writeFileSync(foreign, '{"levels": [{"number": 1, "won": true}]}\n');
        await importFile(foreign);
        const refused = await waitFor('the refusal', async () => ((await noticeText()).includes('not imported') ? noticeText() : null), 10000);
        await sleep(500);
        const after = JSON.stringify(await record());
        check(/not a Hexheal save/.test(refused) && after === before && other.url() === url,
          `a foreign file is refused with a message and the saves unchanged ("${refused}"; puzzle 1 ${after})`);

        await importFile(exported);
        await waitFor('the import', async () => (await noticeText()).includes('imported.'), 10000);
        await other.waitForNavigation({waitUntil: 'load', timeout: 20000});
        await waitFor('the game after the import', () => other.evaluate(() => window.Module && Module.firstFrameAt > 0));
        const moved = await waitFor('the imported record', async () => {
          const r = await record();
          return r && r.greenCount > 0 ? r : null;
        }, 20000).catch(() => null);
        check(moved && moved.greenCount === won.greenCount && !(await shownIn(other, 'Skip')),
          `"Import save" of the exported file brings the progress to another browser (puzzle 1: ${JSON.stringify(moved)})`);
        check(otherErrors.length === 0, `the other browser logged no error${otherErrors.length ? ': ' + otherErrors.join(' | ') : ''}`);
      } finally {
        await elsewhere.close();
        fs.rmSync(downloads, {recursive: true, force: true});
      }
    }

    // Around the other screens by touch: options, credits, the crystal campaign, its achievement
    // panel and back to the menu.
    const shown = (name) => ask(page, 'hexheal_element_rect', name);
    const openAndClose = async (opener, closer, what) => {
      await waitFor(`${opener} on screen`, () => shown(opener), 20000);
      await sleep(600);
      await tapElement(page, opener);
      await waitFor(`${what} to open`, () => shown(closer), 20000);
      await sleep(600);
      // A first visit may bring a message (the achievement panel explains itself): its OK first.
      while (await shown('Ok_NextImage')) {
        await tapElement(page, 'Ok_NextImage');
        await sleep(800);
      }
      await tapElement(page, closer);
      await waitFor(`${what} to close`, async () => !(await shown(closer)), 20000);
      check(true, `${what} opens and closes by touch`);
    };
    await openAndClose('OptionsButton', 'CloseOptions', 'the options window');
    await openAndClose('CreditsButton', 'CloseCredits', 'the credits');
    await sleep(600);
    await tapElement(page, 'CrystalButton');
    await waitFor('the crystal campaign', async () => (await ask(page, 'hexheal_scene')) === 'MainScene' &&
        (await shown('AchievmentButton')), 30000);
    await openAndClose('AchievmentButton', 'BackButton', 'the achievement panel');
    await sleep(600);
    await tapElement(page, 'BackToMenuScene');
    await waitFor('the menu again', async () => (await ask(page, 'hexheal_scene')) === 'Menu' && (await shown('StartButton')), 30000);
    check(true, 'level select goes back to the menu by touch');

    // Hidden (another tab, the phone's home screen): no frames and the sound paused; shown: on again.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', {get: () => hidden, configurable: true});
      Object.defineProperty(document, 'visibilityState', {get: () => (hidden ? 'hidden' : 'visible'), configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const framesNow = () => page.evaluate(() => Module._hexheal_frames_run());
    const soundState = () => page.evaluate(() => hexhealAudioContexts.map((c) => c.state).join());
    await setHidden(true);
    await sleep(300);
    const hiddenAt = await framesNow();
    await sleep(1500);
    const hiddenFrames = (await framesNow()) - hiddenAt;
    const hiddenSound = await soundState();
    await setHidden(false);
    await sleep(1500);
    const shownFrames = (await framesNow()) - hiddenAt - hiddenFrames;
    const shownSound = await soundState();
    check(hiddenFrames === 0 && shownFrames > 0, `paused while hidden (${hiddenFrames} frames), running when shown (${shownFrames})`);
    check(/^(suspended,?)+$/.test(hiddenSound) && /^(running,?)+$/.test(shownSound),
      `Web Audio suspended while hidden (${hiddenSound}), running when shown (${shownSound})`);

    check(errors.length === 0, `the page logged no error${errors.length ? ': ' + errors.join(' | ') : ''}`);
    // Every picture and sound of the run loaded (a missing one is a warning of the game's log).
    const missing = warnings.filter((w) => /cannot (load|open)|plays silently|not kept/.test(w));
    check(missing.length === 0, `every picture, sound and save of the run worked${missing.length ? ': ' + missing.join(' | ') : ''}`);

    // At the menu the first Back shows the note and stays; a second one within two seconds leaves the
    // page the way the browser's Back would have without the game (here: back to the blank page).
    await page.evaluate(() => history.back());
    await sleep(700);
    const stayed = page.url().startsWith(url) && (await ask(page, 'hexheal_scene')) === 'Menu';
    await page.evaluate(() => history.back());
    await waitFor('the page to be left', () => !page.url().startsWith(url), 5000).catch(() => null);
    check(stayed && page.url() === 'about:blank', `the menu's second Back leaves the page (first: ${stayed ? 'stayed' : 'left'}, then at ${page.url()})`);

    // A busy puzzle (225 blocks, four waves of rot) straight from the address with the CPU slowed four
    // times (a mid-range phone): frame intervals and the game's own frame cost while the rot spreads,
    // drawn at the pixel ratio cap and, for comparison, at the full ratio of 3.
    figures.busyPuzzle = {};
    for (const [label, query] of [['ratio2', ''], ['ratio3', '&pixelratio=3']]) {
      const busy = await phonePage(browser, errors, warnings);
      await busy.goto(url + '?puzzle=228' + query, {waitUntil: 'load'});
      await waitFor('the first frame', () => busy.evaluate(() => window.Module && Module.firstFrameAt > 0));
      await waitFor('puzzle 228', () => ask(busy, 'hexheal_cell_point', 0, 0), 30000);
      await closeStartMessages(busy);
      const cdp = await busy.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
      await sleep(300);
      const canvas = await busy.evaluate(() => `${document.getElementById('canvas').width}x${document.getElementById('canvas').height}`);
      const [intervals, game] = await Promise.all([frameIntervals(busy, 3000), sampleFrames(busy, 3000)]);
      figures.busyPuzzle[label] = {canvas, frameIntervalMs: intervals, gameFrameMs: game};
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
      await cdp.detach();
      if (label === 'ratio2') await busy.screenshot({path: path.join(shotDir, 'web-busy-puzzle.png')});
      await busy.close();
    }
    check(errors.length === 0, `the busy puzzle logged no error${errors.length ? ': ' + errors.join(' | ') : ''}`);

    // The first crystal puzzle by touch, as its hints play it: the crystal brush dragged onto (0, 3)
    // (the brush, a line of six, is held above the finger, so the finger ends five units below the cell),
    // then the drops at their hint times: on the top rot (9, 11) first, on (10, 2) once the two lower rots
    // have met.
    const crystal = await phonePage(browser, errors, warnings);
    await crystal.goto(url + '?puzzle=101', {waitUntil: 'load'});
    await waitFor('the first frame', () => crystal.evaluate(() => window.Module && Module.firstFrameAt > 0));
    await waitFor('puzzle 101', () => ask(crystal, 'hexheal_cell_point', 0, 0), 30000);
    await waitFor('its start message to close', async () => {
      if (!(await ask(crystal, 'hexheal_element_rect', 'Ok_NextImage'))) return true;
      await tapElement(crystal, 'Ok_NextImage');
      await sleep(800);
      return false;
    }, 30000, 400);
    const from = await toPage(crystal, await ask(crystal, 'hexheal_cell_point', 0, 3));
    const below = await toPage(crystal, await ask(crystal, 'hexheal_cell_point_below', 0, 3));
    await crystal.touchscreen.touchStart(from.x, from.y);
    await sleep(300);
    for (let i = 1; i <= 5; i++) {
      await crystal.touchscreen.touchMove(from.x + (below.x - from.x) * i / 5, from.y + (below.y - from.y) * i / 5);
      await sleep(100);
    }
    await crystal.touchscreen.touchEnd();
    // A message (the hidden block found by a drop) stops the clock until it is closed.
    const closeMessage = async () => {
      if (!(await ask(crystal, 'hexheal_element_rect', 'Ok_NextImage'))) return false;
      await tapElement(crystal, 'Ok_NextImage');
      await sleep(400);
      return true;
    };
    for (const [x, y, t] of [[9, 11, 2.6], [10, 2, 4.3]]) {
      await waitFor('the puzzle clock', async () => !(await closeMessage()) &&
        (await crystal.evaluate(() => Module._hexheal_puzzle_time())) >= t, 20000, 20);
      const drop = await toPage(crystal, await ask(crystal, 'hexheal_cell_point', x, y));
      await crystal.touchscreen.tap(drop.x, drop.y);
    }
    const crystalWin = await waitFor('the crystal puzzle won', async () => {
      await closeMessage();
      const r = await ask(crystal, 'hexheal_puzzle_record', 101);
      return r && r.greenCount > 0 ? r : null;
    }, 30000).catch(() => null);
    check(crystalWin !== null, `crystal puzzle 101 won by touch (${crystalWin ? crystalWin.greenCount + ' of 5' : 'not won'})`);
    await crystal.screenshot({path: path.join(shotDir, 'web-crystal.png')});
    await crystal.close();

    // The slow first visits (started at the beginning): the menu's first frame came before any later
    // package had finished downloading, and every later package came after it.
    const slow = await slowRuns;
    if (compareServer) compareServer.close();
    figures.slowLink = slow;
    check(slow.now.laterBeforeFirstFrame === 0 && slow.now.laterFinished === slow.now.laterCount,
      `slow link: the first frame (${slow.now.firstFrameMs} ms, ${slow.now.bytesBeforeFirstFrame} bytes) came before the later ` +
      `packages, all ${slow.now.laterFinished} of which finished after it (${slow.now.bytesTotal} bytes in all); ` +
      `puzzle 1 playable at ${slow.now.playableMs} ms`);
    // The menu came before the sound (a first start shows it before the sound package is in); the music,
    // silent meanwhile, plays once its file has come.
    const m = slow.now.music;
    check(m && m.clipSeconds > 0 && m.playing && m.movedSeconds > 0.5,
      `slow link: the music plays once its file is in (${JSON.stringify(m)})`);
    if (slow.before) {
      console.log(`     compared build: first frame at ${slow.before.firstFrameMs} ms after ${slow.before.bytesBeforeFirstFrame} bytes, ` +
        `puzzle 1 playable at ${slow.before.playableMs} ms, ${slow.before.bytesTotal} bytes in all`);
    }

    await offlineRun;
  } finally {
    await browser.close();
  }

  // A browser that refuses storage: one log line says so, and the game plays on from a fresh start.
  // The same visit has a reporting address set (as HEXHEAL_REPORTING_URL, through the page's
  // environment): the first start's report reaches a receiver on this machine through fetch().
  {
    const received = [];
    const receiver = http.createServer((req, res) => {
      const cors = {'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type',
        'Access-Control-Allow-Methods': 'POST'};
      if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
      let body = '';
      req.on('data', (d) => (body += d));
      req.on('end', () => {
        received.push({method: req.method, url: req.url, type: req.headers['content-type'], body});
        res.writeHead(200, cors).end('ok');
      });
    });
    await new Promise((r) => receiver.listen(0, '127.0.0.1', r));
    const reportsUrl = `http://127.0.0.1:${receiver.address().port}`;
    const {browser: closed} = await launch();
    try {
      const errors = [], warnings = [], lines = [];
      const page = await phonePage(closed, errors, warnings);
      page.on('console', (m) => lines.push(m.text()));
      await page.evaluateOnNewDocument((reportsUrl) => {
        Object.defineProperty(window, 'indexedDB', {get: () => undefined, configurable: true});
        // The page's script makes Module; the environment goes in before the game reads it.
        let module;
        Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
          module = m;
          m.preRun = [() => { ENV.HEXHEAL_REPORTING_URL = reportsUrl; }];
        }});
      }, reportsUrl);
      await page.goto(url, {waitUntil: 'load'});
      await waitFor('the first frame', () => page.evaluate(() => window.Module && Module.firstFrameAt > 0));
      await waitFor('the story of a first start', () => ask(page, 'hexheal_element_rect', 'Skip'), 30000);
      await sleep(1500);  // the first start saves its flags
      const storage = warnings.filter((w) => /browser storage/.test(w));
      check(storage.length === 1, `refused storage: one log line (${storage.join(' | ')})`);
      check(errors.length === 0, `refused storage: no error${errors.length ? ': ' + errors.join(' | ') : ''}`);
      const report = await waitFor('a report', () => received.find((r) => r.method === 'POST'), 15000).catch(() => null);
      let parsed = null;
      try { parsed = report && JSON.parse(report.body); } catch { parsed = null; }
      check(report && report.url === '/api/values' && /application\/json/.test(report.type) && parsed !== null,
        `a report posted with fetch: ${report ? `${report.method} ${report.url} ${report.type} ${report.body.slice(0, 80)}` : 'none'}`);
      await waitFor('the report\'s log line', () => lines.some((l) => /Form upload complete! Status Code: 200/.test(l)), 10000)
        .then(() => check(true, 'the game logged the answer: "Form upload complete! Status Code: 200"'),
              () => check(false, 'the game logged the answer: "Form upload complete! Status Code: 200"'));

      // A reporting service that takes the request and never answers: the fetch is stopped at the time
      // limit (made short here) and ends as a network error with the desktop's wording.
      const hanging = [];
      const silent = http.createServer((req, res) => {
        res.setHeader('Access-Control-Allow-Origin', '*');
        res.setHeader('Access-Control-Allow-Headers', 'Content-Type');
        if (req.method === 'OPTIONS') return res.writeHead(204).end();
        hanging.push(res);  // no answer, ever
      });
      await new Promise((r) => silent.listen(0, '127.0.0.1', r));
      const stalled = await closed.newPage();
      const stalledLines = [];
      stalled.on('console', (m) => stalledLines.push(m.text()));
      await stalled.evaluateOnNewDocument((reportsUrl) => {
        let module;
        Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
          module = m;
          m.preRun = [() => { ENV.HEXHEAL_REPORTING_URL = reportsUrl; ENV.HEXHEAL_HTTP_TIMEOUT_MS = '1500'; }];
        }});
      }, `http://127.0.0.1:${silent.address().port}`);
      await stalled.goto(url, {waitUntil: 'load'});
      const timedOut = await waitFor('the time limit', () => stalledLines.find((l) => /timed out/.test(l)), 20000).catch(() => null);
      check(hanging.length > 0 && timedOut && /Operation timed out after 1500 milliseconds/.test(timedOut),
        `a report that gets no answer is stopped at the time limit (${timedOut || 'no line'})`);
      await stalled.close();
      hanging.forEach((r) => r.destroy());
      silent.close();
    } finally {
      await closed.close();
      receiver.close();
    }
  }

  // A browser without WebGL 2 gets a plain message instead of a black page.
  const {browser: plain} = await launch(['--disable-webgl2']);
  try {
    const page = await plain.newPage();
    await page.goto(url, {waitUntil: 'load'});
    const text = await waitFor('the message', () => page.evaluate(() => {
      const s = document.getElementById('status');
      return s && /WebGL 2/.test(s.textContent) ? s.textContent : null;
    }), 15000);
    check(/cannot start/.test(text), `without WebGL 2 the page says so: "${text}"`);
  } finally {
    await plain.close();
  }

  figures.gzipped = gzippedSize(webDir);
  console.log('figures: ' + JSON.stringify(figures));
  fs.writeFileSync(path.join(shotDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
} catch (e) {
  check(false, `the run went through: ${e.stack || e}`);
} finally {
  server.close();
}
if (failures.length) exitCode = 1;
console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
process.exit(exitCode);
