// What one frame costs. A room view of 60 elements (walls, furniture, labels) under 1000 small
// moving, turning sprites, and the game's own screens at a phone's canvas size, composed from
// cached looks on SDL's software renderer and on its GL renderer; each figure beside the bare
// SDL loop (anchor.h) that blits the same number of sprites of the same sizes on the same
// renderer. The CPU painter alone is measured too (what painting every look afresh costs).
//
// The game's screens up to a lock are reached by replaying the start of the play-through the
// tests leave behind: run ./check once first (MORROWGATE_PLAYTHROUGH names another script).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/ahead.h"
#include "app/view.h"
#include "platform/headless/headless.h"
#include "platform/render/compositor.h"
#include "platform/render/renderer.h"
#include "runtime/stage.h"
#include "tools/bench/anchor.h"
#include "tools/bench/screens.h"

namespace {

std::string roomLibrary() {
  std::ostringstream j;
  j << R"({ "classes": {
    "Room": { "art": [
        { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#3a2e22" },
        { "shape": "rect", "x": 0, "y": 360, "w": 800, "h": 120, "fill": "#2a2018" } ],
      "children": [)";
  const char* kinds[] = {"Cupboard", "Lamp", "Frame", "Label", "Rug", "Shelf"};
  for (int i = 0; i < 60; ++i) {
    j << (i ? "," : "") << R"({ "name": "f)" << i << R"(", "class": ")" << kinds[i % 6]
      << R"(", "x": )" << (20 + (i * 131) % 740) << R"(, "y": )" << (30 + (i * 71) % 400)
      << R"(, "rotation": )" << (i % 7 == 0 ? 12 : 0) << "}";
  }
  for (int i = 0; i < 1000; ++i)
    j << R"(,{ "name": "s)" << i << R"(", "class": ")" << (i % 2 ? "Flake" : "Chip")
      << R"(", "x": )" << (i * 37) % 800 << R"(, "y": )" << (i * 91) % 480 << "}";
  j << R"(] },
    "Cupboard": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 70, "h": 110, "r": 6, "fill": "#6b4a2b",
        "stroke": "#2b1a0b", "width": 2 },
      { "shape": "ellipse", "x": 58, "y": 55, "w": 4, "h": 4, "fill": "#e0c070" } ] },
    "Lamp": { "art": [
      { "shape": "polygon", "points": [0, 0, 40, 0, 50, 30, -10, 30], "fill": "#f0d090" },
      { "shape": "line", "points": [20, 30, 20, 90], "stroke": "#202020", "width": 3 } ] },
    "Frame": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 45, "fill": "#a08060", "stroke": "#403020",
        "width": 4 },
      { "shape": "ellipse", "x": 30, "y": 22, "w": 18, "h": 12, "fill": "#6080a0c0" } ] },
    "Label": { "art": [
      { "shape": "text", "x": 0, "y": 0, "text": "Study", "size": 18, "fill": "#ffe0a0" } ] },
    "Rug": { "art": [
      { "shape": "ellipse", "x": 0, "y": 0, "w": 60, "h": 20, "fill": "#803030a0" } ] },
    "Shelf": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 90, "h": 8, "fill": "#4a3018" },
      { "shape": "rect", "x": 8, "y": -24, "w": 10, "h": 24, "fill": "#305070" },
      { "shape": "rect", "x": 22, "y": -20, "w": 10, "h": 20, "fill": "#703050" } ] },
    "Flake": { "art": [ { "shape": "ellipse", "x": 0, "y": 0, "w": 3, "h": 3, "fill": "#ffffffc0" } ] },
    "Chip": { "art": [ { "shape": "rect", "x": -3, "y": -3, "w": 6, "h": 6, "fill": "#e0b050" } ] }
  } })";
  return j.str();
}

struct Room {
  mg::Library library;
  mg::BehaviourRegistry registry;
  mg::Scheduler clock{60};
  mg::headless::StreamLog log{nullptr};
  mg::Services services;
  std::unique_ptr<mg::Stage> stage;
  std::vector<mg::Element*> sprites;

