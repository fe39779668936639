// The game in a real window beside a bare SDL program, each timed as players meet it:
//
//   window_bench first-frame        the game from exec to its first frame on screen, then exits
//   window_bench bare-first-frame   a bare SDL program: opens a window, presents once, exits
//       (time both whole with farm-bench, paired)
//   window_bench title SECONDS       the title screen with its snow at 60 frames a second
//   window_bench bare-title SECONDS  a bare loop blitting as many sprites of the same sizes at
//                                    60 frames a second
//       (each prints the CPU it used per second of the title, the frames it drew, and the CPU
//       a frame: the figure to compare where a renderer cannot keep up 60 frames a second)
//
// The window is 1280 x 768 on whatever display SDL finds (SDL_VIDEODRIVER, SDL_RENDER_DRIVER).

#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/desktop.h"
#include "platform/render/compositor.h"
#include "platform/sdl/window.h"
#include "tools/bench/anchor.h"
#include "tools/console/console.h"

namespace {

constexpr int kW = 1280, kH = 768;
constexpr double kTitleAtMs = 8300;  // the splash is over

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int usage() {
  std::fprintf(stderr,
               "usage: window_bench first-frame|bare-first-frame|title SECONDS|bare-title "
               "SECONDS\n");
  return 2;
}

int game(bool firstFrameOnly, double seconds) {
  mg::app::DesktopOptions o;
  o.contentDir = MORROWGATE_CONTENT_DIR "/library";
  o.storeDir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
               "/morrowgate-window-bench";
  double cpuAtTitle = -1;
  std::uint64_t framesAtTitle = 0, framesAtEnd = 0, paintedAtTitle = 0, paintedAtEnd = 0;
  std::string renderer;
  o.keepRunning = [&](const mg::sdl::GameWindow& w, double nowMs) {
    if (firstFrameOnly) return w.framesDrawn() == 0;
    if (cpuAtTitle < 0 && nowMs >= kTitleAtMs) {
      cpuAtTitle = cpuSeconds();
      framesAtTitle = w.framesDrawn();
      paintedAtTitle = w.compositor() ? w.compositor()->looksPainted() : 0;
      renderer = w.rendererName();
    }
    framesAtEnd = w.framesDrawn();
    paintedAtEnd = w.compositor() ? w.compositor()->looksPainted() : 0;
    return nowMs < kTitleAtMs + seconds * 1000;
  };
  int status = mg::app::runDesktop(o, mg::Settings{});
  if (!firstFrameOnly && cpuAtTitle >= 0) {
    double cpu = cpuSeconds() - cpuAtTitle, frames = double(framesAtEnd - framesAtTitle);
    std::printf(
        "game title on %s: %.1f %% of a core, %.1f frames a second, %.2f ms of CPU a "
        "frame, %.2f looks painted a frame\n",
        renderer.c_str(), 100 * cpu / seconds, frames / seconds,
        frames > 0 ? 1000 * cpu / frames : 0.0,
        frames > 0 ? double(paintedAtEnd - paintedAtTitle) / frames : 0.0);
  }
  return status;
}

int bareFirstFrame() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 4;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) return 4;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

// The title's quads at the window's size, as the sprites of the bare loop.
std::vector<mg::bench::Blit> titleSprites() {
  mg::Library library;
  if (!mg::loadLibrary(MORROWGATE_CONTENT_DIR "/library", library).ok) return {};
  mg::console::Session session(mg::console::SessionOptions{}, library);
  session.start();
  session.clock().advanceUs(static_cast<std::int64_t>(kTitleAtMs * 1000));
  mg::bench::Target offscreen(false, kW, kH);
  mg::render::Compositor c(offscreen.renderer);
  c.prepare(session.stage(), kW, kH);
  std::vector<mg::bench::Blit> out;
  for (const mg::render::Quad& q : c.quads()) out.push_back({{q.x, q.y, q.w, q.h}, q.angle});
  return out;
}

int bareTitle(double seconds) {
  std::vector<mg::bench::Blit> blits = titleSprites();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 4;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r) return 4;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  {
    mg::bench::Sprites sprites(r);
    const std::uint64_t hz = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    const std::uint64_t tick = hz / 60;
    double cpu = cpuSeconds();
    int frames = 0;
    for (std::uint64_t now = start; now - start < seconds * hz; now = SDL_GetPerformanceCounter()) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
      }
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
      for (mg::bench::Blit& b : blits) {
        b.dst.y = b.dst.y + 1 > kH ? 0 : b.dst.y + 1;  // falling, as the snow does
        SDL_RenderCopyF(r, sprites.of(b.dst), nullptr, &b.dst);
      }
      SDL_RenderPresent(r);
      ++frames;
      std::uint64_t next = start + static_cast<std::uint64_t>(frames) * tick;
      std::uint64_t after = SDL_GetPerformanceCounter();
      if (next > after) SDL_Delay(static_cast<Uint32>((next - after) * 1000 / hz));
    }
    cpu = cpuSeconds() - cpu;
    std::printf(
        "bare title (%zu sprites) on %s: %.1f %% of a core, %.1f frames a second, %.2f ms "
        "of CPU a frame\n",
        blits.size(), info.name, 100 * cpu / seconds, frames / seconds,
        frames > 0 ? 1000 * cpu / frames : 0.0);
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string mode = argv[1];
  double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  if (mode == "first-frame") return game(true, 0);
  if (mode == "bare-first-frame") return bareFirstFrame();
  if (mode == "title") return game(false, seconds);
  if (mode == "bare-title") return bareTitle(seconds);
  return usage();
}
