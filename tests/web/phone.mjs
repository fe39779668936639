// The game in a phone's browser: headless Chromium with a touch screen loads the page from
// 127.0.0.1, taps a link, Play and Next into the hall and on into the study, turns the phone,
// sends the page to the background (which saves), reloads, expects Continue offered and taking
// it back to the study, then drops the connection and closes the game from the notice. Checks
// read the screen's colours at known spots; screenshots go to OUT_DIR. Prints the frame times.
//   node tests/web/phone.mjs BUILD_DIR OUT_DIR   (tests/web/run.sh sets it all up)
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { serve } from '../../platform/web/serve.mjs';

const [buildDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const require = createRequire(join(outDir, 'package.json'));
const { chromium } = require('playwright-core');

const design = { w: 800, h: 480 };
const phone = { width: 915, height: 412 };  // a phone held sideways, CSS pixels
const spots = {
  play: [400, 300], next: [660, 420], getIt: [704, 442], left: [124, 240],
  continueBtn: [400, 372], ok: [400, 288],
  wall: [357, 128],  // the hall's wall is brown there, the study's green
  // Inside the buttons' faces, clear of their words.
  playFace: [310, 285], continueFace: [310, 357], okFace: [350, 278],
};

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const server = await serve(buildDir);
const url = `http://127.0.0.1:${server.address().port}/morrowgate.html`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const density = Number(process.env.MORROWGATE_WEB_DENSITY || 2);
const canvasDensity = Math.min(2, density);  // the page paints at most two pixels per CSS pixel
const context = await browser.newContext({
  viewport: phone, deviceScaleFactor: density, isMobile: true, hasTouch: true,
});
// Nothing leaves this machine: a link the game opens is seen, not followed.
const outside = [];
await context.route((u) => u.hostname !== '127.0.0.1', (route) => {
  outside.push(route.request().url());
  route.abort();
});
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

const toPage = ([x, y]) => [x * phone.width / design.w, y * phone.height / design.h];
async function tap(spot) {
  const [x, y] = toPage(spot);
  await page.touchscreen.tap(x, y);
}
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
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      out[y * stride + x] = (row[x] + pred) & 255;
    }
  }
  return { w, h, bpp, data: out };
}
// The colour the screen shows at a design point, averaged over a few pixels.
async function colour(spot) {
  const [x, y] = toPage(spot);
  const shot = decodePng(await page.screenshot({ clip: { x: x - 2, y: y - 2, width: 5, height: 5 } }));
  const sum = [0, 0, 0];
  for (let i = 0; i < shot.data.length; i += shot.bpp) for (let k = 0; k < 3; k++) sum[k] += shot.data[i + k];
  return sum.map((v) => Math.round(v / (shot.w * shot.h)));
}
// Headless Chromium never hides a page (no other tab or minimising does it): the test plays
// the browser's part, as a phone does when the player switches away.
const setHidden = (hidden) => page.evaluate((hidden) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => hidden ? 'hidden' : 'visible' });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const frames = () => page.evaluate(() => ({ ...(Module.mgFrames || { count: 0, totalMs: 0, worstMs: 0 }) }));
const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext)
  ? Module.SDL2.audioContext.state : 'none');
// From loading the page to the title: the start-up splash and the title's name take 8.2 s.
const toTitle = async () => {
  const started = Date.now();
  await page.waitForFunction(() => Module.mgFrames && Module.mgFrames.count > 0, null, { timeout: 30000 });
  console.log(`page loaded and first frame painted in ${Date.now() - started} ms`);
  await page.waitForTimeout(9000);
};

