/*
 * Draws anti-aliased shapes and pictures in software onto 32-bit ARGB pixels with premultiplied
 * alpha. The outline builders turn rectangles, ellipses, point lists and strokes into contours,
 * fill() turns contours into coverage per pixel, and draw() and composite() lay one canvas on
 * another. Blending goes through over(), which relies on both pixels being premultiplied; color()
 * converts back to straight colour for savePng(). A canvas owns its SDL surface, and the drawing
 * methods do nothing when it is null, as after a failed creation or a move.
 */
#include "platform/render/canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace mg::render {

namespace {

// Rounded division by 255 using shifts, for products of two bytes: 255 * 128 = 32640 gives 128.
inline std::uint32_t div255(std::uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// Nothing is masked, so each channel must already be at most 255 or it spills into its neighbour.
inline std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source (premultiplied) over destination (premultiplied).
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
  std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  // Only a wholly empty pixel is skipped; one with zero alpha but some colour goes on and adds its
  // light.
  if (sa == 0 && (src & 0xFFFFFF) == 0) return dst;
  std::uint32_t inv = 255 - sa;
  std::uint32_t a = sa + div255((dst >> 24) * inv);
  std::uint32_t r = ((src >> 16) & 255) + div255(((dst >> 16) & 255) * inv);
  std::uint32_t g = ((src >> 8) & 255) + div255(((dst >> 8) & 255) * inv);
  std::uint32_t b = (src & 255) + div255((dst & 255) * inv);
  // Each channel is rounded on its own, so a sum could pass 255 and carry into the next channel
  // without these limits.
  return pack(std::min(a, 255u), std::min(r, 255u), std::min(g, 255u), std::min(b, 255u));
}

// Scales a premultiplied pixel by k in [0, 256].
inline std::uint32_t scale(std::uint32_t p, std::uint32_t k) {
  if (k >= 256) return p;
  // Two channels are multiplied at once: the mask leaves eight empty bits above each, enough for a
  // product with k below 256. Alpha and green are shifted down first, so their products land back
  // in place.
  std::uint32_t rb = ((p & 0x00FF00FF) * k >> 8) & 0x00FF00FF;
  std::uint32_t ag = (((p >> 8) & 0x00FF00FF) * k) & 0xFF00FF00;
  return rb | ag;
}

// Curves are cut into segments no more than a fifth of a pixel away from the true outline.
int segmentsFor(double radiusPx, double arc) {
  if (radiusPx <= 0.25) return 4;
  // A chord strays from its arc by r * (1 - cos(step / 2)); solving that for 0.2 gives the step.
  // At radius 10 the step is about 0.4, so a full circle gets 16 segments.
  double step = 2 * std::acos(std::max(-1.0, 1 - 0.2 / radiusPx));
  int n = static_cast<int>(std::ceil(arc / std::max(step, 1e-3)));
  // At least four segments keep tiny shapes from collapsing, and the upper limit bounds the work,
  // even where the tolerance would ask for more.
  return std::clamp(n, 4, 256);
}

// Averages k neighbours along one line with a running sum, so the cost does not grow with k. A
// stride of 1 walks a row, a stride of the plane's width walks a column.
void boxPass(float* line, int n, int stride, int k, bool odd, std::vector<float>& tmp) {
  // Window [i + lo, i + lo + k - 1], outside counts as empty. An even width cannot be centred,
  // so odd passes lean the other way and two passes together stay in place.
  tmp.assign(static_cast<size_t>(n), 0.f);
  // For k = 4 an even pass covers -2 to 1 and an odd pass -1 to 2; for k = 3 both cover -1 to 1.
  int lo = odd ? -((k - 1) / 2) : -(k / 2);
  double sum = 0;
  for (int j = lo; j < lo + k; ++j)
    if (j >= 0 && j < n) sum += line[static_cast<ptrdiff_t>(j) * stride];
  for (int i = 0; i < n; ++i) {
    // The result goes to tmp because the sum still has to subtract the original values later.
    // Dividing by the full k, even near the ends, makes the line fade towards its edges.
    tmp[static_cast<size_t>(i)] = static_cast<float>(sum / k);
    int out = i + lo, in = i + lo + k;
    if (out >= 0 && out < n) sum -= line[static_cast<ptrdiff_t>(out) * stride];
    if (in >= 0 && in < n) sum += line[static_cast<ptrdiff_t>(in) * stride];
  }
  for (int i = 0; i < n; ++i)
    line[static_cast<ptrdiff_t>(i) * stride] = tmp[static_cast<size_t>(i)];
}

// Blurs rows and columns separately, which equals a two-dimensional box at far less cost. Repeated
// passes bring the box closer to a smooth bell shape.
void boxBlur(std::vector<float>& plane, int w, int h, int kx, int ky, int passes) {
  std::vector<float> tmp;
  for (int p = 0; p < passes; ++p) {
    if (kx > 1)
      for (int y = 0; y < h; ++y)
        boxPass(&plane[static_cast<size_t>(y) * w], w, 1, kx, p % 2 == 1, tmp);
    if (ky > 1)
      for (int x = 0; x < w; ++x)
        boxPass(&plane[static_cast<size_t>(x)], h, w, ky, p % 2 == 1, tmp);
  }
}

// A width that rounds to one or less gives 1, which boxBlur() takes as no blur along that axis.
int kernel(double width) {
  return std::max(1, static_cast<int>(std::lround(width)));
}

}  // namespace

