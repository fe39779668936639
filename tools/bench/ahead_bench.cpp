// ./build/<config>/tools/bench/ahead_bench: building the views painted ahead (app/ahead.h), no
// painting: what each call of `RoomsAhead::from` costs after Play, and its parts (the copy of the
// saved game, a game made and started, a game continued into the hall), and from the hall of a
// game under way the copy a view change takes and the study continued from it.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/ahead.h"
#include "tools/bench/screens.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point started) {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// A clock, store and silent services of its own, as each view ahead has.
struct OwnServices {
  mg::Scheduler clock{mg::game::kFrameRate};
  mg::headless::MemoryStore store{std::make_shared<std::map<std::string, mg::Value>>()};
  mg::headless::FakeNetwork network;
  mg::headless::FakeLifecycle lifecycle;
  mg::Services services;
  OwnServices() {
    services.store = &store;
    services.network = &network;
    services.lifecycle = &lifecycle;
  }
};

// Calls `from` until every view ahead is built; the slowest call's ms.
double buildAll(mg::app::RoomsAhead& rooms, mg::game::Game& game, double& calls) {
  double slowest = 0;
  for (bool more = true; more; ++calls) {
    const auto started = Clock::now();
    more = false;
    for (const mg::Stage* next : rooms.from(game))
      if (!next) more = true;
    slowest = std::max(slowest, msSince(started));
  }
  return slowest;
}

// The title with every room built ahead (as during the splash), then Play: the calls that
// build the views ahead again on the instructions screen. Its time is all of them.
void afterPlay(benchmark::State& state) {
  double slowest = 0, calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mg::bench::Screens screens;
    if (!screens.session || !screens.reach(0)) return state.SkipWithError(screens.error.c_str());
    mg::game::Game& game = screens.session->game();
    mg::app::RoomsAhead rooms;
    double before = 0;
    buildAll(rooms, game, before);
    if (!screens.run("tap Ads.play_btn\nwait 100\n"))
      return state.SkipWithError(screens.error.c_str());
    state.ResumeTiming();
    slowest = std::max(slowest, buildAll(rooms, game, calls));
  }
  state.counters["slowest call ms"] = slowest;
  state.counters["calls"] = calls / static_cast<double>(state.iterations());
}
BENCHMARK(afterPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts of building the hall ahead on the instructions screen. Arg: 0 the copy of the saved
// game, 1 a game of the same house made and started, 2 that game continued into the hall.
void hallParts(benchmark::State& state) {
  mg::bench::Screens screens;
  if (!screens.session || !screens.reach(0) || !screens.run("tap Ads.play_btn\nwait 100\n"))
    return state.SkipWithError(screens.error.c_str());
  mg::game::Game& game = screens.session->game();
  const int part = static_cast<int>(state.range(0));
  state.SetLabel(part == 0 ? "copySaved" : part == 1 ? "made and started" : "continued");
  mg::headless::MemoryStore copy(std::make_shared<std::map<std::string, mg::Value>>());
  game.copySaved(copy);
  for (auto _ : state) {
    state.PauseTiming();
    OwnServices own;
    std::unique_ptr<mg::game::Game> other;
    if (part == 0) {
      state.ResumeTiming();
      game.copySaved(own.store);
      state.PauseTiming();
    } else {
      if (part == 1) state.ResumeTiming();
      other = std::make_unique<mg::game::Game>(game, own.clock, own.services);
      other->start();
      if (part == 1) state.PauseTiming();
      for (const std::string& key : copy.keys()) own.store.set(key, *copy.get(key));
      if (part == 2) {
        state.ResumeTiming();
        other->continueInto(4);
        state.PauseTiming();
      }
    }
    other.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(hallParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// From the hall of a game under way (a saved game of 242 keys): the parts of building the study
// ahead. Arg: 0 the copy of the saved game a view change takes, 1 the study's game (made and
// started once) continued from it.
void studyFromHall(benchmark::State& state) {
  mg::bench::Screens screens;
  if (!screens.session || !screens.reach(1)) return state.SkipWithError(screens.error.c_str());
  mg::game::Game& game = screens.session->game();
  const int part = static_cast<int>(state.range(0));
  state.SetLabel(part == 0 ? "copySaved" : "continued");
  mg::headless::MemoryStore copy(std::make_shared<std::map<std::string, mg::Value>>());
  game.copySaved(copy);
  OwnServices own;
  mg::game::Game other(game, own.clock, own.services);
  other.start();
  for (auto _ : state) {
    if (part == 0) {
      mg::headless::MemoryStore to(std::make_shared<std::map<std::string, mg::Value>>());
      game.copySaved(to);
      benchmark::DoNotOptimize(to.size());
    } else {
      for (const std::string& key : copy.keys()) own.store.set(key, *copy.get(key));
      other.continueInto(5);
    }
  }
  state.counters["keys"] = static_cast<double>(copy.size());
}
BENCHMARK(studyFromHall)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
