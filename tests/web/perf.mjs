// Frames on a mid-range phone: the phone shape with the CPU slowed 4x (CDP), measured from the
// page's animation frames and the game's own cost of each step (`Module.mgSteps`, app/web.cpp).
// Figures only, never judged: a shared machine's timings are not a phone's.
//   the title with snow: frames a second and the 95th percentile frame over 5 s
//   the splash, slowed from the start: its steps and the sounds made in what they leave over
//   a tap on Play and on Next (the first sound): from the touch to the frame answering it, and
//     the steps after it (Play's until Next, Next's until all the hall leads to is painted ahead)
//   an idle room: the frames its clock and ad countdown change (the only frames drawn there)
//   a room change: its first frame, the worst frame drawn, and the steps painting ahead after it,
//     watched until all that may show next is painted (how many steps and ms that took)
//   a tap while a room paints ahead: how soon after the touch a frame answers it
// A phone composes the page on its GPU; here Chromium's SwiftShader stands in for one. With
// --disable-gpu (the rest of the browser test) Chromium instead reads every WebGL frame back
// and composes it on the CPU, which no phone does: the title is measured that way too. Beside
// each, a bare page that only clears a WebGL canvas of the same size, in the same browser.
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';

const seconds = 5;
const idleSeconds = 10;  // ten clock ticks: one slow tick in five is what is looked for
const composers = {
  'GPU compositing on SwiftShader': ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist'],
  'software compositing (--disable-gpu)': ['--disable-gpu'],
};