// Rectangles that do not meet give a zero width or height, never a negative one, so loops over the
// result simply do not run.
IntRect IntRect::intersect(const IntRect& o) const {
  int l = std::max(x, o.x), t = std::max(y, o.y);
  int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
  return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

// Sizes below one are raised to one, so there is at least one pixel whenever the surface can be
// created.
Canvas::Canvas(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  // SDL clears a new surface's pixels already; clearing them again cost a slowed phone a frame.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
}

Canvas::~Canvas() {
  release();
}

void Canvas::release() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

// The source keeps its size but loses its surface, so its destructor frees nothing. The coverage
// buffer is not carried over, as fill() refills it before use.
Canvas::Canvas(Canvas&& o) noexcept
    : width_(o.width_), height_(o.height_), surface_(std::exchange(o.surface_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& o) noexcept {
  // Without this check, moving a canvas onto itself would free the surface it is about to keep.
  if (this != &o) {
    release();
    width_ = o.width_;
    height_ = o.height_;
    surface_ = std::exchange(o.surface_, nullptr);
  }
  return *this;
}

// The pitch is in bytes and may exceed width * 4, so the step is made on a byte pointer. The
// surface must not be null and y must lie inside it.
std::uint32_t* Canvas::row(int y) const {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) +
                                          static_cast<ptrdiff_t>(y) * surface_->pitch);
}

Color Canvas::color(int x, int y) const {
  std::uint32_t p = pixel(x, y);
  std::uint32_t a = p >> 24;
  if (a == 0) return {0, 0, 0, 0};
  // Undoes the premultiplication with rounding: a channel of 64 at alpha 128 gives (16320 + 64) /
  // 128 = 128. The limit covers a channel that stands above its alpha.
  auto un = [a](std::uint32_t c) {
    return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
  };
  return {un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), static_cast<std::uint8_t>(a)};
}

void Canvas::clear(Color c) {
  if (!surface_) return;
  std::uint32_t a = c.a;
  // The pixels are overwritten, not blended, so a colour with zero alpha empties the canvas.
  std::uint32_t v = pack(a, div255(c.r * a), div255(c.g * a), div255(c.b * a));
  for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, v);
}

// An upright rectangle (most of a room: walls, floors, panels) needs no edge walk: each pixel's
// coverage is its overlap with the rectangle, and the inside is a plain fill.
static bool uprightRect(const Path& path, double& l, double& t, double& r, double& b) {
  if (path.size() != 1 || path[0].size() != 4) return false;
  const Contour& p = path[0];
  // The tolerance absorbs rounding left by a transform. NaN and infinite coordinates fail this
  // test, so such paths go on to the finite check in fill().
  auto eq = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  // The first side may run across or down, which accepts either direction round the rectangle and
  // any starting corner.
  bool hv = eq(p[0].y, p[1].y) && eq(p[1].x, p[2].x) && eq(p[2].y, p[3].y) && eq(p[3].x, p[0].x);
  bool vh = eq(p[0].x, p[1].x) && eq(p[1].y, p[2].y) && eq(p[2].x, p[3].x) && eq(p[3].y, p[0].y);
  if (!hv && !vh) return false;
  l = std::min(p[0].x, p[2].x);
  r = std::max(p[0].x, p[2].x);
  t = std::min(p[0].y, p[2].y);
  b = std::max(p[0].y, p[2].y);
  return true;
}

