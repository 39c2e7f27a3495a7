// The browser build played like a phone player would: headless Chromium (SwiftShader WebGL) at a
// 390x844 phone viewport, device scale 3, touch only, against build/web served from 127.0.0.1.
//
//   node tests/web/web_test.mjs [build/web]
//
// Checks: the menu is drawn (pixels where the Play button and its text are), a tap on Play reaches
// level select, puzzle 1 is played by touch to a win, the win survives a reload, the page logs no
// error, and a browser without WebGL 2 gets a plain message. Measures (reports, never asserts): the
// files' gzipped size, the time to the first picture and the main-thread time of puzzle frames.
// HEXHEAL_CHROMIUM names the browser (else chromium on PATH); HEXHEAL_WEB_SHOTS a folder for the
// screenshots (else <build>/../web-test). Exit 77: nothing to test (no build or no browser).

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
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
    const text = Module.ccall(fn, 'string', types, args);
    return text ? (text[0] === '{' ? JSON.parse(text) : text) : null;
  }, fn, args);

// Engine screen pixels (origin bottom-left of the game's column) to page CSS pixels, worked out here
// from the canvas size and the page's pixel ratio, so that a wrong mapping in the game makes taps miss.
async function toPage(page, p) {
  return page.evaluate((p) => {
    const c = document.getElementById('canvas');
    const w = c.width, h = c.height, dpr = window.devicePixelRatio;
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
    const errors = [], warnings = [];
    const page = await phonePage(browser, errors, warnings);
    await page.goto(url, {waitUntil: 'load'});
    await waitFor('the first frame', () => page.evaluate(() => window.Module && Module.firstFrameAt > 0));
    figures.firstPictureMs = Math.round(await page.evaluate(() => Module.firstFrameAt));
    figures.navigationToLoadMs = Math.round(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    check(await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return c.width === Math.round(innerWidth * devicePixelRatio) && c.height === Math.round(innerHeight * devicePixelRatio);
    }), 'the canvas fills the page at the device pixel ratio (1170x2532)');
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
    const top = menu.h - (play.y + play.h), bottom = menu.h - play.y;
    const inButton = share(menu, play.x + 0.05 * play.w, top + 0.1 * play.h, play.x + 0.95 * play.w, bottom - 0.1 * play.h, orange);
    const textInButton = share(menu, play.x + 0.4 * play.w, top + 0.25 * play.h, play.x + 0.8 * play.w, bottom - 0.25 * play.h, ink);
    const belowBars = share(menu, 0, menu.h * 0.93, menu.w * 0.5, menu.h, dark);
    check(inButton > 0.5, `Play button drawn orange (${(inButton * 100).toFixed(0)}% of its pixels)`);
    check(textInButton > 0.03 && textInButton < 0.6, `"Play" drawn in dark ink (${(textInButton * 100).toFixed(1)}%)`);
    check(belowBars > 0.8, `dark menu background at the bottom (${(belowBars * 100).toFixed(0)}%)`);

    // A touch tap on Play reaches level select.
    await tapElement(page, 'StartButton');
    await waitFor('level select', async () => (await ask(page, 'hexheal_scene')) === 'MainScene' &&
        (await ask(page, 'hexheal_element_rect', 'LevelButton1')), 30000);
    check(true, 'a tap on Play reaches level select');
    await sleep(1000);

    // Puzzle 1 by touch: its button, the start message's OK, then one drop on the rot flower.
    await tapElement(page, 'LevelButton1');
    await waitFor('the start message', () => ask(page, 'hexheal_element_rect', 'Ok_NextImage'), 30000);
    await sleep(800);
    await tapElement(page, 'Ok_NextImage');
    await waitFor('the start message to close', () => ask(page, 'hexheal_element_rect', 'Ok_NextImage').then((r) => !r),
      30000, 30);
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
    await setHidden(true);
    await sleep(300);
    const hiddenAt = await framesNow();
    await sleep(1500);
    const hiddenFrames = (await framesNow()) - hiddenAt;
    await setHidden(false);
    await sleep(1500);
    const shownFrames = (await framesNow()) - hiddenAt - hiddenFrames;
    check(hiddenFrames === 0 && shownFrames > 0, `paused while hidden (${hiddenFrames} frames), running when shown (${shownFrames})`);

    check(errors.length === 0, `the page logged no error${errors.length ? ': ' + errors.join(' | ') : ''}`);
    // Every picture and sound of the run loaded (a missing one is a warning of the game's log).
    const missing = warnings.filter((w) => /cannot (load|open)|plays silently|not kept/.test(w));
    check(missing.length === 0, `every picture, sound and save of the run worked${missing.length ? ': ' + missing.join(' | ') : ''}`);

    // A busy puzzle (225 blocks, four waves of rot) straight from the address: frame cost measured while
    // the rot spreads.
    const busy = await phonePage(browser, errors, warnings);
    await busy.goto(url + '?puzzle=228', {waitUntil: 'load'});
    await waitFor('the first frame', () => busy.evaluate(() => window.Module && Module.firstFrameAt > 0));
    await waitFor('puzzle 228', () => ask(busy, 'hexheal_cell_point', 0, 0), 30000);
    await waitFor('its start messages to close', async () => {
      if (!(await ask(busy, 'hexheal_element_rect', 'Ok_NextImage'))) return true;
      await tapElement(busy, 'Ok_NextImage');
      await sleep(800);
      return false;
    }, 30000, 400);
    figures.busyPuzzleFrameMs = await sampleFrames(busy, 6000);
    await busy.screenshot({path: path.join(shotDir, 'web-busy-puzzle.png')});
    check(errors.length === 0, `the busy puzzle logged no error${errors.length ? ': ' + errors.join(' | ') : ''}`);
    await busy.close();

    // The first crystal puzzle by touch, as its hints play it: the crystal brush dragged onto (1, 3)
    // (the brush, a line of six, is held above the finger, so the finger ends five units below the cell),
    // then the drop on (3, 2) at its hint time, once the two rots have met.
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
    const from = await toPage(crystal, await ask(crystal, 'hexheal_cell_point', 1, 3));
    const below = await toPage(crystal, await ask(crystal, 'hexheal_cell_point_below', 1, 3));
    await crystal.touchscreen.touchStart(from.x, from.y);
    await sleep(300);
    for (let i = 1; i <= 5; i++) {
      await crystal.touchscreen.touchMove(from.x + (below.x - from.x) * i / 5, from.y + (below.y - from.y) * i / 5);
      await sleep(100);
    }
    await crystal.touchscreen.touchEnd();
    // A message (the hidden block found by the first drop) stops the clock until it is closed.
    const closeMessage = async () => {
      if (!(await ask(crystal, 'hexheal_element_rect', 'Ok_NextImage'))) return false;
      await tapElement(crystal, 'Ok_NextImage');
      await sleep(400);
      return true;
    };
    for (const [x, y, t] of [[3, 2, 2.63]]) {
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
    check(crystalWin !== null, `crystal puzzle 101 won by touch (${crystalWin ? crystalWin.greenCount + ' of 3' : 'not won'})`);
    await crystal.screenshot({path: path.join(shotDir, 'web-crystal.png')});
    await crystal.close();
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
