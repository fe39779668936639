// The game in a phone's browser: headless Chromium with a touch screen loads the packed page from
// 127.0.0.1 on every phone shape, plays into the hall and the study, and checks what a phone
// player meets: the loading bar, the card asking to turn the phone, sound stopped while hidden,
// a lost WebGL context, the offline notice and closed screen, offline reloads, the bytes on the
// wire, the installable app, and saves that survive the tab closing at once (plain, with
// beforeunload, a crashed renderer). Waits are on the game's virtual clock (Module.mgGameMs);
// real-time limits are only generous timeouts. Timings are printed, never judged.
//   node tests/web/phone.mjs SITE_DIR OUT_DIR [durability rounds]   (tests/web/run.sh sets it up)
import { createRequire } from 'node:module';
import { rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { serve } from '../../platform/web/serve.mjs';
import { perf } from './perf.mjs';

const [siteDir, outDir] = process.argv.slice(2, 4).map((p) => resolve(p));
const rounds = Number(process.argv[4] || 20);
const require = createRequire(join(outDir, 'package.json'));
const { chromium } = require('playwright-core');

const design = { w: 800, h: 480 };
const shapes = [
  { name: 'phone', width: 915, height: 412, density: 2 },
  { name: 'small phone', width: 740, height: 360, density: 3 },
  { name: 'tablet', width: 1180, height: 820, density: 2 },
  { name: 'upright phone', width: 412, height: 915, density: 2 },
];
const spots = {
  play: [400, 300], next: [660, 420], getIt: [704, 442], left: [124, 240],
  right: [764, 240], continueBtn: [400, 372], ok: [400, 288],
  fern: [622, 235], leaf: [395, 240],  // the hall's potted fern and the first leaf in it
  wall: [357, 128],  // the hall's wall is brown there, the study's green
  // Inside the buttons' faces, clear of their words.
  playFace: [310, 285], continueFace: [310, 357], okFace: [350, 278],
};
const titleMs = 8300;  // the splash and the title's name, in game time
const limits = { wholePage: 1.5e6, secondVisit: 50e3 };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}
const figures = [];
const figure = (line) => { figures.push(line); console.log(`     ${line}`); };

const server = await serve(siteDir);
const origin = `http://127.0.0.1:${server.address().port}`;
const url = `${origin}/morrowgate.html`;
const launch = {
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};
const browser = await chromium.launch(launch);