// Reached from fill(), which has already checked the surface and that alpha is above zero.
// Clipping to the canvas first keeps the row and column indices below in range.
void Canvas::fillRect(double l, double t, double r, double b, Color c, double alpha) {
  l = std::max(l, 0.0);
  t = std::max(t, 0.0);
  r = std::min(r, double(width_));
  b = std::min(b, double(height_));
  if (r <= l || b <= t) return;
  int x0 = static_cast<int>(std::floor(l)), x1 = static_cast<int>(std::ceil(r));
  int y0 = static_cast<int>(std::floor(t)), y1 = static_cast<int>(std::ceil(b));
  // Overlap of pixel i with the range: from 2.25 to 5.5, pixel 2 gets 0.75, pixels 3 and 4 get 1,
  // and pixel 5 gets 0.5.
  auto span = [](int i, double lo, double hi) {
    return std::min(i + 1.0, hi) - std::max(static_cast<double>(i), lo);
  };
  const double base = c.a / 255.0 * std::min(alpha, 1.0);
  const std::uint32_t opaque = pack(255, c.r, c.g, c.b);
  auto blend = [&](std::uint32_t& dst, double k) {
    std::uint32_t sa = static_cast<std::uint32_t>(base * k * 255 + 0.5);
    if (sa == 0) return;
    if (sa >= 255) {
      dst = opaque;
      return;
    }
    dst = over(pack(sa, div255(c.r * sa), div255(c.g * sa), div255(c.b * sa)), dst);
  };
  for (int y = y0; y < y1; ++y) {
    double ky = span(y, t, b);
    std::uint32_t* d = row(y);
    double kl = span(x0, l, r), kr = span(x1 - 1, l, r);
    blend(d[x0], kl * ky);
    // In a rectangle one pixel wide both edges share a column, and blending it twice would make it
    // too dark.
    if (x1 - 1 > x0) blend(d[x1 - 1], kr * ky);
    int from = x0 + 1, to = x1 - 1;
    if (from >= to) continue;
    // Between the edge columns the horizontal coverage is 1, so one alpha serves the whole row;
    // only a partly covered top or bottom row lowers it through ky.
    std::uint32_t sa = static_cast<std::uint32_t>(base * ky * 255 + 0.5);
    if (sa >= 255) {
      std::fill(d + from, d + to, opaque);
    } else if (sa > 0) {
      std::uint32_t src = pack(sa, div255(c.r * sa), div255(c.g * sa), div255(c.b * sa));
      for (int x = from; x < to; ++x) d[x] = over(src, d[x]);
    }
  }
}

