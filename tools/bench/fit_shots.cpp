// fit_shots DIR: the game's screens composed as the window shows them, at the window sizes the
// uniform fit must serve (desktop, phones held sideways and upright, a tablet), as PNGs in DIR
// named <screen>-<w>x<h>.png, to look at.

#include <cstdio>
#include <string>

#include "platform/render/compositor.h"
#include "tools/bench/screens.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fit_shots DIR\n");
    return 2;
  }
  const std::pair<int, int> sizes[] = {
      {1280, 768}, {915, 412}, {740, 360}, {1180, 820}, {412, 915}};
  for (int screen = 0; screen < 5; ++screen) {
    mg::bench::Screens s;
    if (!s.session || !s.reach(screen)) {
      std::fprintf(stderr, "%s: %s\n", mg::bench::kScreenNames[screen], s.error.c_str());
      return 1;
    }
    for (auto [w, h] : sizes) {
      std::string file = std::string(argv[1]) + "/" + mg::bench::kScreenNames[screen] + "-" +
                         std::to_string(w) + "x" + std::to_string(h) + ".png";
      std::string error;
      if (!mg::render::screenshot(s.session->stage(), file, error, w, h)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      std::printf("%s\n", file.c_str());
    }
  }
  return 0;
}