// A phone: a fresh browser profile (storage, caches, worker) of one shape. `profile` names a
// folder for one kept on disk, as a phone's own browser has (an app installs only from one).
async function phone(shape, profile) {
  const options = {
    viewport: { width: shape.width, height: shape.height }, deviceScaleFactor: shape.density,
    isMobile: true, hasTouch: true,
  };
  const context = profile ? await chromium.launchPersistentContext(profile, { ...launch, ...options })
    : await browser.newContext(options);
  const outside = [];
  // Nothing leaves this machine: a link the game opens is seen, not followed.
  await context.route((u) => u.hostname !== '127.0.0.1', (route) => {
    outside.push(route.request().url());
    route.abort();
  });
  // The page never shows black between its loading card and the game's first frame.
  await context.addInitScript(() => {
    window.mgGap = false;
    const look = () => {
      const card = document.getElementById('loading'), closed = document.getElementById('closed');
      if (card && !card.classList.contains('shown') && !(window.Module && Module.mgShown) &&
          !(closed && closed.classList.contains('shown'))) window.mgGap = true;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
    // Every WebGL context asked of a canvas, with its attributes: the page's own and SDL's.
    window.glAsked = [];
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
      if (/webgl/.test(type)) window.glAsked.push({ type, ...attributes });
      return getContext.call(this, type, attributes);
    };
  });
  const p = { context, outside, shape, errors: [], logs: [] };
  p.open = async (address = url) => {
    p.page = await context.newPage();
    p.page.on('pageerror', (e) => p.errors.push(String(e)));
    p.page.on('console', (m) => {
      if (m.type() === 'error') p.errors.push(m.text());
      // The browser's own notes (its GL driver, deprecated interfaces) are not the game's log.
      else if (!/^\[\.WebGL-|^WebGL: |deprecated/.test(m.text())) p.logs.push(m.text());
    });
    await p.page.goto(address);
    return p.page;
  };
  return p;
}

// The design area is fitted whole and centred: a design point on the page, in CSS pixels.
function toPage(shape, [x, y]) {
  const scale = Math.min(shape.width / design.w, shape.height / design.h);
  return [(shape.width - design.w * scale) / 2 + x * scale, (shape.height - design.h * scale) / 2 + y * scale];
}
const tap = (p, spot) => p.page.touchscreen.tap(...toPage(p.shape, spot));
const gameMs = (p) => p.page.evaluate(() => (window.Module && Module.mgGameMs) || 0);
// Waits `ms` of game time (from now, or until the clock reads `at`); the real-time timeout is
// only there so a stuck game fails rather than hangs.
async function waitGame(p, ms, { at } = {}) {
  const until = at ?? (await gameMs(p)) + ms;
  await p.page.waitForFunction((t) => window.Module && Module.mgGameMs >= t, until,
    { timeout: 120000, polling: 50 });
}
const firstFrame = (p) => p.page.waitForFunction(() => window.Module && Module.mgShown, null,
  { timeout: 120000, polling: 50 });
const toTitle = async (p) => {
  await firstFrame(p);
  await waitGame(p, 0, { at: titleMs });
};

// An 8-bit RGB(A) PNG as rows of pixels: what a screenshot holds.
function decodePng(png) {
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20), type = png[25];
  const bpp = type === 6 ? 4 : 3;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const len = png.readUInt32BE(at), kind = png.toString('latin1', at + 4, at + 8);
    if (kind === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat)), stride = w * bpp;
  const out = Buffer.alloc(h * stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0, b = y ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y ? out[(y - 1) * stride + x - bpp] : 0;
      const pr = a + b - c, pa = Math.abs(pr - a), pb = Math.abs(pr - b), pc = Math.abs(pr - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      out[y * stride + x] = (row[x] + pred) & 255;
    }
  }
  return { w, h, bpp, data: out };
}
// The colour the screen shows at a design point, averaged over a few pixels.
async function colour(p, spot) {
  const [x, y] = toPage(p.shape, spot);
  const shot = decodePng(await p.page.screenshot({ clip: { x: x - 2, y: y - 2, width: 5, height: 5 } }));
  const sum = [0, 0, 0];
  for (let i = 0; i < shot.data.length; i += shot.bpp) for (let k = 0; k < 3; k++) sum[k] += shot.data[i + k];
  return sum.map((v) => Math.round(v / (shot.w * shot.h)));
}
// The whole screen, and how far two of them differ (mean over every pixel and channel): a new
// room changes most of the screen, a room's own animations (fire, clock) a small part.
const screen = async (p) => decodePng(await p.page.screenshot({ scale: 'css' }));
function screenDistance(a, b) {
  let sum = 0;
  for (let i = 0; i < a.data.length; i++) sum += Math.abs(a.data[i] - b.data[i]);
  return sum / a.data.length;
}
// Looks every half second of game time, for up to `ms` of it, until the screen fits `fits` (a
// room's first showing paints its pictures, which takes a phone a while).
async function screenOnce(p, fits, ms = 10000) {
  let s = await screen(p);
  for (let waited = 0; !fits(s) && waited < ms; waited += 500) {
    await waitGame(p, 500);
    s = await screen(p);
  }
  return s;
}
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const brownWall = (c) => c[0] > c[1] + 10;
const greenWall = (c) => c[1] > c[0] + 10;
// Headless Chromium never hides a page (no other tab or minimising does it): the test plays
// the browser's part, as a phone does when the player switches away.
const setHidden = (p, hidden) => p.page.evaluate((hidden) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => hidden ? 'hidden' : 'visible' });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const audioState = (p) => p.page.evaluate(() => (Module.mgAudio ? Module.mgAudio.state : 'none'));
const shown = (p, id) => p.page.evaluate((id) => getComputedStyle(document.getElementById(id)).display !== 'none', id);
const savedText = (p) => p.page.evaluate(() => {
  try { return FS.readFile('/save/morrowgate.save', { encoding: 'utf8' }); } catch (e) { return null; }
});
const quickCopy = (p) => p.page.evaluate(() => localStorage.getItem('morrowgate.save'));
const leafTaken = (text) => /s\d+:leaf[12]_takenb1/.test(text || '');
const kb = (n) => `${(n / 1000).toFixed(1)} kB`;