void Canvas::fill(const Path& path, Color c, double alpha) {
  if (!surface_ || alpha <= 0 || c.a == 0) return;
  if (double l, t, r, b; uprightRect(path, l, t, r, b)) {
    fillRect(l, t, r, b, c, alpha);
    return;
  }
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const auto& contour : path)
    for (const Point& p : contour) {
      // One NaN or infinite point drops the whole shape, because converting it to an integer below
      // would be undefined.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      l = std::min(l, p.x);
      r = std::max(r, p.x);
      t = std::min(t, p.y);
      b = std::max(b, p.y);
    }
  // True only when the path held no points at all, so the bounds kept their starting values.
  if (l > r) return;
  IntRect box{static_cast<int>(std::floor(std::max(l, -1.0))),
              static_cast<int>(std::floor(std::max(t, -1.0))), 0, 0};
  box.w = static_cast<int>(std::ceil(std::min(r, width_ + 1.0))) - box.x + 1;
  box.h = static_cast<int>(std::ceil(std::min(b, height_ + 1.0))) - box.y + 1;
  box = box.intersect({0, 0, width_, height_});
  if (box.empty()) return;

  // Two spare columns per row: an edge clamped to the right border x = w still writes to columns w
  // and w + 1.
  const int w = box.w, h = box.h, stride = w + 2;
  cover_.assign(static_cast<size_t>(stride) * h, 0.f);
  float* acc = cover_.data();

  // Signed area of each edge, spread over the pixels it passes (exact for straight edges).
  auto edge = [&](Point p0, Point p1) {
    double x0 = p0.x - box.x, y0 = p0.y - box.y, x1 = p1.x - box.x, y1 = p1.y - box.y;
    // A level edge covers no height and so adds no area; skipping it also avoids a division by
    // zero in the slope.
    if (std::fabs(y0 - y1) < 1e-9) return;
    float dir = 1;
    // Edges are walked downwards, and dir remembers the original direction so that the two sides
    // of a shape cancel beyond its far side.
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    double dxdy = (x1 - x0) / (y1 - y0);
    int ystart = std::max(0, static_cast<int>(std::floor(y0)));
    double x = x0;
    // Moves x along the edge to the first row inside the box when the edge starts above it.
    if (y0 < ystart) x += (ystart - y0) * dxdy;
    int yend = std::min(h, static_cast<int>(std::ceil(y1)));
    for (int y = ystart; y < yend; ++y) {
      double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), y0);
      double xnext = x + dxdy * dy;
      float d = static_cast<float>(dy) * dir;
      // A part left of the box is pushed to column 0, where it still counts for the whole row. A
      // part to the right ends up in column w, which the painting loop does not read.
      double xa = std::clamp(x, 0.0, static_cast<double>(w));
      double xb = std::clamp(xnext, 0.0, static_cast<double>(w));
      double lo = std::min(xa, xb), hi = std::max(xa, xb);
      double lofl = std::floor(lo), hic = std::ceil(hi);
      int loi = static_cast<int>(lofl), hii = static_cast<int>(hic);
      float* row = acc + static_cast<ptrdiff_t>(y) * stride;
      // The edge stays within one pixel column, so its mean x splits the height. An upright edge
      // at x = 2.25 adds 0.75 to column 2 and 0.25 to column 3, and the running sum then reads
      // 0.75 and 1.
      if (hii <= loi + 1) {
        float xmf = static_cast<float>(0.5 * (xa + xb) - lofl);
        row[loi] += d * (1 - xmf);
        row[loi + 1] += d * xmf;
      } else {
        // The edge crosses several columns, s being the share of its height per column. Going from
        // x = 0.5 to 2.5, s is 0.5 and columns 0 to 3 receive 0.0625, 0.4375, 0.4375 and 0.0625,
        // which add up to 1.
        double s = 1 / (hi - lo);
        double x0f = lo - lofl;
        double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
        double x1f = hi - hic + 1;
        double am = 0.5 * s * x1f * x1f;
        row[loi] += static_cast<float>(d * a0);
        if (hii == loi + 2) {
          row[loi + 1] += static_cast<float>(d * (1 - a0 - am));
        } else {
          double a1 = s * (1.5 - x0f);
          row[loi + 1] += static_cast<float>(d * (a1 - a0));
          for (int xi = loi + 2; xi < hii - 1; ++xi) row[xi] += static_cast<float>(d * s);
          double a2 = a1 + (hii - loi - 3) * s;
          row[hii - 1] += static_cast<float>(d * (1 - a2 - am));
        }
        row[hii] += static_cast<float>(d * am);
      }
      x = xnext;
    }
  };
  for (const auto& contour : path) {
    size_t n = contour.size();
    if (n < 2) continue;
    // The last point is joined to the first, so contours need not repeat their starting point.
    for (size_t i = 0; i < n; ++i) edge(contour[i], contour[(i + 1) % n]);
  }

  const double base = c.a / 255.0 * std::min(alpha, 1.0);
  const std::uint32_t opaque = pack(255, c.r, c.g, c.b);
  for (int y = 0; y < h; ++y) {
    const float* cov = acc + static_cast<ptrdiff_t>(y) * stride;
    std::uint32_t* dst = row(box.y + y) + box.x;
    float sum = 0;
    for (int x = 0; x < w; ++x) {
      // The buffer holds changes in coverage, and summing them from the left gives the coverage
      // itself.
      sum += cov[x];
      // The sign only tells which way round a contour runs. Contours of the same direction overlap
      // to 2 and are held to 1; opposite ones cancel, which cuts a hole.
      float k = std::min(1.f, std::fabs(sum));
      // Float sums may not return exactly to zero past the right side of a shape, and this drops
      // the residue.
      if (k < 1.f / 512) continue;
      std::uint32_t sa = static_cast<std::uint32_t>(base * k * 255 + 0.5);
      if (sa == 0) continue;
      if (sa >= 255) {
        dst[x] = opaque;
        continue;
      }
      std::uint32_t src = pack(sa, div255(c.r * sa), div255(c.g * sa), div255(c.b * sa));
      dst[x] = over(src, dst[x]);
    }
  }
}