try {
  await page.goto(url);
  await toTitle();
  const title = await frames();

  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
  });
  check(canvas.cw === phone.width && canvas.ch === phone.height && canvas.w === phone.width * canvasDensity &&
    canvas.h === phone.height * canvasDensity, `the canvas fills the screen at its pixel density (${JSON.stringify(canvas)})`);
  const playFace = await colour(spots.playFace);
  const unavailable = await colour(spots.continueFace);
  check(distance(playFace, unavailable) > 60, `a fresh browser offers no Continue (Play ${playFace}, Continue ${unavailable})`);
  await page.screenshot({ path: join(outDir, 'title.png') });

  // A phone keeps the page's sound suspended until the first tap; headless Chromium lets it
  // run at once, so the test suspends it as a phone would and taps.
  check(await audioState() !== 'none', 'the game opened its sound');
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  // The first tap: the card for our other game opens its address in a new tab.
  const popup = context.waitForEvent('page', { timeout: 5000 });
  await tap(spots.getIt);
  const tab = await popup;
  await page.waitForTimeout(300);
  check(await audioState() === 'running', 'the first tap starts the sound');
  check(outside.some((u) => u.includes('lanternhill')), `the link opens in the browser (${outside})`);
  await tab.close();
  await page.bringToFront();
  await tap(spots.play);
  await page.waitForTimeout(1000);
  await tap(spots.next);
  await page.waitForTimeout(2000);
  await page.screenshot({ path: join(outDir, 'hall.png') });
  const hallWall = await colour(spots.wall);
  check(hallWall[0] > hallWall[1] + 10, `Play and Next lead into the hall (wall ${hallWall})`);
  // A tap in the hall (the Left arrow to the study) and what it paints: one tap is one step,
  // though the browser reports it both as a touch and as a mouse click. The sound, suspended
  // again (as a phone does for a call), wakes with it.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  await page.evaluate(() => { Module.mgFrames = { count: 0, totalMs: 0, worstMs: 0 }; });
  await tap(spots.left);
  await page.waitForTimeout(2000);
  check(await audioState() === 'running', 'a later tap wakes the sound again');
  const room = await frames();
  await page.screenshot({ path: join(outDir, 'study.png') });
  const studyWall = await colour(spots.wall);
  check(studyWall[1] > studyWall[0] + 10, `one tap on the Left arrow goes one room, into the study (wall ${studyWall})`);

  // Turned upright and back: the canvas follows the window.
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(outDir, 'upright.png') });
  const upright = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(upright[0] === phone.height * canvasDensity && upright[1] === phone.width * canvasDensity, `turning the phone resizes the canvas (${upright})`);
  await page.setViewportSize(phone);
  await page.waitForTimeout(500);

  // Sent to the background: the game saves, and the save reaches the browser's storage.
  const savedBefore = await page.evaluate(() => Module.mgSaves || 0);
  await setHidden(true);
  await page.waitForFunction((n) => (Module.mgSaves || 0) > n, savedBefore, { timeout: 10000 });
  check(true, 'hiding the page saved the game into the browser storage');
  await setHidden(false);

  await page.reload();
  await toTitle();
  const offered = await colour(spots.continueFace);
  check(distance(unavailable, offered) > 40, `after a reload Continue is offered (Continue ${offered})`);
  await page.screenshot({ path: join(outDir, 'continue.png') });

  // Continue, then the connection drops: the notice's OK closes the game, which saves first,
  // and the page says it has closed.
  await tap(spots.continueBtn);
  await page.waitForTimeout(1500);
  const wall = await colour(spots.wall);
  check(wall[1] > wall[0] + 10, `Continue brings back the study (wall ${wall})`);
  await context.setOffline(true);
  await page.waitForTimeout(3000);
  const okFace = await colour(spots.okFace);
  check(distance(okFace, playFace) < 40, `offline, the game shows its notice (OK ${okFace})`);
  await page.screenshot({ path: join(outDir, 'offline.png') });
  const savesBefore = await page.evaluate(() => Module.mgSaves || 0);
  await tap(spots.ok);
  await page.waitForFunction((n) => (Module.mgSaves || 0) > n, savesBefore, { timeout: 5000 });
  const status = await page.textContent('#status');
  check(/has closed/.test(status), `OK closes the game, saved, and the page says so ("${status}")`);
  await context.setOffline(false);

  const n = title.count;
  console.log(`frames painted on the title: ${n}, mean ${(title.totalMs / Math.max(1, n)).toFixed(2)} ms, ` +
    `worst ${title.worstMs.toFixed(1)} ms; a room change: ${room.count} frames, mean ${(room.totalMs / Math.max(1, room.count)).toFixed(2)} ms, worst ${room.worstMs.toFixed(1)} ms`);
  check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (e) {
  console.log(`FAIL ${e.message}`);
  failures++;
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