// --- Every shape: loading, the canvas, the title; upright, the card over a paused game --------
async function shapes_() {
  for (const shape of shapes) {
    const p = await phone(shape);
    await p.open();
    await firstFrame(p);
    // The rest of the pictures may still be arriving after the first frame: the same bar.
    await p.page.waitForFunction(() => Module.mgLoad.got === Module.mgLoad.total, null, { timeout: 60000 });
    const load = await p.page.evaluate(() => Module.mgLoad);
    const rising = load.steps.every((v, i) => i === 0 || v >= load.steps[i - 1]);
    check(load.got === load.total && load.steps.at(-1) === 100 && rising,
      `${shape.name}: one bar over every file rises to 100 % (${load.got} of ${load.total} bytes, ${load.steps.length} steps)`);
    check(!(await p.page.evaluate(() => window.mgGap)), `${shape.name}: no black gap between the loading card and the first frame`);
    const canvas = await p.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
    });
    const d = Math.min(2, shape.density);
    check(canvas.cw === shape.width && canvas.ch === shape.height && canvas.w === shape.width * d &&
      canvas.h === shape.height * d, `${shape.name}: the canvas fills the screen at its pixel density (${JSON.stringify(canvas)})`);
    // The page makes the WebGL context while the files download: SDL must be drawing on that one,
    // having asked for the attributes it was made with.
    // The minified script keeps its own globals to itself: what SDL asked for is the last
    // request the canvas heard.
    const gl = await p.page.evaluate(() => ({
      same: !!Module.mgWebGL && Module.ctx === Module.mgWebGL, requests: window.glAsked.length,
      asked: window.glAsked.at(-1), made: Module.mgWebGL && Module.mgWebGL.getContextAttributes(),
    }));
    check(gl.same && gl.requests >= 2 && ['alpha', 'depth', 'stencil', 'antialias'].every((k) => Boolean(gl.asked[k]) === gl.made[k]),
      `${shape.name}: SDL draws on the WebGL context the page made while loading, with the attributes it asks for (${JSON.stringify(gl.asked)})`);
    const tag = shape.name.replace(' ', '-');
    if (shape.height > shape.width) {
      await waitGame(p, 500);
      check(await shown(p, 'turn'), `${shape.name}: a card asks to turn the phone`);
      check(!(await p.page.evaluate(() => Module.mgInFront)), `${shape.name}: the game under it is paused (in the background)`);
      await p.page.screenshot({ path: join(outDir, `${tag}.png`) });
      await p.page.setViewportSize({ width: shape.height, height: shape.width });
      await waitGame(p, 300);
      check(!(await shown(p, 'turn')) && await p.page.evaluate(() => Module.mgInFront),
        `${shape.name}: turned sideways, the card goes and the game is in front again`);
      await p.page.setViewportSize({ width: shape.width, height: shape.height });
      await waitGame(p, 300);
      check(await shown(p, 'turn') && !(await p.page.evaluate(() => Module.mgInFront)),
        `${shape.name}: turned upright again, the card is back over the paused game`);
    } else {
      await toTitle(p);
      check(!(await shown(p, 'turn')), `${shape.name}: held sideways, no card over the game`);
      await p.page.screenshot({ path: join(outDir, `title-${tag}.png`) });
      const play = await colour(p, spots.playFace);
      check(play[0] > 150 && play[0] > play[2] + 60, `${shape.name}: the title shows Play (${play})`);
    }
    check(p.errors.length === 0, `${shape.name}: no errors on the page${p.errors.length ? ': ' + p.errors.join(' | ') : ''}`);
    await p.context.close();
  }
}

// --- A camera cutout and rounded corners: the canvas keeps to the safe area --------------------
async function safeArea() {
  const shape = shapes[0];
  const p = await phone(shape);
  p.page = await p.context.newPage();
  const insets = { top: 0, left: 44, right: 30, bottom: 20 };
  const cdp = await p.context.newCDPSession(p.page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await p.page.goto(url);
  await firstFrame(p);
  await waitGame(p, 500);
  const box = await p.page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, pw: c.width, ph: c.height };
  });
  const w = shape.width - insets.left - insets.right, h = shape.height - insets.top - insets.bottom;
  check(box.x === insets.left && box.y === insets.top && box.w === w && box.h === h &&
    box.pw === w * 2 && box.ph === h * 2, `the canvas keeps inside the safe area (${JSON.stringify(box)})`);
  await p.page.screenshot({ path: join(outDir, 'safe-area.png') });
  await p.context.close();
}

