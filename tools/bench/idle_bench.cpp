// What the game's own side of a frame costs where nothing moves, and what making each sound
// costs (the page makes them between frames):
//
//   idle_bench                     every benchmark below
//   idleFrame/<screen>             one display tick of the clock and the window's test for
//                                  anything moving, on the screens of frame_bench (the title
//                                  moves: its snow; the others stand idle between clock ticks)
//   makeSound/<name>               one sound made whole, as the desktop's worker makes it
//   makeSoundInSlices/<name>       the same in the page's slices of 512 samples
//   library                        every sound at once, as the desktop's worker makes them

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/sdl/sound.h"
#include "tools/bench/screens.h"

namespace {

void idleFrame(benchmark::State& state) {
  mg::bench::Screens screens;
  const int screen = static_cast<int>(state.range(0));
  if (!screens.error.empty() || !screens.reach(screen)) {
    state.SkipWithError(screens.error.c_str());
    return;
  }
  state.SetLabel(mg::bench::kScreenNames[screen]);
  mg::Scheduler& clock = screens.session->clock();
  mg::Stage& stage = screens.session->stage();
  bool busy = false;
  for (auto _ : state) {
    clock.advanceUs(16'667);
    busy = stage.busy();
    benchmark::DoNotOptimize(busy);
  }
  state.counters["moving"] = busy ? 1 : 0;
}
BENCHMARK(idleFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

const std::vector<std::string>& names() {
  static const std::vector<std::string> all = mg::sdl::makingOrder();
  return all;
}

void makeSound(benchmark::State& state, std::size_t slice) {
  const std::string& name = names()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    mg::sdl::SoundMaker maker(name);
    while (!maker.make(slice)) {
    }
    benchmark::DoNotOptimize(maker.pcm().samples.data());
  }
}
void makeSoundWhole(benchmark::State& state) {
  makeSound(state, SIZE_MAX);
}
void makeSoundInSlices(benchmark::State& state) {
  makeSound(state, 512);
}
void everySound(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < names().size(); ++i) b->Arg(static_cast<int>(i));
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(makeSoundWhole)->Name("makeSound")->Apply(everySound);
BENCHMARK(makeSoundInSlices)->Apply(everySound);

// The whole library at once, as the desktop's worker makes it.
void library(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mg::sdl::synthesiseLibrary().size());
}
BENCHMARK(library)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