  Room() {
    mg::LoadResult r = mg::loadLibraryText(roomLibrary(), "bench.json", library);
    if (!r.ok) throw std::runtime_error(r.error);
    services.log = &log;
    stage = std::make_unique<mg::Stage>(library, registry, clock, services, 800, 480);
    stage->setRoot(stage->create("Room", "room"));
    for (const auto& c : stage->root()->children())
      if (c->name[0] == 's') sprites.push_back(c.get());
  }
  // Every sprite drifts and turns a little, as falling snow would.
  void step(int frame) {
    for (size_t i = 0; i < sprites.size(); ++i) {
      mg::Element* s = sprites[i];
      s->y = std::fmod(s->y + 0.5 + (i % 5) * 0.3, 480.0);
      s->x = std::fmod(s->x + std::sin((frame + i) * 0.05) * 0.4 + 800.0, 800.0);
      s->setRotation(s->rotation() + 2);
    }
  }
};

void paintOnly(benchmark::State& state) {
  Room room;
  mg::render::Renderer renderer(&room.log);
  mg::render::Canvas canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int frame = 0;
  for (auto _ : state) {
    room.step(frame++);
    renderer.renderStage(*room.stage, canvas);
    benchmark::DoNotOptimize(canvas.pixel(0, 0));
  }
  state.counters["elements"] = static_cast<double>(room.stage->root()->children().size());
}
BENCHMARK(paintOnly)->Args({800, 480})->Args({1280, 768})->Unit(benchmark::kMillisecond);

// The frame's quads as the bare loop's sprites: same count, sizes, places and turns.
std::vector<mg::bench::Blit> blitsOf(const mg::render::Compositor& c) {
  std::vector<mg::bench::Blit> out;
  for (const mg::render::Quad& q : c.quads()) out.push_back({{q.x, q.y, q.w, q.h}, q.angle});
  return out;
}

enum Driver { kSoftware = 0, kGl = 1 };

// Args: width, height, driver. Every frame moves and turns all 1000 sprites.
void composeRoom(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  mg::bench::Target target(state.range(2) == kGl, w, h);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  Room room;
  mg::render::Compositor c(target.renderer, &room.log);
  c.prepare(*room.stage, w, h);  // the looks painted as the room first shows
  std::uint64_t first = c.looksPainted();
  int frame = 0;
  for (auto _ : state) {
    room.step(frame++);
    c.prepare(*room.stage, w, h);
    c.draw();
    target.finish();
  }
  state.counters["quads"] = static_cast<double>(c.quads().size());
  state.counters["painted/frame"] = static_cast<double>(c.looksPainted() - first) / frame;
}

// The anchor of composeRoom: the same frames' sprites, blitted bare.
void bareRoom(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  mg::bench::Target target(state.range(2) == kGl, w, h);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  Room room;
  mg::render::Compositor c(target.renderer, &room.log);
  // A second's worth of the room's frames, replayed round.
  std::vector<std::vector<mg::bench::Blit>> frames;
  for (int f = 0; f < 60; ++f) {
    room.step(f);
    c.prepare(*room.stage, w, h);
    frames.push_back(blitsOf(c));
  }
  mg::bench::Sprites sprites(target.renderer);
  size_t frame = 0;
  for (auto _ : state) mg::bench::bareFrame(target, sprites, frames[frame++ % frames.size()]);
  state.counters["quads"] = static_cast<double>(frames[0].size());
}