void Canvas::draw(const Canvas& pic, const Transform& toDevice, double alpha, Color tint) {
  if (!surface_ || !pic.surface_ || alpha <= 0 || !toDevice.invertible()) return;
  // The bounds of the transformed picture, rounded outwards and clipped, limit the work to pixels
  // it can touch.
  Rect db = toDevice.apply(Rect{0, 0, double(pic.width_), double(pic.height_)});
  IntRect box{static_cast<int>(std::floor(db.x)), static_cast<int>(std::floor(db.y)), 0, 0};
  box.w = static_cast<int>(std::ceil(db.x + db.w)) - box.x;
  box.h = static_cast<int>(std::ceil(db.y + db.h)) - box.y;
  box = box.intersect({0, 0, width_, height_});
  if (box.empty()) return;

  const std::uint32_t ka = static_cast<std::uint32_t>(std::min(alpha, 1.0) * tint.a + 0.5);
  const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
  // The tint multiplies the colour channels and leaves alpha alone; scale() then fades all four
  // together, so the pixel stays premultiplied.
  auto shade = [&](std::uint32_t p) {
    if (tinted) {
      p = pack(p >> 24, div255(((p >> 16) & 255) * tint.r), div255(((p >> 8) & 255) * tint.g),
               div255((p & 255) * tint.b));
    }
    // Stretches 0..255 to 0..256, so that full alpha reaches exactly 256 and leaves the pixel
    // untouched.
    return scale(p, ka + (ka >> 7));
  };

  // Whole-pixel placement at natural size: copy without resampling (keeps text crisp).
  bool unit = std::fabs(toDevice.a - 1) < 1e-6 && std::fabs(toDevice.d - 1) < 1e-6 &&
              std::fabs(toDevice.b) < 1e-6 && std::fabs(toDevice.c) < 1e-6 &&
              std::fabs(toDevice.tx - std::round(toDevice.tx)) < 1e-3 &&
              std::fabs(toDevice.ty - std::round(toDevice.ty)) < 1e-3;
  if (unit) {
    int ox = static_cast<int>(std::lround(toDevice.tx)),
        oy = static_cast<int>(std::lround(toDevice.ty));
    // This rectangle is in this canvas's coordinates; subtracting ox and oy gives the picture's
    // own column and row.
    IntRect src = IntRect{ox, oy, pic.width_, pic.height_}.intersect(box);
    for (int y = src.y; y < src.y + src.h; ++y) {
      const std::uint32_t* s = pic.row(y - oy) + (src.x - ox);
      std::uint32_t* d = row(y) + src.x;
      for (int x = 0; x < src.w; ++x) d[x] = over(shade(s[x]), d[x]);
    }
    return;
  }

  Transform inv = toDevice.inverse();
  const int pw = pic.width_, ph = pic.height_;

  // Upright and unturned (most pictures: a room's art at the window's scale, a look a quarter
  // pixel off the grid): where each column samples is worked out once, not at every pixel.
  if (std::fabs(toDevice.b) < 1e-9 && std::fabs(toDevice.c) < 1e-9 && toDevice.a > 0 &&
      toDevice.d > 0) {
    const size_t n = static_cast<size_t>(box.w);
    std::vector<int> cx(n);
    std::vector<std::uint32_t> cf(n);
    for (size_t i = 0; i < n; ++i) {
      // Pixels are sampled at their centres, hence both halves. At twice the size, column 0 gives
      // u = 0.25 - 0.5 = -0.25, so x0 = -1 and the fraction is 192 of 256: three quarters of texel
      // 0 and one quarter of nothing.
      double u = inv.a * (box.x + static_cast<double>(i) + 0.5) + inv.tx - 0.5;
      int x0 = static_cast<int>(std::floor(u));
      cx[i] = x0;
      cf[i] = static_cast<std::uint32_t>((u - x0) * 256);
    }
    // Texels outside the picture count as transparent, which softens its border.
    auto texel = [&](const std::uint32_t* r, int x) -> std::uint32_t {
      return r && x >= 0 && x < pw ? r[x] : 0;
    };
    for (int y = box.y; y < box.y + box.h; ++y) {
      double v = inv.d * (y + 0.5) + inv.ty - 0.5;
      if (v <= -1 || v >= ph) continue;
      int y0 = static_cast<int>(std::floor(v));
      std::uint32_t fy = static_cast<std::uint32_t>((v - y0) * 256);
      const std::uint32_t* r0 = y0 >= 0 && y0 < ph ? pic.row(y0) : nullptr;
      const std::uint32_t* r1 = y0 + 1 >= 0 && y0 + 1 < ph ? pic.row(y0 + 1) : nullptr;
      std::uint32_t* d = row(y) + box.x;
      for (size_t i = 0; i < n; ++i) {
        int x0 = cx[i];
        // Column -1 is kept because its right neighbour is the picture's first column.
        if (x0 < -1 || x0 >= pw) continue;
        std::uint32_t p00 = texel(r0, x0), p10 = texel(r0, x0 + 1), p01 = texel(r1, x0),
                      p11 = texel(r1, x0 + 1);
        if ((p00 | p10 | p01 | p11) == 0) continue;
        std::uint32_t fx = cf[i];
        // The four weights add up to 65536, so the sum is scaled back by a shift of 16, with 32768
        // added for rounding.
        std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy,
                      w11 = fx * fy;
        auto mix = [&](int shift) {
          std::uint32_t s = ((p00 >> shift) & 255) * w00 + ((p10 >> shift) & 255) * w10 +
                            ((p01 >> shift) & 255) * w01 + ((p11 >> shift) & 255) * w11;
          return (s + 32768) >> 16;
        };
        // Mixing premultiplied values keeps the colour of transparent texels from bleeding into
        // the edges.
        d[i] = over(shade(pack(mix(24), mix(16), mix(8), mix(0))), d[i]);
      }
    }
    return;
  }

  auto at = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= pw || y >= ph) return 0;
    return pic.row(y)[x];
  };
  for (int y = box.y; y < box.y + box.h; ++y) {
    // Turned, skewed or mirrored pictures come here. The inverse transform is applied once per
    // row, and each step to the right then adds inv.a to u and inv.b to v.
    Point p = inv.apply(Point{box.x + 0.5, y + 0.5});
    double u = p.x - 0.5, v = p.y - 0.5;
    std::uint32_t* d = row(y);
    for (int x = box.x; x < box.x + box.w; ++x, u += inv.a, v += inv.b) {
      // Samples that no texel can reach are skipped, but the band one texel wide around the
      // picture stays, for its soft edge.
      if (u <= -1 || v <= -1 || u >= pw || v >= ph) continue;
      int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      std::uint32_t fx = static_cast<std::uint32_t>((u - x0) * 256),
                    fy = static_cast<std::uint32_t>((v - y0) * 256);
      std::uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1),
                    p11 = at(x0 + 1, y0 + 1);
      if ((p00 | p10 | p01 | p11) == 0) continue;
      std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy,
                    w11 = fx * fy;
      auto mix = [&](int shift) {
        std::uint64_t s =
            std::uint64_t((p00 >> shift) & 255) * w00 + std::uint64_t((p10 >> shift) & 255) * w10 +
            std::uint64_t((p01 >> shift) & 255) * w01 + std::uint64_t((p11 >> shift) & 255) * w11;
        return static_cast<std::uint32_t>((s + 32768) >> 16);
      };
      std::uint32_t src = pack(mix(24), mix(16), mix(8), mix(0));
      d[x] = over(shade(src), d[x]);
    }
  }
}

