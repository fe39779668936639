#pragma once
// A pixel buffer the renderer paints into: 32-bit ARGB with premultiplied alpha, held in an
// SDL_Surface so it can go to a texture or a PNG without a copy of our own.
//
// Shapes are filled through an exact-area coverage rasteriser, so every edge is anti-aliased
// and two shapes meeting along an edge leave no seam.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/content.h"
#include "runtime/geometry.h"

struct SDL_Surface;

namespace mg::render {

struct IntRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  IntRect intersect(const IntRect& o) const;
};

// A closed outline in device pixels; a path is any number of them, filled non-zero.
using Contour = std::vector<Point>;
using Path = std::vector<Contour>;

class Canvas {
 public:
  Canvas(int width, int height);  // fully transparent
  ~Canvas();
  Canvas(Canvas&& o) noexcept;
  Canvas& operator=(Canvas&& o) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return surface_ != nullptr; }
  SDL_Surface* surface() const { return surface_; }
  std::uint32_t* row(int y) const;
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  // The colour at a pixel with its alpha undone (what a PNG of it holds).
  Color color(int x, int y) const;

  void clear(Color c);
  // Paints `path` in `c`, its alpha further scaled by `alpha`.
  void fill(const Path& path, Color c, double alpha);
  // Paints a premultiplied picture; `toDevice` maps picture pixels to canvas pixels.
  // `tint` multiplies every channel (white leaves the picture as it is).
  void draw(const Canvas& picture, const Transform& toDevice, double alpha,
            Color tint = {255, 255, 255, 255});
  // Composites another canvas at a whole-pixel offset, scaled by `alpha`.
  void composite(const Canvas& top, int dx, int dy, double alpha);

  // Box blur of the given width (pixels) in each direction, `passes` times, on every channel.
  void blur(double widthX, double widthY, int passes);
  // Replaces the picture by a glow of its shape in `c`, under the picture itself.
  void glow(Color c, double widthX, double widthY, double strength, int passes);

  // A copy with straight alpha, for PNG files and SDL textures that blend the usual way.
  bool savePng(const std::string& file, std::string& error) const;
  // Takes an SDL surface of any format (a loaded picture, rendered text) as premultiplied.
  static Canvas fromSurface(SDL_Surface* s);

 private:
  void release();
  void fillRect(double l, double t, double r, double b, Color c, double alpha);
  int width_ = 0, height_ = 0;
  SDL_Surface* surface_ = nullptr;
  std::vector<float> cover_;  // coverage accumulation, reused between fills
};

// Outlines of the shapes the content uses, in local units. Curves are flattened finely enough
// for `pixelsPerUnit`, the scale at which they will be drawn.
Contour rectOutline(double x, double y, double w, double h, double radius, double pixelsPerUnit);
Contour ellipseOutline(double cx, double cy, double rx, double ry, double pixelsPerUnit);
Contour pointsOutline(const std::vector<double>& xy);
Contour mapped(const Transform& t, Contour c);
// A stroke of `width` (local units) along a polyline, mapped to device pixels: one quad per
// segment and round joints, pieces that the non-zero fill unites.
Path strokePath(const Transform& t, const std::vector<Point>& local, double width, bool closed);
// How many device pixels one local unit spans through `t` (on average over both axes).
double pixelsPerUnit(const Transform& t);

}  // namespace mg::render
