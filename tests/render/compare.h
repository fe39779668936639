#pragma once
// How far two pictures of one screen lie apart.

#include <algorithm>
#include <cstdlib>

#include "platform/render/canvas.h"

namespace mg::render::testing {

struct Difference {
  double mean = 0;    // over all channels, 0..255
  double over16 = 0;  // share of pixels with a channel off by more than 16
};

inline Difference compare(const Canvas& a, const Canvas& b) {
  if (a.width() != b.width() || a.height() != b.height()) return {255, 1};
  double sum = 0;
  long far = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      Color p = a.color(x, y), q = b.color(x, y);
      int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > 16) ++far;
    }
  double n = double(a.width()) * a.height();
  return {sum / (3 * n), far / n};
}

}  // namespace mg::render::testing