void Canvas::composite(const Canvas& top, int dx, int dy, double alpha) {
  if (!surface_ || !top.surface_ || alpha <= 0) return;
  // Negative offsets are fine: with dx = -3 the box starts at column 0 and the source at its
  // column 3.
  IntRect box = IntRect{dx, dy, top.width_, top.height_}.intersect({0, 0, width_, height_});
  std::uint32_t k = static_cast<std::uint32_t>(std::min(alpha, 1.0) * 256 + 0.5);
  for (int y = box.y; y < box.y + box.h; ++y) {
    const std::uint32_t* s = top.row(y - dy) + (box.x - dx);
    std::uint32_t* d = row(y) + box.x;
    for (int x = 0; x < box.w; ++x) d[x] = over(scale(s[x], k), d[x]);
  }
}

void Canvas::blur(double widthX, double widthY, int passes) {
  int kx = kernel(widthX), ky = kernel(widthY);
  if (!surface_ || (kx <= 1 && ky <= 1) || passes <= 0) return;
  const int w = width_, h = height_;
  // Each of the four channels is blurred in turn, so one float plane exists at a time. As colours
  // are premultiplied, transparent pixels add no colour to the average.
  for (int shift = 0; shift < 32; shift += 8) {
    std::vector<float> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        plane[static_cast<size_t>(y) * w + x] = static_cast<float>((row(y)[x] >> shift) & 255);
    boxBlur(plane, w, h, kx, ky, passes);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Adds a half for rounding and clamps, since the value has to fit one byte before it is
        // put back.
        std::uint32_t v = static_cast<std::uint32_t>(
            std::clamp(plane[static_cast<size_t>(y) * w + x] + 0.5f, 0.f, 255.f));
        std::uint32_t& p = row(y)[x];
        p = (p & ~(255u << shift)) | (v << shift);
      }
  }
  // Rounding may leave a colour channel above its alpha; keep the pixels premultiplied.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t& p = row(y)[x];
      std::uint32_t a = p >> 24;
      p = pack(a, std::min((p >> 16) & 255, a), std::min((p >> 8) & 255, a), std::min(p & 255, a));
    }
}