// --- The wire: first visit, second visit, the installable app ---------------------------------
async function wire() {
  const profile = join(outDir, 'profile');
  rmSync(profile, { recursive: true, force: true });
  const p = await phone(shapes[0], profile);
  let before = server.sent;
  await p.open();
  await firstFrame(p);
  await p.page.evaluate(() => navigator.serviceWorker.ready);
  await waitGame(p, 1000);
  const first = server.sent - before;
  check(first <= limits.wholePage, `the whole page is ${kb(first)} on the wire, compressed (at most ${kb(limits.wholePage)})`);
  figure(`first visit: ${kb(first)} sent`);
  const cdp = await p.context.newCDPSession(p.page);
  const install = await cdp.send('Page.getInstallabilityErrors');
  check(install.installabilityErrors.length === 0,
    `the page is an installable app (${JSON.stringify(install.installabilityErrors.map((e) => e.errorId))})`);
  const manifest = await p.page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const sizes = await Promise.all(m.icons.map(async (i) => {
      const img = new Image();
      img.src = i.src;
      await img.decode();
      return `${img.naturalWidth}x${img.naturalHeight}` === i.sizes;
    }));
    return { ...m, iconsFit: sizes.every(Boolean) };
  });
  check(manifest.name === 'Morrowgate' && manifest.display === 'fullscreen' &&
    manifest.orientation === 'landscape' && manifest.iconsFit && manifest.icons.length >= 2,
  `the app opens full screen, sideways, with its icons (${manifest.icons.map((i) => i.sizes)})`);
  await p.page.close();

  before = server.sent;
  await p.open();
  await toTitle(p);
  const second = server.sent - before;
  check(second <= limits.secondVisit, `a second visit sends ${kb(second)} (at most ${kb(limits.secondVisit)})`);
  figure(`second visit: ${kb(second)} sent`);
  await p.context.close();
}