// Animation-frame times and the game's steps from now until `stop`.
const record = (page) => page.evaluate(() => {
  if (window.Module) Module.mgSteps = [];
  window.mgPerf = { stamps: [], on: true };
  const tick = (t) => {
    window.mgPerf.stamps.push(t);
    if (window.mgPerf.on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
const stop = (page) => page.evaluate(() => {
  window.mgPerf.on = false;
  const out = { stamps: window.mgPerf.stamps, steps: window.Module ? Module.mgSteps : [] };
  if (window.Module) Module.mgSteps = null;
  return out;
});
const wall = (page, ms) => page.waitForTimeout(ms);

function percentile(values, p) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}
const gaps = (stamps) => stamps.slice(1).map((t, i) => t - stamps[i]);
const fps = (stamps) => (1000 * (stamps.length - 1)) / (stamps.at(-1) - stamps[0]);
const ms = (v) => `${v.toFixed(1)} ms`;
const worst = (values) => (values.length ? Math.max(...values) : NaN);
// Steps are [ms, drew, looks painted, game ms].
const drawnCosts = (steps) => steps.filter((s) => s[1]).map((s) => s[0]);
const frames = (stamps) => {
  const g = gaps(stamps);
  return `${fps(stamps).toFixed(1)} frames a second, p95 frame ${ms(percentile(g, 95))}, worst ${ms(worst(g))}`;
};

// After a view change: the page's steps (`Module.mgAhead`, app/web.cpp) from now until all that
// may show next is painted ahead again (30 s at most), each [started, ms, drew, ahead done].
const watchAhead = (page) => page.evaluate(() => {
  Module.mgAhead = [];
  Module.mgTouchEnd = null;
  if (!window.mgTouchWatched) {
    window.mgTouchWatched = true;
    addEventListener('touchend', (e) => { Module.mgTouchEnd = e.timeStamp; }, { capture: true });
  }
});
const untilAhead = async (page) => {
  await page.waitForFunction(() => {
    const a = Module.mgAhead;
    return a.some((s) => !s[3]) && a.at(-1)[3];
  }, null, { timeout: 30000, polling: 100 });
  return page.evaluate(() => {
    const a = Module.mgAhead;
    Module.mgAhead = null;
    return a;
  });
};
// From the view change's first frame to the step that finished painting ahead: steps and ms.
function aheadReady(steps) {
  const first = steps.findIndex((s) => s[2] && !s[3]);
  const done = steps.findIndex((s, i) => i > first && s[3]);
  if (first < 0 || done < 0) return 'painting ahead never started or never finished';
  const ms = steps[done][0] + steps[done][1] - steps[first][0];
  return `everything ahead painted ${done - first} steps (${ms.toFixed(0)} ms) after its first frame`;
}
// A tap's answer while painting ahead: from the end of its touch to the end of the first step
// after it that drew.
async function answerAhead(page, steps) {
  const end = await page.evaluate(() => Module.mgTouchEnd);
  const answer = steps.find((s) => s[2] && s[0] >= end);
  return end === null || !answer ? NaN : answer[0] + answer[1] - end;
}

// A page that only clears a WebGL canvas of the phone's size every animation frame.
async function bare(context) {
  const page = await context.newPage();
  await page.setContent('<body style="margin:0"><canvas style="width:100vw;height:100vh"></canvas></body>');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.evaluate(() => {
    const c = document.querySelector('canvas');
    c.width = innerWidth * devicePixelRatio;
    c.height = innerHeight * devicePixelRatio;
    const gl = c.getContext('webgl');
    let n = 0;
    const paint = () => {
      gl.clearColor((n++ & 1) * 0.2, 0.1, 0.1, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      requestAnimationFrame(paint);
    };
    requestAnimationFrame(paint);
  });
  await wall(page, 500);
  await record(page);
  await wall(page, 3000);
  const { stamps } = await stop(page);
  await page.close();
  return frames(stamps);
}

// The splash on the slowed phone from the start, while the page makes its sounds in what its
// frames leave over (`Module.mgSoundSteps`, app/web.cpp): every step's cost, the slices', and
// the game time by which every sound was in the page (the title shows at 8.3 s). Its still part
// (the dark room of its first 4 s: a long step there blocks a tap but shows no stutter), its
// moving part (the candle lit, the name rising) and the title's first frame are counted apart,
// with the game time by which all it leads to was painted ahead. MORROWGATE_WEB_PROFILE=PREFIX
// keeps a CPU profile of it as PREFIX-splash.cpuprofile and its steps (and `Module.mgAhead`'s) as
// PREFIX-splash.steps.json.
const splashStillMs = 4000;
// It plays its states 2 to 250 at 60 a second; the title's first frame is the step reaching it.
const titleShowsMs = splashStillMs + ((250 - 2) * 1000) / 60;
async function splash(context, url, toTitle, where, figure) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const profile = process.env.MORROWGATE_WEB_PROFILE;
  if (profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  await page.goto(url);
  await page.waitForFunction(() => window.Module, null, { timeout: 120000, polling: 10 });
  await page.evaluate(() => {
    Module.mgSteps = [];
    Module.mgSoundSteps = [];
    Module.mgAhead = [];
    window.mgSounds = { count: 0, at: NaN };
    const look = () => {
      const n = Object.keys(Module.mgAudioBuffers || {}).length;
      if (n > window.mgSounds.count) window.mgSounds = { count: n, at: Module.mgGameMs };
      if (Module.mgSteps) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await toTitle({ page });
  const { steps, slices, sounds, inPage, ahead } = await page.evaluate(() => {
    const out = { steps: Module.mgSteps, slices: Module.mgSoundSteps, sounds: window.mgSounds,
      inPage: Object.keys(Module.mgAudioBuffers || {}).length, ahead: Module.mgAhead };
    Module.mgSteps = Module.mgSoundSteps = Module.mgAhead = null;
    return out;
  });
  if (profile) {
    const { profile: taken } = await cdp.send('Profiler.stop');
    writeFileSync(`${profile}-splash.cpuprofile`, JSON.stringify(taken));
    writeFileSync(`${profile}-splash.steps.json`, JSON.stringify({ steps, ahead }));
  }
  await page.close();
  const costs = steps.map((s) => s[0]);
  const over = (list) => list.filter((v) => v > 16).length;
  // Steps are [ms, drew, looks painted, game ms after it, page time]: the candle is lit in the
  // step whose ticks reach the end of the still part.
  const still = steps.filter((s) => s[3] < splashStillMs).map((s) => s[0]);
  const playing = steps.filter((s) => s[3] >= splashStillMs && s[3] < titleShowsMs);
  const moving = playing.map((s) => s[0]);
  const title = steps.find((s) => s[3] >= titleShowsMs);
  const total = slices.reduce((a, b) => a + b, 0);
  // Both lists gain an entry every step: the game time by which all the start-up screen leads
  // to (what the splash lights, the title) was painted ahead.
  const done = ahead.findIndex((s) => s[3]);
  const aheadBy = done >= 0 && steps[done] ? `${Math.round(steps[done][3])} ms` : 'never';
  figure(`the splash from the first frame (${where}, load ${loadavg()[0].toFixed(0)}): ` +
    `${steps.length} steps, median ${ms(percentile(costs, 50))}, worst ${ms(worst(costs))}, ` +
    `${over(costs)} over 16 ms; still part ${still.length} steps, worst ${ms(worst(still))}, ` +
    `${over(still)} over 16 ms; moving part ${moving.length} steps, median ` +
    `${ms(percentile(moving, 50))}, worst ${ms(worst(moving))}, ${over(moving)} over 16 ms, ` +
    `${playing.reduce((n, s) => n + s[2], 0)} looks painted; the title's first frame ` +
    `${title ? `${ms(title[0])}, ${title[2]} looks painted` : 'never came'}; ` +
    `everything ahead painted by game time ${aheadBy}; ` +
    `sounds made in ${slices.length} of them (worst slice ${ms(worst(slices))}, ` +
    `${ms(total)} in all); at the title ${inPage} sounds in the page, the last of them in by ` +
    `game time ${Math.round(sounds.at)} ms`);
}

// A tap and the frame that answers it: from the touch's own time stamp to the end of the first
// step begun after it that drew (steps are [ms, drew, looks painted, game ms, page time at their
// end]); then every step until `settled` returns (the worst, how many over 16 ms), kept in the
// file `keep` names, if any, as JSON.
async function tapAnswer(page, tap, p, spot, name, where, figure, settled, keep) {
  await page.evaluate(() => {
    window.mgTouches = [];
    if (!window.mgTouchWatch) {
      window.mgTouchWatch = true;
      addEventListener('touchstart', (e) => window.mgTouches.push(e.timeStamp), { capture: true });
    }
  });
  await record(page);
  await tap(p, spot);
  const more = await settled();
  const touched = await page.evaluate(() => window.mgTouches[0]);
  const { stamps, steps } = await stop(page);
  // A step under way when the touch came cannot have seen it.
  const after = steps.filter((s) => s[4] - s[0] >= touched);
  if (keep) writeFileSync(keep, JSON.stringify({ touched, steps: after }));
  const answer = after.find((s) => s[1]);
  const costs = after.map((s) => s[0]);
  const span = after.length ? after.at(-1)[4] - touched : NaN;
  figure(`a tap on ${name} (${where}): answered ${answer ? ms(answer[4] - touched) : 'never'} ` +
    `after the touch, by a frame of ${answer ? ms(answer[0]) : '-'}; in the next ${(span / 1000).toFixed(1)} s ` +
    `worst step ${ms(worst(costs))}, ${costs.filter((v) => v > 16).length} of ${costs.length} over 16 ms; ` +
    `longest gap between animation frames ${ms(worst(gaps(stamps)))}${more ? `; ${more}` : ''}`);
}

export async function perf({ chromium, launch, url, shape, toTitle, tap, waitGame, figure, spots }) {
  for (const [composer, args] of Object.entries(composers)) {
    const browser = await chromium.launch({
      ...launch, args: [...launch.args.filter((a) => a !== '--disable-gpu'), ...args],
    });
    try {
      const context = await browser.newContext({
        viewport: { width: shape.width, height: shape.height }, deviceScaleFactor: shape.density,
        isMobile: true, hasTouch: true,
      });
      await context.route((u) => u.hostname !== '127.0.0.1', (route) => route.abort());
      const where = `${shape.width}x${shape.height} CSS at ${shape.density}x, CPU 4x slower, ${composer}`;
      figure(`bare WebGL page (${where}, load ${loadavg()[0].toFixed(0)}): ${await bare(context)}`);

      if (composer === Object.keys(composers)[0]) await splash(context, url, toTitle, where, figure);

      const p = { shape, page: await context.newPage() };
      const { page } = p;
      await page.goto(url);
      await toTitle(p);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      // The title: snow falls over it, so every frame is drawn.
      await wall(page, 1000);
      await record(page);
      await wall(page, seconds * 1000);
      const title = await stop(page);
      const cost = drawnCosts(title.steps);
      figure(`title with snow (${where}, load ${loadavg()[0].toFixed(0)}): ${frames(title.stamps)}; ` +
        `the game's own frame median ${ms(percentile(cost, 50))}, p95 ${ms(percentile(cost, 95))}`);
      if (composer !== Object.keys(composers)[0]) continue;

      // Play, then Next into the hall (where the first sound, the loop, starts) 2.5 s later,
      // each timed from the touch to the end of the first frame drawn after it, and every step
      // after it: Play's until Next, Next's until all the hall leads to is painted ahead; then
      // the hall stands unthrottled, so its pictures are painted before the clock is watched.
      // MORROWGATE_WEB_PROFILE=PREFIX keeps a CPU profile of each as PREFIX-play.cpuprofile
      // and PREFIX-next.cpuprofile, and its steps as PREFIX-play.steps.json, ...
      const profile = process.env.MORROWGATE_WEB_PROFILE;
      const taps = [['Play', 'play', spots.play, async () => {
        await wall(page, 1500);
        await waitGame(p, 1000);
      }], ['Next, the first sound', 'next', spots.next, async () => {
        await wall(page, 1500);
        return aheadReady(await untilAhead(page));
      }]];
      for (const [name, file, spot, settled] of taps) {
        if (profile) {
          await cdp.send('Profiler.enable');
          await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
          await cdp.send('Profiler.start');
        }
        await watchAhead(page);
        await tapAnswer(page, tap, p, spot, name, `${where}, load ${loadavg()[0].toFixed(0)}`, figure, settled,
          profile && `${profile}-${file}.steps.json`);
        if (profile) {
          const { profile: taken } = await cdp.send('Profiler.stop');
          writeFileSync(`${profile}-${file}.cpuprofile`, JSON.stringify(taken));
        }
      }
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await waitGame(p, 2000);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await wall(page, 1000);
      const profiling = () => profile && Promise.all([cdp.send('Profiler.enable'),
        cdp.send('Profiler.setSamplingInterval', { interval: 100 })]).then(() => cdp.send('Profiler.start'));
      const profiled = async (name) => {
        if (!profile) return;
        const { profile: taken } = await cdp.send('Profiler.stop');
        writeFileSync(`${profile}-${name}.cpuprofile`, JSON.stringify(taken));
      };
      await profiling();
      await record(page);
      await wall(page, idleSeconds * 1000);
      const idle = await stop(page);
      await profiled('tick');
      // Only the clock and the ad countdown change there: every frame drawn is one of their
      // ticks (the digits come from glyph looks, so most paint nothing); a step that paints
      // without drawing paints ahead.
      const ticks = idle.steps.filter((s) => s[1]).map((s) => s[0]);
      const paintedTicks = idle.steps.filter((s) => s[1] && s[2] > 0).length;
      const ahead = idle.steps.filter((s) => !s[1] && s[2] > 0).map((s) => s[0]);
      const nothing = idle.steps.filter((s) => !s[1] && !s[2]).map((s) => s[0]);
      figure(`the hall's clock tick (${where}, load ${loadavg()[0].toFixed(0)}): ${ticks.length} ` +
        `frames drawn in ${idleSeconds} s (${paintedTicks} of them painted looks), median ` +
        `${ms(percentile(ticks, 50))}, worst ${ms(worst(ticks))} (each: ` +
        `${[...ticks].sort((a, b) => a - b).map((v) => v.toFixed(1)).join(' ')}); ${ahead.length} steps painted ahead ` +
        `(worst ${ms(worst(ahead))}), ${nothing.length} steps drew nothing (median ` +
        `${ms(percentile(nothing, 50))}, worst ${ms(worst(nothing))})`);

      // Room changes: into the study (its pictures never shown before), then back to the hall
      // once the study has painted ahead all that may show next; then a close-up, the hall's
      // fern, opened once the hall has painted ahead too. MORROWGATE_WEB_PROFILE=PREFIX
      // keeps a CPU profile of each as PREFIX-1.cpuprofile, ... (DevTools' format), and of the
      // clock's ticks above as PREFIX-tick.cpuprofile.
      const changes = [['a room change, hall to study', spots.left], ['a room change, study to hall', spots.left],
        ["a close-up opening, the hall's fern", spots.fern]];
      for (const [i, [name, spot]] of changes.entries()) {
        await profiling();
        await record(page);
        await watchAhead(page);
        await tap(p, spot);
        await waitGame(p, 1500);
        const after = await untilAhead(page);
        const change = await stop(page);
        await profiled(i + 1);
        // Frames drawn (the change, its cross-fade, the clock) apart from the steps that drew
        // nothing and painted the next rooms ahead.
        const drawn = change.steps.filter((s) => s[1]);
        const aheadSteps = change.steps.filter((s) => !s[1] && s[2] > 0).map((s) => s[0]);
        const over = (list) => list.filter((v) => v > 16).length;
        const all = change.steps.map((s) => s[0]);
        figure(`${name} (${where}, load ${loadavg()[0].toFixed(0)}): its first frame ` +
          `${ms(drawn.length ? drawn[0][0] : NaN)}, worst frame drawn ${ms(worst(drawn.map((s) => s[0])))} ` +
          `of ${drawn.length}, ${over(drawn.map((s) => s[0]))} over 16 ms, painting ` +
          `${drawn.reduce((n, s) => n + s[2], 0)} looks; ${aheadSteps.length} steps painted ahead ` +
          `(worst ${ms(worst(aheadSteps))}); worst step of all ${ms(worst(all))}, ${over(all)} over 16 ms; ` +
          `longest gap between animation frames ${ms(worst(gaps(change.stamps)))}; ${aheadReady(after)}`);
      }
      // A tap right after a room change, while the next views are being painted ahead: the
      // fern closed, into the room right of the hall (its pictures never shown before) and on
      // to the right again once it has taken three steps painting ahead (a copy of the saved
      // game and a view built, then pictures).
      await tap(p, [440, 398]);  // the fern close-up's Down button
      await waitGame(p, 1000);
      await watchAhead(page);
      await tap(p, spots.right);
      await page.waitForFunction(() => Module.mgAhead.filter((s, j, a) => !s[2] && !s[3] &&
        a.slice(0, j).some((t) => t[2])).length >= 3, null, { timeout: 30000, polling: 10 });
      await tap(p, spots.right);
      await waitGame(p, 1000);
      const next = await untilAhead(page);
      figure(`a tap while a room paints ahead (${where}, load ${loadavg()[0].toFixed(0)}): ` +
        `answered by a frame ${ms(await answerAhead(page, next))} after the touch ended; worst step ` +
        `${ms(worst(next.map((s) => s[1])))}, ${next.filter((s) => s[1] > 16).length} over 16 ms`);
    } finally {
      await browser.close();
    }
  }
}
