#pragma once
// A picture's markup as SDL2_image's rasteriser is handed it, made once per picture and group:
// where each shape's ink lies and which gradients it uses, so a band of rows asks it for the
// shapes crossing that band and their gradients alone (it reads the whole markup it is given
// for every band), and the closed shapes written so the rasteriser does not subdivide their
// closing.
//
// The rasteriser closes a shape with a line back to its start. Where the outline already ends
// there (every ellipse, circle and rounded rect, and paths drawn back to their start), that line
// has no length, and it halves such a line ten levels deep before it gives up: 2047 steps for
// nothing, once for the fill and once for the stroke. The fern close-up's 275 ellipses spent
// two thirds of its rasterising there. Here those shapes become paths that end where they start
// and are not closed again, which the rasteriser fills and strokes with the same outline.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/geometry.h"

namespace mg::render {

class SvgMarkup {
 public:
  // `content` is what lies inside a picture's <svg>: its <defs> and groups.
  explicit SvgMarkup(std::string_view content);

  // The markup, without the shapes whose ink lies wholly outside `area` widened by `pad` (user
  // units), appended to `out`. Only shapes whose ink is plain from their own attributes and
  // that sit in plain groups (no transform, inherited stroke or style) are ever left out.
  void appendWithin(std::string& out, const Rect& area, double pad) const;
  const std::string& text() const { return text_; }

  // A shape whose ink is plain (as above), and how many times the rasteriser covers that box:
  // once for its fill and once for its stroke (it blends every pixel between a row's leftmost
  // and rightmost ink, a stroke's inside too). What a band of the picture costs is the sum.
  struct Ink {
    Rect box;
    double layers = 0;
  };
  const std::vector<Ink>& inks() const { return inks_; }

 private:
  struct Shape {
    size_t begin = 0, end = 0;  // into text_
    Rect ink;
    std::vector<size_t> gradients;  // the ones it uses
  };
  struct Gradient {
    size_t begin = 0, end = 0;  // into text_
    std::string id;
    bool always = false;  // used by what always stays
  };
  std::vector<Gradient> gradients_;
  std::vector<Ink> inks_;
  std::string text_;
  std::vector<Shape> shapes_;  // in order
};

}  // namespace mg::render