// --- A slow 4G line and a mid-range phone: timings, reported -------------------------------------
const marks = (times) => Object.entries(times).sort((a, b) => a[1] - b[1]).map(([k, v]) => `${k} ${v}`).join(', ');
async function slowLine() {
  // First as it comes, for the start-up's own cost beside the line's.
  const bare = await phone(shapes[0]);
  const startedBare = Date.now();
  await bare.open();
  await firstFrame(bare);
  const bareFrame = Date.now() - startedBare;
  figure(`unthrottled: the game's first frame ${bareFrame} ms (the page's marks: ${marks(await bare.page.evaluate(() => Module.mgLoad.times))} ms)`);
  await bare.context.close();

  const p = await phone(shapes[0]);
  p.page = await p.context.newPage();
  const cdp = await p.context.newCDPSession(p.page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  // MORROWGATE_WEB_PROFILE=PREFIX keeps a CPU profile of the whole start, from the address to
  // Play, as PREFIX-slowline.cpuprofile (a wasm linked with --profiling-funcs names its functions).
  const profile = process.env.MORROWGATE_WEB_PROFILE;
  if (profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  const started = Date.now();
  await p.page.goto(url, { waitUntil: 'commit' });
  await p.page.waitForFunction(() => performance.getEntriesByType('paint').length > 0, null, { timeout: 120000 });
  const paint = await p.page.evaluate(() => performance.getEntriesByType('paint').map((e) => `${e.name} ${Math.round(e.startTime)} ms`).join(', '));
  // Both watched at once: the first frame comes before the last files are in. The first frame
  // is looked for in every animation frame, and timed before the test asks anything more of the
  // page.
  const since = (promise) => promise.then(() => Date.now() - started);
  const [loaded, frame] = await Promise.all([
    since(p.page.waitForFunction(() => window.Module && Module.mgLoad && Module.mgLoad.got === Module.mgLoad.total,
      null, { timeout: 180000, polling: 50 })),
    since(p.page.waitForFunction(() => window.Module && Module.mgShown, null, { timeout: 120000, polling: 'raf' }))
      .then(async (ms) => {
        await p.page.evaluate(() => { Module.mgSteps = []; });
        return ms;
      }),
  ]);
  await waitGame(p, 0, { at: titleMs });
  const play = Date.now() - started;
  // The game's steps [ms, drew, looks painted, game ms]: the longest while the splash stands
  // still (painting ahead) and while it plays, and the one that hands over to the title
  // (painted ahead, it paints little).
  const steps = await p.page.evaluate(() => Module.mgSteps);
  const longest = (from, to, drew) => steps.filter((s) => s[3] >= from && s[3] < to && (drew === undefined || !!s[1] === drew))
    .reduce((a, s) => (!a || s[0] > a[0] ? s : a), null);
  const step = (s) => (s ? `${s[0].toFixed(0)} ms, ${s[2]} looks painted` : 'none');
  if (profile) {
    const { profile: taken } = await cdp.send('Profiler.stop');
    writeFileSync(`${profile}-slowline.cpuprofile`, JSON.stringify(taken));
  }
  // The page's own marks (ms from its start): each file in, the wasm compiled and instantiated.
  const times = await p.page.evaluate(() => Module.mgLoad.times);
  figure(`the page's marks: ${marks(times)} ms`);
  const held = times['let go'] !== undefined ? times['let go'] - times.held : 0;
  figure(`the game's first frame ${step(steps.find((s) => s[1]))} (the first frame's looks are the game's); ` +
    `while the splash stands still, the longest step painting ahead ${step(longest(0, 4000, false))}; ` +
    `while it plays, the longest frame ${step(longest(4000, 8000, true))}; the frame showing the title ` +
    `${step(longest(8000, titleMs + 200, true))}`);
  // The game's clock counts from the first frame on the screen (the splash stands still on that
  // picture at first), never from before it: the splash lasts all its time there.
  const titleStep = steps.find((s) => s[3] >= titleMs);
  const splashShown = titleStep ? Math.round(titleStep[4] - times['on screen']) : 0;
  check(splashShown >= titleMs, `the splash plays its whole ${titleMs} ms on the screen (${splashShown} ms from the ` +
    `first frame to the title, the game made and started ${times['game started'] - times['on screen']} ms after that frame)`);
  figure(`1.6 Mbit/s, 150 ms, CPU 4x slower: loading card painted (${paint}); files in ${loaded} ms; ` +
    `the game's first frame ${frame} ms (on the page's screen at ${times['on screen']} ms of its clock); ` +
    `Play shown ${play} ms, ${play - titleMs} ms of it load (the splash's own ${titleMs} ms counted from the ` +
    `first frame; the game made and started at ${times['game started']} ms of the page's clock` +
    `${held ? `, ${held} ms waiting for the rest of the pictures` : ''})`);
  await p.context.close();
}

// --- The rest of the pictures, late or broken ----------------------------------------------------
// The first frame needs only the start of the content; the rest comes while the splash plays.
// Held back here: the game stops at the end of its splash, its clock standing, says it is still
// loading, and goes on to the title once the pictures are in. Damaged content is one clear
// error naming the file, never a crash.
const restPackage = '**/morrowgate-rest.*.data';
async function latePictures() {
  const p = await phone(shapes[0]);
  let letGo;
  const arrived = new Promise((resolve) => { letGo = resolve; });
  await p.context.route(restPackage, async (route) => {
    await arrived;
    await route.continue();
  });
  await p.open();
  await firstFrame(p);
  await p.page.waitForFunction(() => Module.mgHeld, null, { timeout: 120000, polling: 50 });
  const stood = await gameMs(p);
  await p.page.waitForTimeout(1500);
  const still = await gameMs(p);
  check(still === stood && stood < titleMs && stood > titleMs - 500,
    `pictures late: the game waits at the end of its splash, its clock standing (${stood} ms, then ${still} ms)`);
  check(await p.page.evaluate(() => document.getElementById('waiting').classList.contains('held')) &&
    await shown(p, 'waiting'), 'and the page says it is still loading');
  await p.page.screenshot({ path: join(outDir, 'late-pictures.png') });
  letGo();
  await toTitle(p);
  await p.page.waitForFunction(() => !Module.mgHeld, null, { timeout: 30000 });
  const play = await colour(p, spots.playFace);
  check(!(await shown(p, 'waiting')) && play[0] > 150 && play[0] > play[2] + 60,
    `once they are in, the game goes on to the title (Play ${play}) and the note goes`);
  check(p.errors.length === 0, `no errors on the page${p.errors.length ? ': ' + p.errors.join(' | ') : ''}`);
  await p.context.close();
}
// A damaged file of any package: a library file the first frame reads, one it does not (the
// rest of the library is read and the whole checked after it), the picture the title draws
// first.
async function brokenContent() {
  for (const { pkg, file, says } of [
    { pkg: 'start', file: 'content/library/shell.json', says: /shell\.json:1: not valid JSON/ },
    { pkg: 'game', file: 'content/library/rooms.json', says: /rooms\.json:1: not valid JSON/ },
    { pkg: 'rest', file: 'content/art/screens/TitleScreen.svg', says: /TitleScreen\.svg is not a usable SVG/ },
  ]) {
    const p = await phone(shapes[0]);
    await p.context.route(`**/morrowgate-${pkg}.*.data`, async (route) => {
      const body = await (await route.fetch()).body();
      const length = body.readUInt32LE(0);
      const entry = JSON.parse(body.toString('utf8', 4, 4 + length)).find((e) => e[0] === file);
      body.fill('x', 4 + length + entry[1], 4 + length + entry[1] + entry[2]);
      await route.fulfill({ status: 200, contentType: 'application/octet-stream', body });
    });
    await p.open();
    await p.page.waitForFunction(() => getComputedStyle(document.getElementById('closed')).display !== 'none',
      null, { timeout: 120000, polling: 100 });
    const text = await p.page.textContent('#closedText');
    check(says.test(text), `a damaged ${file.split('/').pop()} stops the game with one line naming it ("${text}")`);
    check(!p.errors.some((e) => /RuntimeError|Aborted|abort/i.test(e)), `and nothing crashed (${p.errors.join(' | ')})`);
    await p.page.screenshot({ path: join(outDir, `broken-${pkg}.png`) });
    await p.context.close();
  }
}

// --- Playing: sound, hiding, a lost context, offline --------------------------------------------
async function playing() {
  const p = await phone(shapes[0]);
  const page = await p.open();
  await toTitle(p);
  const unavailable = await colour(p, spots.continueFace);
  // A phone keeps the page's sound suspended until the first tap; headless Chromium lets it
  // run at once, so the test suspends it as a phone would and taps.
  check(await audioState(p) !== 'none', 'the game opened its sound');
  await page.evaluate(() => Module.mgAudio.suspend());
  const popup = p.context.waitForEvent('page', { timeout: 10000 });
  await tap(p, spots.getIt);
  const tab = await popup;
  await waitGame(p, 300);
  check(await audioState(p) === 'running', 'the first tap starts the sound');
  check(p.outside.some((u) => u.includes('lanternhill')), `the link opens in the browser (${p.outside})`);
  await tab.close();
  await page.bringToFront();
  await tap(p, spots.play);
  await waitGame(p, 1000);
  await tap(p, spots.next);
  await waitGame(p, 2000);
  await page.screenshot({ path: join(outDir, 'hall.png') });
  const hallWall = await colour(p, spots.wall);
  check(brownWall(hallWall), `Play and Next lead into the hall (wall ${hallWall})`);
  const voices = await page.evaluate(() => Object.values(Module.mgAudioVoices || {}).map((v) => v.mgName));
  check(voices.includes('bgSound'), `the hall's loop plays through the page's Web Audio (${voices})`);
  await page.evaluate(() => Module.mgAudio.suspend());
  await page.evaluate(() => { Module.mgFrames = { count: 0, totalMs: 0, worstMs: 0 }; });
  await tap(p, spots.left);
  await waitGame(p, 2000);
  check(await audioState(p) === 'running', 'a later tap wakes the sound again');
  const room = await page.evaluate(() => ({ ...Module.mgFrames }));
  const studyWall = await colour(p, spots.wall);
  check(greenWall(studyWall), `one tap on the Left arrow goes one room, into the study (wall ${studyWall})`);
  figure(`a room change: ${room.count} frames painted, mean ${(room.totalMs / Math.max(1, room.count)).toFixed(2)} ms, worst ${room.worstMs.toFixed(1)} ms (unthrottled)`);

  // Hidden: the game saves (both copies) and its sound stops; shown, the sound runs again.
  const saves = await page.evaluate(() => Module.mgSaves || 0);
  await setHidden(p, true);
  check(await quickCopy(p) !== null && (await quickCopy(p)).endsWith(await savedText(p)),
    'hiding the page saved the game, and its quick copy holds that save whole at once');
  await page.waitForFunction((n) => (Module.mgSaves || 0) > n, saves, { timeout: 30000 });
  await page.waitForTimeout(200);
  check(await audioState(p) === 'suspended', 'a hidden page suspends its sound');
  await setHidden(p, false);
  await page.waitForTimeout(200);
  check(await audioState(p) === 'running', 'shown again, the sound runs');

  // The WebGL context is lost and comes back: the game paints the study again.
  const lost = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const gl = c.getContext('webgl2') || c.getContext('webgl');
    window.mgLose = gl && gl.getExtension('WEBGL_lose_context');
    if (!window.mgLose) return false;
    window.mgLose.loseContext();
    return true;
  });
  check(lost, 'the page can lose its WebGL context (WEBGL_lose_context)');
  await waitGame(p, 500);
  check(await page.evaluate(() => Module.mgContextLost === 1), 'the page hears the loss');
  await page.evaluate(() => window.mgLose.restoreContext());
  await page.waitForFunction(() => Module.mgContextRestored === 1, null, { timeout: 30000 });
  const drawnAt = await page.evaluate(() => Module.mgFrames.count);
  await page.waitForFunction((n) => Module.mgFrames.count > n, drawnAt, { timeout: 30000 });
  await waitGame(p, 500);
  await page.screenshot({ path: join(outDir, 'restored.png') });
  const restoredWall = await colour(p, spots.wall);
  check(greenWall(restoredWall), `after the context is restored the study is painted again (wall ${restoredWall})`);
  const study = await screen(p);
  await tap(p, spots.right);  // on to the next room, drawn on the new context
  await screenOnce(p, (s) => screenDistance(s, study) > 10);
  // The room Continue must bring back, once the cross-fade into it is over.
  await waitGame(p, 500);
  const next = await screen(p);
  await page.screenshot({ path: join(outDir, 'next-room.png') });
  check(screenDistance(next, study) > 10, `and the game plays on: the Right arrow leads out of the study (the screen changed by ${screenDistance(next, study).toFixed(1)})`);

  // Offline: the notice, OK, a clean closed screen whose Reload brings the game back.
  // The notice's OK button covers a spot of the room: its face is told from the room behind it,
  // not from a colour of its art.
  const roomBehindOk = await colour(p, spots.okFace);
  await p.context.setOffline(true);
  await waitGame(p, 3000);
  const okFace = await colour(p, spots.okFace);
  check(distance(okFace, roomBehindOk) > 60, `offline, the game shows its notice (OK ${okFace}, the room there ${roomBehindOk})`);
  await page.screenshot({ path: join(outDir, 'offline.png') });
  const savesBefore = await page.evaluate(() => Module.mgSaves || 0);
  await tap(p, spots.ok);
  await page.waitForFunction((n) => (Module.mgSaves || 0) > n, savesBefore, { timeout: 30000 });
  await page.waitForTimeout(300);
  check(await shown(p, 'closed') && /has closed/.test(await page.textContent('#closedText')),
    'OK closes the game, saved, onto a clean closed screen');
  await page.screenshot({ path: join(outDir, 'closed.png') });
  check(await shown(p, 'reload'), 'the closed screen has a Reload button');

  // Reloaded while still offline: the worker's copy brings the game and its notice back.
  const box = await page.locator('#reload').boundingBox();
  await Promise.all([page.waitForEvent('load', { timeout: 60000 }),
    page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)]);
  await toTitle(p);
  check(!(await shown(p, 'closed')), 'Reload, offline, reaches the game again (from the worker\'s copy)');
  await waitGame(p, 3000);
  const again = await colour(p, spots.okFace);
  check(distance(again, okFace) < 30, `and the game gives its offline notice (OK ${again})`);
  await page.screenshot({ path: join(outDir, 'offline-reload.png') });
  await p.context.setOffline(false);
  await page.reload();
  await toTitle(p);
  const offered = await colour(p, spots.continueFace);
  check(distance(unavailable, offered) > 40, `the closed game's save offers Continue (Continue ${offered})`);
  await tap(p, spots.continueBtn);
  await waitGame(p, 1500);
  const back = await screenOnce(p, (s) => screenDistance(s, next) < 4);
  check(screenDistance(back, next) < 4, `Continue brings back the room where the game was closed (the screen differs by ${screenDistance(back, next).toFixed(1)})`);

  check(p.logs.length === 0, `the game logs nothing to the console unless asked (${p.logs.slice(0, 3).join(' | ')})`);
  check(p.errors.length === 0, `no errors on the page${p.errors.length ? ': ' + p.errors.join(' | ') : ''}`);
  await p.context.close();

  const asked = await phone(shapes[0]);
  await asked.open(`${url}?log`);
  await toTitle(asked);
  check(asked.logs.length > 0, `with ?log the game's log reaches the console (${asked.logs.length} lines)`);
  await asked.context.close();
}