// Takes the canvas's alpha as a shape, blurs it, colours it and lays it beneath the picture. The
// canvas does not grow, so the glow ends at its border.
void Canvas::glow(Color c, double widthX, double widthY, double strength, int passes) {
  if (!surface_) return;
  const int w = width_, h = height_;
  std::vector<float> plane(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      plane[static_cast<size_t>(y) * w + x] = static_cast<float>(row(y)[x] >> 24) / 255.f;
  boxBlur(plane, w, h, kernel(widthX), kernel(widthY), passes);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = row(y);
    for (int x = 0; x < w; ++x) {
      // Strength acts before the limit of 1: a blurred alpha of 0.3 at strength 2 gives 0.6, or
      // 153 of 255 for an opaque colour.
      double g = std::min(1.0, plane[static_cast<size_t>(y) * w + x] * strength) * c.a / 255.0;
      std::uint32_t ga = static_cast<std::uint32_t>(g * 255 + 0.5);
      if (ga == 0) continue;
      std::uint32_t under = pack(ga, div255(c.r * ga), div255(c.g * ga), div255(c.b * ga));
      // The existing pixel is the source here, so the glow shows only where the picture is not
      // opaque.
      d[x] = over(d[x], under);
    }
  }
}

bool Canvas::savePng(const std::string& file, std::string& error) const {
  if (!surface_) {
    error = "nothing to save";
    return false;
  }
  // PNG stores straight alpha, so the pixels are converted into a second surface and the canvas
  // stays as it is.
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    error = SDL_GetError();
    return false;
  }
  for (int y = 0; y < height_; ++y) {
    auto* d = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                               static_cast<ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < width_; ++x) {
      Color c = color(x, y);
      d[x] = pack(c.a, c.r, c.g, c.b);
    }
  }
  bool ok = IMG_SavePNG(out, file.c_str()) == 0;
  if (!ok) error = "cannot write " + file + ": " + IMG_GetError();
  SDL_FreeSurface(out);
  return ok;
}

// The surface is only read and stays the caller's to free. Null gives an empty canvas of one
// pixel.
Canvas Canvas::fromSurface(SDL_Surface* s) {
  if (!s) return Canvas(1, 1);
  // Pictures come from the SVG rasteriser as ABGR and text from SDL_ttf as ARGB: those two are
  // read as they are (one pass, and the page's SDL carries no blitters for a conversion);
  // anything else goes through SDL's converter first.
  int redShift = 16, blueShift = 0;
  SDL_Surface* conv = nullptr;
  const SDL_Surface* in = s;
  // In ABGR red sits in the lowest byte and blue at bit 16, so swapping the two shifts is all it
  // needs. A surface that must be locked goes to the converter instead.
  if (s->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(s)) {
    redShift = 0;
    blueShift = 16;
  } else if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) {
    conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    in = conv;
  }
  Canvas out(s->w, s->h);
  // A failed conversion returns an empty canvas of the right size.
  if (!in || !out.surface_) {
    if (conv) SDL_FreeSurface(conv);
    return out;
  }
  for (int y = 0; y < out.height_; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(in->pixels) + static_cast<ptrdiff_t>(y) * in->pitch);
    std::uint32_t* d = out.row(y);
    for (int x = 0; x < out.width_; ++x) {
      std::uint32_t p = src[x], a = p >> 24;
      // The incoming pixels have straight alpha, so they are premultiplied here, as over()
      // expects.
      d[x] = pack(a, div255(((p >> redShift) & 255) * a), div255(((p >> 8) & 255) * a),
                  div255(((p >> blueShift) & 255) * a));
    }
  }
  if (conv) SDL_FreeSurface(conv);
  return out;
}