void roomSizes(benchmark::internal::Benchmark* b) {
  for (int driver : {kSoftware, kGl})
    for (auto [w, h] : {std::pair{800, 480}, {1280, 768}, {1830, 824}}) b->Args({w, h, driver});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(composeRoom)->Apply(roomSizes);
BENCHMARK(bareRoom)->Apply(roomSizes);

using mg::bench::kScreenNames;
using mg::bench::Screens;

// A screen of the game reached, a target of the phone's canvas size and a compositor that has
// shown it once; `ready` false (the benchmark skipped) when any of it failed.
struct ScreenRun {
  static constexpr int w = 1830, h = 824;
  Screens screens;
  std::unique_ptr<mg::bench::Target> target;
  std::unique_ptr<mg::render::Compositor> compositor;
  bool ready = false;

  ScreenRun(benchmark::State& state, int screen, bool gl) {
    state.SetLabel(kScreenNames[screen]);
    if (!screens.session || !screens.reach(screen)) {
      state.SkipWithError(screens.error.c_str());
      return;
    }
    target = std::make_unique<mg::bench::Target>(gl, w, h);
    if (!target->renderer) {
      state.SkipWithError(target->error.c_str());
      return;
    }
    compositor =
        std::make_unique<mg::render::Compositor>(target->renderer, &screens.session->log());
    compositor->prepare(screens.session->stage(), w, h);
    ready = true;
  }
  void frame() {
    compositor->prepare(screens.session->stage(), w, h);
    compositor->draw();
    target->finish();
  }
};

// Args: screen, driver. The screen composed whole every frame at a phone's canvas size (the
// title's snow falling: its clock steps outside the timing).
void composeScreen(benchmark::State& state) {
  ScreenRun run(state, static_cast<int>(state.range(0)), state.range(1) == kGl);
  if (!run.ready) return;
  std::uint64_t first = run.compositor->looksPainted();  // painted as the screen first shows
  for (auto _ : state) {
    state.PauseTiming();
    run.screens.session->clock().advanceUs(16'667);
    state.ResumeTiming();
    run.frame();
  }
  state.counters["quads"] = static_cast<double>(run.compositor->quads().size());
  state.counters["first paint looks"] = static_cast<double>(first);
  state.counters["painted/frame"] = static_cast<double>(run.compositor->looksPainted() - first) /
                                    static_cast<double>(state.iterations());
}

// Args: driver. The idle hall's clock tick at a phone's canvas size: a second of the game's
// clock, then the frame it draws (only the clock's and the ad countdown's digits differ from the
// frame before). The counters, each a tick's mean: the frame's quads, those drawn from the kept
// picture of its still layers and those drawn over it, the draw calls SDL's batching makes of
// them, and the kept pictures made (a digit that moves something the picture holds).
void clockTick(benchmark::State& state) {
  ScreenRun run(state, 1, state.range(0) == kGl);
  if (!run.ready) return;
  for (int i = 0; i < 5; ++i) {  // the picture of the still layers settles
    run.screens.session->clock().advanceUs(1'000'000);
    run.frame();
  }
  mg::render::Compositor& c = *run.compositor;
  const std::uint64_t first = c.looksPainted(), made = c.keptPictures();
  double quads = 0, kept = 0, batches = 0;
  bool changed = true;
  for (auto _ : state) {
    state.PauseTiming();
    run.screens.session->clock().advanceUs(1'000'000);
    state.ResumeTiming();
    changed = c.prepare(run.screens.session->stage(), ScreenRun::w, ScreenRun::h) && changed;
    c.draw();
    run.target->finish();
    quads += static_cast<double>(c.quads().size());
    kept += static_cast<double>(c.quadsKept());
    batches += static_cast<double>(c.batches());
  }
  if (!changed) state.SkipWithError("a tick drew nothing new");
  const auto ticks = static_cast<double>(state.iterations());
  state.counters["quads"] = quads / ticks;
  state.counters["kept"] = kept / ticks;
  state.counters["drawn over"] = (quads - kept) / ticks;
  state.counters["draw calls"] = batches / ticks;
  state.counters["pictures/tick"] = static_cast<double>(c.keptPictures() - made) / ticks;
  state.counters["painted/tick"] = static_cast<double>(c.looksPainted() - first) / ticks;
}
BENCHMARK(clockTick)->Arg(kSoftware)->Arg(kGl)->Unit(benchmark::kMicrosecond);

// The anchor of composeScreen: the screen's sprites, blitted bare.
void bareScreen(benchmark::State& state) {
  ScreenRun run(state, static_cast<int>(state.range(0)), state.range(1) == kGl);
  if (!run.ready) return;
  std::vector<mg::bench::Blit> blits = blitsOf(*run.compositor);
  mg::bench::Sprites sprites(run.target->renderer);
  for (auto _ : state) mg::bench::bareFrame(*run.target, sprites, blits);
  state.counters["quads"] = static_cast<double>(blits.size());
}

void screens(benchmark::internal::Benchmark* b) {
  for (int driver : {kSoftware, kGl})
    for (int screen = 0; screen < 5; ++screen) b->Args({screen, driver});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(composeScreen)->Apply(screens);
BENCHMARK(bareScreen)->Apply(screens);

// Args: screen. Only the CPU's part of a frame: walking the tree and finding each element's
// cached look (the title's thousand flakes move every frame), nothing drawn.
void prepareScreen(benchmark::State& state) {
  ScreenRun run(state, static_cast<int>(state.range(0)), false);
  if (!run.ready) return;
  for (auto _ : state) {
    state.PauseTiming();
    run.screens.session->clock().advanceUs(16'667);
    state.ResumeTiming();
    run.compositor->prepare(run.screens.session->stage(), ScreenRun::w, ScreenRun::h);
  }
  state.counters["quads"] = static_cast<double>(run.compositor->quads().size());
}
BENCHMARK(prepareScreen)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The first showing of each screen: every look of it painted afresh (what a room change costs
// when nothing of the new view is cached; fonts and pictures are loaded already).
void firstShowing(benchmark::State& state) {
  ScreenRun run(state, static_cast<int>(state.range(0)), false);
  if (!run.ready) return;
  for (auto _ : state) {
    run.compositor->dropTextures();
    run.frame();
  }
}
BENCHMARK(firstShowing)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A change of view at a phone's canvas size, from the idle hall: the frame that first shows the
// new view, on a compositor that has shown the hall, without painting ahead (every new look
// painted in that frame) and after painting ahead what the hall leads to as the window does in
// idle frames (app/ahead.h). `go` makes the change, `back` returns to the hall, and the view
// after `go` must not be the hall's. Args: driver, ahead (0 or 1).
void viewChange(benchmark::State& state, const char* go, const char* back) {
  const bool gl = state.range(0) == kGl, ahead = state.range(1) != 0;
  state.SetLabel(ahead ? "painted ahead" : "painted in the frame");
  Screens screens;
  if (!screens.session || !screens.reach(1)) return state.SkipWithError(screens.error.c_str());
  mg::bench::Target target(gl, ScreenRun::w, ScreenRun::h);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  mg::app::RoomsAhead rooms;
  mg::game::Game& game = screens.session->game();
  mg::Stage& stage = screens.session->stage();
  const std::string hall = mg::app::viewOf(game);
  std::uint64_t paintedInFrame = 0;
  double pixelsInFrame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mg::render::Compositor c(target.renderer, &screens.session->log());
    c.prepare(stage, ScreenRun::w, ScreenRun::h);
    c.draw();
    target.finish();
    if (ahead) {
      double budget = 1e12;
      for (bool more = true; more;) {
        more = false;
        for (const mg::Stage* next : rooms.from(game)) {
          if (next)
            c.paintAhead(*next, ScreenRun::w, ScreenRun::h, budget);
          else
            more = true;
        }
      }
    }
    if (!screens.run(go)) return state.SkipWithError(screens.error.c_str());
    if (mg::app::viewOf(game) == hall) return state.SkipWithError("the view did not change");
    const std::uint64_t before = c.looksPainted();
    const double pixelsBefore = c.pixelsPainted();
    state.ResumeTiming();
    c.prepare(stage, ScreenRun::w, ScreenRun::h);
    c.draw();
    target.finish();
    state.PauseTiming();
    paintedInFrame += c.looksPainted() - before;
    pixelsInFrame += c.pixelsPainted() - pixelsBefore;
    if (!screens.run(back) || mg::app::viewOf(game) != hall)
      return state.SkipWithError(("not back in the hall: " + screens.error).c_str());
    state.ResumeTiming();
  }
  state.counters["painted in the frame"] =
      static_cast<double>(paintedInFrame) / static_cast<double>(state.iterations());
  state.counters["MP painted in the frame"] =
      pixelsInFrame / 1e6 / static_cast<double>(state.iterations());
}
// The hall's left arrow leads to the study, whose left arrow leads back.
BENCHMARK_CAPTURE(viewChange, roomChange, "tap Ads.Left_btn\n",
                  "wait 300\ntap Ads.Left_btn\nwait 300\n")
    ->ArgsProduct({{kSoftware, kGl}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// The hall's first close-up, opened by a tap and closed by its Down button.
BENCHMARK_CAPTURE(viewChange, closeUp, "tap Ads.hall.hotspots.holder.dor.m2\nwait 20\n",
                  "wait 300\ntap Ads.hall.hotspots.holder.Down_btn\nwait 300\n")
    ->ArgsProduct({{kSoftware, kGl}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Painting ahead after walking into the study, as the window does it in idle frames: calls
// with a slice of 1/128 of the output's pixels (a large look a band of rows a call), each view
// built a step a call. Its time is all the calls; the counters: the slowest call, and apart the
// slowest building a view (the game's part) and the slowest painting, the calls until
// everything ahead is painted, and the slowest call and the time in all with the pictures
// painted whole (a budget without bound, as before slicing).
void paintAheadSliced(benchmark::State& state) {
  const bool gl = state.range(0) == kGl;
  Screens screens;
  if (!screens.session || !screens.reach(1)) return state.SkipWithError(screens.error.c_str());
  mg::bench::Target target(gl, ScreenRun::w, ScreenRun::h);
  if (!target.renderer) return state.SkipWithError(target.error.c_str());
  mg::game::Game& game = screens.session->game();
  mg::Stage& stage = screens.session->stage();
  if (!screens.run("tap Ads.Left_btn\nwait 1000\n"))
    return state.SkipWithError(screens.error.c_str());
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  // Paints everything ahead in calls of `budget` pixels; the slowest call's ms.
  double painted = 0, slowestBuild = 0, slowestPaint = 0;
  auto paintAll = [&](double slice, double& calls) {
    mg::app::RoomsAhead rooms;
    mg::render::Compositor c(target.renderer, &screens.session->log());
    c.prepare(stage, ScreenRun::w, ScreenRun::h);
    c.draw();
    target.finish();
    double slowest = 0;
    for (bool more = true; more; ++calls) {
      const auto started = Clock::now();
      double budget = slice;
      more = false;
      const std::vector<const mg::Stage*> next = rooms.from(game);
      const auto built = Clock::now();
      for (const mg::Stage* view : next)
        if (!view || !c.paintAhead(*view, ScreenRun::w, ScreenRun::h, budget)) {
          more = true;
          break;
        }
      const auto ended = Clock::now();
      slowest = std::max(slowest, ms(started, ended));
      slowestBuild = std::max(slowestBuild, ms(started, built));
      slowestPaint = std::max(slowestPaint, ms(built, ended));
    }
    painted = c.pixelsPainted();
    return slowest;
  };
  double slowest = 0, slowestWhole = 0, calls = 0, wholeCalls = 0, wholeMs = 0;
  for (auto _ : state) {
    slowest = std::max(slowest, paintAll(double(ScreenRun::w) * ScreenRun::h / 128, calls));
    state.PauseTiming();
    const double build = slowestBuild, paint = slowestPaint;
    const auto started = Clock::now();
    slowestWhole = std::max(slowestWhole, paintAll(1e12, wholeCalls));
    wholeMs += ms(started, Clock::now());
    slowestBuild = build;
    slowestPaint = paint;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["slowest call ms"] = slowest;
  state.counters["slowest view built ms"] = slowestBuild;
  state.counters["slowest painting ms"] = slowestPaint;
  state.counters["calls"] = calls / n;
  state.counters["slowest call ms, pictures whole"] = slowestWhole;
  state.counters["ms in all, pictures whole"] = wholeMs / n;
  state.counters["MP painted"] = painted / 1e6;  // the study's own looks included
}
BENCHMARK(paintAheadSliced)->Arg(kSoftware)->Arg(kGl)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same room with ten glowing elements (a tap sequence lit up), at the window size.
void paintWithGlow(benchmark::State& state) {
  Room room;
  int lit = 0;
  for (const auto& c : room.stage->root()->children())
    if (c->name[0] == 'f' && lit < 10) {
      c->filters.push_back(mg::Filter{});
      ++lit;
    }
  mg::render::Renderer renderer(&room.log);
  mg::render::Canvas canvas(1280, 768);
  int frame = 0;
  for (auto _ : state) {
    room.step(frame++);
    renderer.renderStage(*room.stage, canvas);
  }
}
BENCHMARK(paintWithGlow)->Unit(benchmark::kMillisecond);

// Snow: the 1000 sprites each behind a blur filter, as a layered snowfall would have them.
void paintBlurredSprites(benchmark::State& state) {
  Room room;
  for (size_t i = 0; i < room.sprites.size(); ++i)
    room.sprites[i]->filters.push_back(
        mg::Filter{mg::Filter::Kind::Blur, {}, 1, 0.8 + (i % 7) * 0.8, 0.8 + (i % 7) * 0.8});
  mg::render::Renderer renderer(&room.log);
  mg::render::Canvas canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int frame = 0;
  for (auto _ : state) {
    room.step(frame++);
    renderer.renderStage(*room.stage, canvas);
  }
}
BENCHMARK(paintBlurredSprites)->Args({800, 480})->Args({1280, 768})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