// --- Damaged copies are set aside ---------------------------------------------------------------
async function damaged() {
  const p = await phone(shapes[0]);
  const page = await p.open();
  await toTitle(p);
  await tap(p, spots.play);
  await waitGame(p, 1000);
  await tap(p, spots.next);
  await waitGame(p, 1500);
  await setHidden(p, true);
  const saved = await savedText(p);
  await page.waitForFunction(() => (Module.mgSaves || 0) > 0, null, { timeout: 30000 });
  // A quick copy cut short, of a later generation than anything saved: it must not win.
  await page.evaluate(() => {
    const whole = localStorage.getItem('morrowgate.save');
    localStorage.setItem('morrowgate.save', whole.replace(/^morrowgate copy \d+/, 'morrowgate copy 999').slice(0, -5));
  });
  await page.close();
  await p.open();
  await firstFrame(p);
  check(await savedText(p) === saved, 'a quick copy cut short loses to the whole copy in IndexedDB');
  const keys = await p.page.evaluate(() => Object.keys(localStorage));
  check(keys.some((k) => k.startsWith('morrowgate.save.damaged-')), `and is set aside (${keys})`);
  // A whole quick copy whose text is not a save: the save file sets it aside as on the desktop.
  const sum = await p.page.evaluate(() => {
    let h = 0xcbf29ce484222325n;
    for (const c of new TextEncoder().encode('hello')) h = BigInt.asUintN(64, (h ^ BigInt(c)) * 0x100000001b3n);
    return h.toString(16).padStart(16, '0');
  });
  // Hidden first: a page going away from the game saves, and that save would outnumber this one.
  await setHidden(p, true);
  await p.page.evaluate((sum) => localStorage.setItem('morrowgate.save', `morrowgate copy 5000 5 ${sum}\nhello`), sum);
  await p.page.close();
  await p.open();
  await toTitle(p);
  const files = await p.page.evaluate(() => FS.readdir('/save'));
  check(files.some((f) => f.startsWith('morrowgate.save.damaged-')) && !files.includes('morrowgate.save'),
    `a copy that is no save is moved aside in the save folder and the game starts afresh (${files})`);
  const unavailable = await colour(p, spots.continueFace), play = await colour(p, spots.playFace);
  check(distance(unavailable, play) > 60, 'and offers no Continue');
  await p.context.close();
}