// The square root of the area scale: 2 across and 8 down gives 4. The absolute value makes a
// mirrored transform count the same.
double pixelsPerUnit(const Transform& t) {
  return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

Contour rectOutline(double x, double y, double w, double h, double radius, double ppu) {
  Contour out;
  // The radius is held to half the shorter side, so opposite corners meet at most and do not
  // cross.
  radius = std::clamp(radius, 0.0, std::min(std::fabs(w), std::fabs(h)) / 2);
  // Four plain corners keep the shape recognisable to uprightRect(), which gives it the faster
  // fill.
  if (radius <= 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  int n = segmentsFor(radius * ppu, M_PI / 2);
  const Point centres[4] = {{x + w - radius, y + radius},
                            {x + w - radius, y + h - radius},
                            {x + radius, y + h - radius},
                            {x + radius, y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    // Corner 0 is the top right: its arc runs from straight up to the right, and each further
    // corner starts a quarter turn later, in the order of centres.
    double start = -M_PI / 2 + corner * M_PI / 2;
    // Both ends of each arc are included, and the straight sides arise between the end of one arc
    // and the start of the next.
    for (int i = 0; i <= n; ++i) {
      double a = start + (M_PI / 2) * i / n;
      out.push_back(
          {centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
    }
  }
  return out;
}

Contour ellipseOutline(double cx, double cy, double rx, double ry, double ppu) {
  Contour out;
  // The larger radius sets the segment count, so a flat ellipse is still smooth along its long
  // axis.
  int n = segmentsFor(std::max(std::fabs(rx), std::fabs(ry)) * ppu, 2 * M_PI);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return out;
}

// Reads x and y in pairs; a number left over at the end is ignored, so five numbers give two
// points.
Contour pointsOutline(const std::vector<double>& xy) {
  Contour out;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({xy[i], xy[i + 1]});
  return out;
}

Contour mapped(const Transform& t, Contour c) {
  for (Point& p : c) p = t.apply(p);
  return c;
}

// Builds a stroke from one rectangle per segment and discs at joints and ends. Width is applied
// before the transform, so uneven scaling stretches the line's thickness too. A single point on an
// open line gives one disc.
Path strokePath(const Transform& t, const std::vector<Point>& pts, double width, bool closed) {
  Path out;
  if (pts.empty() || width <= 0) return out;
  const double hw = width / 2;
  // Every piece runs the same way round, so overlapping pieces add up instead of cancelling.
  auto add = [&](Contour local) {
    // Twice the signed area of the piece; its sign tells which way round it runs.
    double area = 0;
    for (size_t i = 0, n = local.size(); i < n; ++i) {
      const Point& a = local[i];
      const Point& b = local[(i + 1) % n];
      area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(local.begin(), local.end());
    for (Point& p : local) p = t.apply(p);
    out.push_back(std::move(local));
  };
  size_t n = pts.size();
  // A closed line has one more segment, from the last point back to the first.
  size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    Point a = pts[i], b = pts[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Repeated points have no direction, and the division by len below would fail.
    if (len < 1e-12) continue;
    // The segment's normal at half the width: from (0, 0) to (10, 0) at width 4 it is (0, 2),
    // giving a rectangle from y = -2 to y = 2.
    double nx = -dy / len * hw, ny = dx / len * hw;
    add({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  }
  // Round joints where the line turns visibly, and round ends on an open line.
  int joint = segmentsFor(hw * pixelsPerUnit(t), 2 * M_PI);
  for (size_t i = 0; i < n; ++i) {
    const Point& p = pts[i];
    bool end = !closed && (i == 0 || i + 1 == n);
    if (!end && n > 2) {
      const Point& prev = pts[(i + n - 1) % n];
      const Point& next = pts[(i + 1) % n];
      double ax = p.x - prev.x, ay = p.y - prev.y, bx = next.x - p.x, by = next.y - p.y;
      double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
      // This is the cosine of the turn; above 0.995, a bend of less than about 5.7 degrees, the
      // gap is too small to need a disc.
      if (la > 1e-12 && lb > 1e-12 && (ax * bx + ay * by) / (la * lb) > 0.995) continue;
    }
    Contour c;
    for (int i = 0; i < joint; ++i) {
      double a = 2 * M_PI * i / joint;
      c.push_back({p.x + hw * std::cos(a), p.y + hw * std::sin(a)});
    }
    add(std::move(c));
  }
  return out;
}

}  // namespace mg::render
