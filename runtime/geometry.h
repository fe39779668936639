/*
 * Places points and boxes by affine transforms, which chain by multiplication from a child's units
 * up to the stage's and can be inverted to come back down. Rectangles stay upright: transforming
 * one gives the box around its turned corners.
 */
#pragma once
// 2-D affine transforms and rectangles in stage units.

#include <algorithm>
#include <cmath>

namespace mg {

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  // All four edges count as inside, whereas intersects() does not count boxes that merely touch.
  bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool intersects(const Rect& o) const {
    return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  // An empty rectangle adds nothing, so a union can start from Rect{}. Spans 0 to 10 and 20 to 30
  // join to 0 to 30, gap included.
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
    return {l, t, r - l, b - t};
  }
  Point centre() const { return {x + w / 2, y + h / 2}; }
};

// | a c tx |
// | b d ty |
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Scales, then turns, then moves: with x = 10, 90 degrees and sx = 2, the point 1, 0 lands on
  // 10, 2.
  static Transform place(double x, double y, double rotationDeg, double sx, double sy) {
    // Most elements are not turned: no trigonometry for them (a slowed phone's frame walks a
    // room's few hundred every time it draws).
    if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};
    double r = rotationDeg * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  Transform operator*(const Transform& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool invertible() const { return std::fabs(a * d - b * c) > 1e-12; }
  Transform inverse() const {
    double det = a * d - b * c;
    // A scale of 0 cannot be undone; the result sends every point to 0, 0.
    if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Needs all four corners, since a turn can make any of them the outermost: a 10 by 10 square
  // turned by 45 degrees gets a box about 14.1 wide.
  Rect apply(const Rect& r) const {
    if (r.empty()) return {};
    Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.x + r.w, r.y}),
                  apply(Point{r.x, r.y + r.h}), apply(Point{r.x + r.w, r.y + r.h})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      rr = std::max(rr, q.x);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

}  // namespace mg