// --- Closing the tab right after a take --------------------------------------------------------
// A close hides the page and fires pagehide, in which the game saves; a renderer that crashes
// fires nothing, so there the player has switched away (the game saved) the moment before.
const closings = {
  'a plain close': (p) => p.page.close(),
  // Closing so does not wait for the page to go: the player opens the game again only once
  // the tab has gone (a page still alive could yet be handing its last save to the store).
  'a close with beforeunload': async (p) => {
    const gone = p.page.waitForEvent('close', { timeout: 30000 });
    await p.page.close({ runBeforeUnload: true });
    await gone;
  },
  'a crashed renderer': async (p) => {
    const cdp = await p.context.newCDPSession(p.page);
    const crashed = p.page.waitForEvent('crash', { timeout: 30000 });
    await setHidden(p, true);
    cdp.send('Page.crash').catch(() => {});
    await crashed;
    await p.page.close();
  },
};
async function closeAfterTake(kind) {
  const p = await phone(shapes[0]);
  await p.open();
  await toTitle(p);
  await tap(p, spots.play);
  await waitGame(p, 1000);
  await tap(p, spots.next);
  await waitGame(p, 1500);
  await tap(p, spots.fern);
  await waitGame(p, 1000);
  await tap(p, spots.leaf);  // taken on the press, in the next frame
  await waitGame(p, 50);
  await closings[kind](p);
  await p.open();
  await firstFrame(p);
  const back = await savedText(p);
  await p.context.close();
  if (leafTaken(back)) return null;
  return back === null ? 'no save at all' : 'a save without the take';
}
async function durability() {
  for (const kind of Object.keys(closings)) {
    const results = [];
    // A few phones at once: each round is mostly waiting on the game's clock.
    for (let done = 0; done < rounds;) {
      const batch = Math.min(4, rounds - done);
      results.push(...await Promise.all(Array.from({ length: batch }, () => closeAfterTake(kind)
        .catch((e) => `failed: ${e.message.split('\n')[0]}`))));
      done += batch;
    }
    const lost = results.filter((r) => r !== null);
    check(lost.length === 0, `${kind} right after a take, ${rounds} times: the take came back every time` +
      (lost.length ? ` (${lost.length} not: ${[...new Set(lost)].join('; ')})` : ''));
  }
}

const only = process.env.MORROWGATE_WEB_ONLY;
const parts = { shapes: shapes_, safeArea, wire, slowLine, latePictures, brokenContent, playing, damaged, durability,
  perf: () => perf({ chromium, launch, url, shape: shapes[0], toTitle, tap, waitGame, figure, spots }) };
try {
  for (const [name, part] of Object.entries(parts)) {
    if (only && !only.split(',').includes(name)) continue;
    console.log(`-- ${name}`);
    try {
      await part();
    } catch (e) {
      console.log(`FAIL ${name}: ${e.message.split('\n')[0]}`);
      failures++;
    }
  }
} finally {
  await browser.close();
  server.close();
}
if (figures.length) console.log(['figures:', ...figures].join('\n  '));
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
