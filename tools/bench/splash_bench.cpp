// The start-up splash at a phone's canvas (1830 x 824), from its first frame to the title's, one
// frame a display tick as the window draws it: in the frames of its still part (the dark room of
// its first four seconds) what the window paints ahead there is painted (untimed), and every
// frame of its moving part (the candle lit, the glow widening, the name rising) is timed on its
// own. Counters: the moving part's frames, the looks and megapixels they painted (a look that
// only scales should cost one painting, not one a frame), its slowest frame and how many took
// over 4 ms (a phone slowed 4x takes several times this machine's time).
//   ./build/release/tools/bench/splash_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/splash_ahead.h"
#include "platform/render/compositor.h"
#include "tools/bench/anchor.h"
#include "tools/bench/screens.h"

namespace {

constexpr int kSoftware = 0, kGl = 1;
constexpr int kW = 1830, kH = 824;

void splash(benchmark::State& state) {
  const bool gl = state.range(0) == kGl;
  state.SetLabel(gl ? "GL" : "software");
  mg::bench::Target target(gl, kW, kH);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  double frames = 0, painted = 0, pixels = 0, slowest = 0, over = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mg::bench::Screens screens;
    if (!screens.session) return state.SkipWithError(screens.error.c_str());
    mg::app::SplashAhead ahead(screens.library);
    mg::Scheduler& clock = screens.session->clock();
    mg::Stage& stage = screens.session->stage();
    mg::render::Compositor c(target.renderer, &screens.session->log());
    c.prepare(stage, kW, kH);
    c.draw();
    target.finish();
    const mg::Element* ads = stage.root();
    bool paintedAhead = false;
    for (bool title = false; !title;) {
      clock.advanceUs(clock.nextTickUs() - clock.nowUs());
      // The title's first frame ends it.
      title = ads->state() != 1;
      const mg::Element* shown = title ? nullptr : ads->child("splash");
      if (shown && shown->state() == 1 && !shown->playing()) {
        // Standing still: the frames there paint ahead what comes next.
        if (!paintedAhead)
          for (const mg::Stage* next : ahead.stages()) {
            double budget = 1e12;
            c.paintAhead(*next, kW, kH, budget);
          }
        paintedAhead = true;
        continue;
      }
      const std::uint64_t before = c.looksPainted();
      const double pixelsBefore = c.pixelsPainted();
      const auto started = std::chrono::steady_clock::now();
      state.ResumeTiming();
      c.prepare(stage, kW, kH);
      c.draw();
      target.finish();
      state.PauseTiming();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count();
      frames += 1;
      painted += double(c.looksPainted() - before);
      pixels += c.pixelsPainted() - pixelsBefore;
      slowest = std::max(slowest, ms);
      over += ms > 4 ? 1 : 0;
    }
    runs += 1;
    state.ResumeTiming();
  }
  state.counters["moving frames"] = frames / runs;
  state.counters["looks painted"] = painted / runs;
  state.counters["MP painted"] = pixels / 1e6 / runs;
  state.counters["slowest ms"] = slowest;
  state.counters["over 4 ms"] = over / runs;
}
BENCHMARK(splash)->Arg(kSoftware)->Arg(kGl)->Unit(benchmark::kMillisecond)->Iterations(3);

// Painting ahead what the start-up screen leads to (app/splash_ahead.h) in the window's slices of
// 1/128 of the output's pixels a call, as its still frames do. Counters: the calls, the slowest.
void splashAhead(benchmark::State& state) {
  const bool gl = state.range(0) == kGl;
  state.SetLabel(gl ? "GL" : "software");
  mg::bench::Target target(gl, kW, kH);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  mg::bench::Screens screens;
  if (!screens.session) return state.SkipWithError(screens.error.c_str());
  double calls = 0, slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mg::app::SplashAhead ahead(screens.library);
    mg::render::Compositor c(target.renderer, &screens.session->log());
    c.prepare(screens.session->stage(), kW, kH);
    c.draw();
    target.finish();
    state.ResumeTiming();
    for (const mg::Stage* next : ahead.stages())
      for (bool done = false; !done;) {
        const auto started = std::chrono::steady_clock::now();
        double budget = double(kW) * kH / 128;
        done = c.paintAhead(*next, kW, kH, budget);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
        calls += 1;
      }
  }
  state.counters["calls"] = calls / double(state.iterations());
  state.counters["slowest ms"] = slowest;
}
BENCHMARK(splashAhead)->Arg(kSoftware)->Arg(kGl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
