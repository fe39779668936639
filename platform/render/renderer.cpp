#include "platform/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/text_io.h"

#ifndef MORROWGATE_FONT_DIR
#define MORROWGATE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace mg::render {

namespace {

constexpr double kLineHeight = 1.2;  // of the font size, as the runtime's bounds assume
constexpr int kBlurPasses = 2;       // filters at medium quality
constexpr int kCachedLayerPixels = 256 * 256;

Transform translate(double x, double y) {
  return {1, 0, 0, 1, x, y};
}
Transform scaling(double sx, double sy) {
  return {sx, 0, 0, sy, 0, 0};
}

}  // namespace

Renderer::Renderer(LogSink* log) : log_(log) {
  const char* dir = std::getenv("MORROWGATE_FONTS");
  fontDir_ = dir && *dir ? dir : MORROWGATE_FONT_DIR;
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) warnOnce("ttf", std::string("text cannot be drawn: ") + TTF_GetError());
}

Renderer::~Renderer() {
  texts_.clear();
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

void Renderer::warnOnce(const std::string& key, const std::string& line) {
  if (warned_[key]) return;
  warned_[key] = true;
  if (log_) log_->line(line);
}

void Renderer::renderStage(const Stage& stage, Canvas& canvas) {
  canvas.clear({0, 0, 0, 255});
  ++frame_;
  Element* root = stage.root();
  if (root && root->visible && stage.width() > 0 && stage.height() > 0) {
    double sx = canvas.width() / stage.width(), sy = canvas.height() / stage.height();
    filterScaleX_ = sx;
    filterScaleY_ = sy;
    drawTree(*root, canvas, scaling(sx, sy) * root->localTransform(), root->alpha, true);
  }
  sweep();
}

void Renderer::drawElement(const Element& e, Canvas& canvas, const Transform& toDevice,
                           double filterScale) {
  filterScaleX_ = filterScaleY_ = filterScale;
  ++frame_;
  drawTree(e, canvas, toDevice, 1, false);
  sweep();
}

void Renderer::paintLook(const Element& e, Canvas& canvas, const Transform& toDevice, double alpha,
                         bool ownText) {
  for (const Art& art : e.def().art)
    if (!art.hitOnly && art.states.contains(e.state()) &&
        (ownText || art.kind != ShapeKind::Text || !art.dynamic))
      drawArt(art, e, canvas, toDevice, alpha);
}

Rect Renderer::lookBounds(const Element& e, const Transform& toDevice, bool ownText) {
  Rect r;
  for (const Art& art : e.def().art)
    if (!art.hitOnly && art.states.contains(e.state()) &&
        (ownText || art.kind != ShapeKind::Text || !art.dynamic))
      r = r.united(artBounds(art, e, toDevice));
  return r;
}

double Renderer::filterReach(const Element& e, double filterScale) const {
  double pad = 2;
  for (const Filter& f : e.filters)
    pad += kBlurPasses * std::max(f.blurX, f.blurY) * filterScale / 2 + 1;
  return pad;
}

Canvas Renderer::drawToBitmap(const Element& e, int w, int h, const Transform& matrix) {
  Canvas out(w, h);
  drawElement(e, out, matrix);
  return out;
}

void Renderer::drawTree(const Element& e, Canvas& c, const Transform& t, double alpha,
                        bool ownVisibility) {
  if (ownVisibility && !e.visible) return;
  if (alpha <= 1.0 / 512 || !t.invertible()) return;

  auto content = [&](Canvas& target, const Transform& tt, double a) {
    paintLook(e, target, tt, a);
    // A handler may change the tree only between frames, so holding the list is enough.
    for (const auto& child : e.children())
      if (child->visible)
        drawTree(*child, target, tt * child->localTransform(), a * child->alpha, true);
  };

  if (e.filters.empty()) {
    content(c, t, alpha);
    return;
  }

  // Filtered: paint into a bitmap of its own with room for the blur, filter it, lay it down.
  double pad = 2;
  for (const Filter& f : e.filters)
    pad += kBlurPasses * std::max(f.blurX * filterScaleX_, f.blurY * filterScaleY_) / 2 + 1;
  auto filtered = [&](const Transform& tt, IntRect box) -> std::optional<Canvas> {
    Canvas layer(box.w, box.h);
    if (!layer.valid()) return std::nullopt;
    content(layer, translate(-box.x, -box.y) * tt, 1);
    for (const Filter& f : e.filters) {
      if (f.kind == Filter::Kind::Glow)
        layer.glow(f.color, f.blurX * filterScaleX_, f.blurY * filterScaleY_, f.strength,
                   kBlurPasses);
      else
        layer.blur(f.blurX * filterScaleX_, f.blurY * filterScaleY_, kBlurPasses);
    }
    return layer;
  };
  auto boxAround = [&](const Rect& b) {
    IntRect box{static_cast<int>(std::floor(b.x - pad)), static_cast<int>(std::floor(b.y - pad)), 0,
                0};
    box.w = static_cast<int>(std::ceil(b.x + b.w + pad)) - box.x;
    box.h = static_cast<int>(std::ceil(b.y + b.h + pad)) - box.y;
    return box;
  };

  // A small filtered leaf (a blurred flake, a glowing button) that only moves is filtered
  // once and reused; it lands on whole pixels, which a blurred picture does not show.
  if (e.children().empty()) {
    Transform at = t;
    at.tx = std::round(t.tx);
    at.ty = std::round(t.ty);
    Transform shape = at;
    shape.tx = shape.ty = 0;
    Rect b = deviceBounds(e, shape);
    if (b.empty()) return;
    IntRect box = boxAround(b);
    if (box.w * box.h <= kCachedLayerPixels) {
      LayerKey key{&e.def(), e.state(), e.text, {}, {}};
      for (double v : {shape.a, shape.b, shape.c, shape.d})
        key.shape.push_back(std::lround(v * 4096));
      for (const Filter& f : e.filters)
        for (double v :
             {double(f.kind), double(f.color.r), double(f.color.g), double(f.color.b),
              double(f.color.a), f.strength, f.blurX * filterScaleX_, f.blurY * filterScaleY_})
          key.filters.push_back(std::lround(v * 1024));
      auto it = layers_.find(key);
      if (it == layers_.end()) {
        std::optional<Canvas> layer = filtered(shape, box);
        if (!layer) return;
        it = layers_.emplace(key, CachedLayer{std::move(*layer), box.x, box.y, frame_}).first;
      }
      it->second.used = frame_;
      c.composite(it->second.layer, static_cast<int>(at.tx) + it->second.dx,
                  static_cast<int>(at.ty) + it->second.dy, alpha);
      return;
    }
  }

  Rect b = deviceBounds(e, t);
  if (b.empty()) return;
  IntRect box = boxAround(b);
  int margin = static_cast<int>(std::ceil(pad));
  box = box.intersect({-margin, -margin, c.width() + 2 * margin, c.height() + 2 * margin});
  if (box.empty()) return;
  if (std::optional<Canvas> layer = filtered(t, box)) c.composite(*layer, box.x, box.y, alpha);
}

void Renderer::drawArt(const Art& a, const Element& e, Canvas& c, const Transform& t,
                       double alpha) {
  const double ppu = pixelsPerUnit(t);
  // A stroke never gets thinner than one pixel, so hairlines stay visible when shrunk.
  const double strokeWidth = std::max(a.strokeWidth, ppu > 0 ? 1 / ppu : a.strokeWidth);
  switch (a.kind) {
    case ShapeKind::Rect:
    case ShapeKind::Ellipse:
    case ShapeKind::Polygon: {
      Contour local = a.kind == ShapeKind::Rect ? rectOutline(a.x, a.y, a.w, a.h, a.radius, ppu)
                      : a.kind == ShapeKind::Ellipse ? ellipseOutline(a.x, a.y, a.w, a.h, ppu)
                                                     : pointsOutline(a.points);
      if (a.fill) c.fill({mapped(t, local)}, *a.fill, alpha);
      if (a.stroke) c.fill(strokePath(t, local, strokeWidth, true), *a.stroke, alpha);
      break;
    }
    case ShapeKind::Line: {
      Color colour = a.stroke ? *a.stroke : a.fill ? *a.fill : Color{0, 0, 0, 255};
      c.fill(strokePath(t, pointsOutline(a.points), strokeWidth, false), colour, alpha);
      break;
    }
    case ShapeKind::Text:
      if (texts) drawText(a, e, c, t, alpha);
      break;
    case ShapeKind::Image:
      drawImage(a, e, c, t, alpha);
      break;
    case ShapeKind::Svg:
      drawSvg(a, e, c, t, alpha);
      break;
  }
}

TTF_Font* Renderer::font(int px, bool bold) {
  if (!ttfReady_) return nullptr;
  px = std::clamp(px, 1, 512);
  auto key = std::make_pair(px, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string file = fontDir_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) warnOnce("font:" + file, "cannot open font " + file + ": " + TTF_GetError());
  fonts_[key] = f;
  return f;
}

std::vector<Renderer::TextLine> Renderer::layout(const Art& a, const std::string& text, TTF_Font* f,
                                                 double pxScale) {
  std::vector<TextLine> out;
  auto widthOf = [&](const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w / pxScale;
  };
  std::vector<std::string> lines;
  for (const std::string& para : splitLines(text)) {
    if (a.w <= 0 || widthOf(para) <= a.w) {
      lines.push_back(para);
      continue;
    }
    // Wrap at spaces to the box width; a word longer than the box stands on its own.
    std::string line;
    for (const std::string& w : splitWords(para)) {
      std::string tryLine = line.empty() ? w : line + " " + w;
      if (!line.empty() && widthOf(tryLine) > a.w) {
        lines.push_back(line);
        line = w;
      } else {
        line = tryLine;
      }
    }
    lines.push_back(line);
  }
  double y = a.y;
  for (const std::string& s : lines) {
    double w = widthOf(s);
    double x = a.x;
    if (a.w > 0) {
      if (a.align == TextAlign::Center) x += (a.w - w) / 2;
      if (a.align == TextAlign::Right) x += a.w - w;
    } else {
      if (a.align == TextAlign::Center) x -= w / 2;
      if (a.align == TextAlign::Right) x -= w;
    }
    out.push_back({s, x, y, w});
    y += a.size * kLineHeight;
  }
  return out;
}

const Canvas* Renderer::textBitmap(const std::string& line, int px, bool bold) {
  auto key = std::make_tuple(line, px, bold);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.used = frame_;
    return &it->second.bitmap;
  }
  TTF_Font* f = font(px, bold);
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  CachedText entry{Canvas::fromSurface(s), frame_};
  SDL_FreeSurface(s);
  return &texts_.emplace(key, std::move(entry)).first->second.bitmap;
}

namespace {

// Letters whose pictures stay inside their own advance, so that glyph by glyph they land where
// the whole line puts them: what clocks, counters and scores are made of.
bool glyphsStayApart(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789:.,+-/% ") == std::string::npos;
}

}  // namespace

// How far the pen moves from one glyph to the next in a line: a two-glyph line is as wide as
// that step plus the second glyph's own width (the font's kerning and rounding included). To
// nothing, it is the glyph's own width.
// Keyed by the two characters (0: the line's end), as a clock asks for every glyph of its
// time at every tick.
int Renderer::glyphStep(char from, char to, int px, bool bold) {
  const std::uint64_t key = std::uint64_t(std::uint8_t(from)) << 40 |
                            std::uint64_t(std::uint8_t(to)) << 32 | std::uint64_t(px) << 1 |
                            (bold ? 1 : 0);
  auto it = steps_.find(key);
  if (it != steps_.end()) return it->second;
  TTF_Font* f = font(px, bold);
  int pair = 0, h = 0;
  if (f) {
    const char both[] = {from, to, 0};
    TTF_SizeUTF8(f, both, &pair, &h);
  }
  // Less the second glyph's own width, its step to the line's end (asked of the font once).
  const int second = to ? glyphStep(to, 0, px, bold) : 0;
  return steps_[key] = pair - second;
}

bool Renderer::glyphRun(const Element& e, const Transform& t, std::vector<GlyphSpot>& out) {
  out.clear();
  const Art* text = nullptr;
  for (const Art& art : e.def().art) {
    if (art.hitOnly || !art.states.contains(e.state()) || art.kind != ShapeKind::Text ||
        !art.dynamic)
      continue;
    if (text) return false;
    text = &art;
  }
  if (!text || !glyphsStayApart(e.text) || text->size <= 0) return false;
  if (std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9) return false;
  const Art& a = *text;
  int px = static_cast<int>(std::lround(a.size * std::fabs(t.d)));
  if (px < 1) return false;
  TTF_Font* f = font(px, a.bold);
  if (!f) return false;
  const double pxScale = px / a.size;
  // The line laid out as layout() would, its width from the glyphs' steps (known after the
  // first time), so a new text asks the font nothing.
  std::vector<std::pair<char, int>> pen;
  int x = 0;
  for (char ch : e.text) {
    if (!pen.empty()) x += glyphStep(pen.back().first, ch, px, a.bold);
    pen.emplace_back(ch, x);
  }
  const double w = (x + glyphStep(pen.back().first, 0, px, a.bold)) / pxScale;
  double left = a.x;
  if (a.w > 0) {
    if (w > a.w) return false;  // it would wrap
    if (a.align == TextAlign::Center) left += (a.w - w) / 2;
    if (a.align == TextAlign::Right) left += a.w - w;
  } else {
    if (a.align == TextAlign::Center) left -= w / 2;
    if (a.align == TextAlign::Right) left -= w;
  }
  double top = a.y + (a.size * kLineHeight - TTF_FontHeight(f) / pxScale) / 2;
  Transform m = t * translate(left, top) * scaling(1 / pxScale, 1 / pxScale);
  // Only text drawn at its own size lands on whole pixels; resampled text is drawn whole.
  if (std::fabs(m.a - 1) >= 0.02 || std::fabs(m.d - 1) >= 0.02) return false;
  if (!texts) return true;
  const Color colour = a.fill ? *a.fill : Color{0, 0, 0, 255};
  const int x0 = static_cast<int>(std::round(m.tx)), y = static_cast<int>(std::round(m.ty));
  for (auto [glyph, at] : pen)
    if (glyph != ' ') out.push_back({std::string(1, glyph), px, a.bold, colour, x0 + at, y});
  return true;
}

bool Renderer::glyphSize(const GlyphSpot& g, int& w, int& h) {
  const Canvas* bitmap = textBitmap(g.glyph, g.px, g.bold);
  if (!bitmap) return false;
  w = bitmap->width();
  h = bitmap->height();
  return w > 0 && h > 0;
}

void Renderer::paintGlyph(const GlyphSpot& g, Canvas& c) {
  if (const Canvas* bitmap = textBitmap(g.glyph, g.px, g.bold)) c.draw(*bitmap, {}, 1, g.colour);
}

void Renderer::drawText(const Art& a, const Element& e, Canvas& c, const Transform& t,
                        double alpha) {
  const std::string& text = a.dynamic ? e.text : a.text;
  if (text.empty() || a.size <= 0) return;
  // Lay the glyphs out at the size they will have on screen, not at design size.
  double vertical = std::hypot(t.c, t.d);
  int px = static_cast<int>(std::lround(a.size * vertical));
  if (px < 1) return;
  TTF_Font* f = font(px, a.bold);
  if (!f) return;
  double pxScale = px / a.size;
  double fontHeight = TTF_FontHeight(f) / pxScale;
  Color colour = a.fill ? *a.fill : Color{0, 0, 0, 255};
  for (const TextLine& line : layout(a, text, f, pxScale)) {
    if (line.text.empty()) continue;
    const Canvas* bitmap = textBitmap(line.text, px, a.bold);
    if (!bitmap) continue;
    double top = line.y + (a.size * kLineHeight - fontHeight) / 2;
    Transform m = t * translate(line.x, top) * scaling(1 / pxScale, 1 / pxScale);
    // Upright text at its own size lands on whole pixels, so it stays sharp.
    if (std::fabs(m.a - 1) < 0.02 && std::fabs(m.d - 1) < 0.02 && std::fabs(m.b) < 1e-6 &&
        std::fabs(m.c) < 1e-6) {
      m.a = m.d = 1;
      m.tx = std::round(m.tx);
      m.ty = std::round(m.ty);
    }
    c.draw(*bitmap, m, alpha, colour);
  }
}

const Canvas* Renderer::picture(const Element& e, const std::string& name) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second ? &*it->second : nullptr;
  const std::string& dir = e.stage().library().contentDir;
  std::string file = dir.empty() || name.starts_with('/') ? name : dir + "/" + name;
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) {
    warnOnce("picture:" + name, "cannot load picture " + file + ": " + IMG_GetError());
    pictures_[name] = std::nullopt;
    return nullptr;
  }
  auto& slot = pictures_[name];
  slot = Canvas::fromSurface(s);
  SDL_FreeSurface(s);
  return &*slot;
}

void Renderer::drawImage(const Art& a, const Element& e, Canvas& c, const Transform& t,
                         double alpha) {
  const Canvas* pic = picture(e, a.image);
  if (!pic) return;
  double w = a.w > 0 ? a.w : pic->width(), h = a.h > 0 ? a.h : pic->height();
  c.draw(*pic, t * translate(a.x, a.y) * scaling(w / pic->width(), h / pic->height()), alpha);
}

void Renderer::drawSvg(const Art& a, const Element& e, Canvas& c, const Transform& t,
                       double alpha) {
  const SvgDocument* doc = e.stage().library().svg(a.file);
  if (!doc) return;
  auto warn = [&](const std::string& error) {
    warnOnce(
        "svg:" + a.file + "#" + a.group,
        "cannot draw picture " + a.file + (a.group.empty() ? "" : "#" + a.group) + ": " + error);
  };
  std::string error;
  if (std::fabs(t.b) < 1e-9 && std::fabs(t.c) < 1e-9 && t.a > 0 && t.d > 0) {
    // Upright: rasterised on the canvas's own pixel grid and copied, so edges stay sharp and
    // nothing is resampled. The area grows to whole pixels (less than one each side).
    double x0 = t.tx + a.x * t.a, y0 = t.ty + a.y * t.d;
    int px0 = static_cast<int>(std::floor(x0 + 1e-6)),
        py0 = static_cast<int>(std::floor(y0 + 1e-6));
    int px1 = static_cast<int>(std::ceil(x0 + a.w * t.a - 1e-6));
    int py1 = static_cast<int>(std::ceil(y0 + a.h * t.d - 1e-6));
    // Only what falls on the canvas is rasterised: a look painted in bands, a band at a time.
    px0 = std::max(px0, 0);
    py0 = std::max(py0, 0);
    px1 = std::min(px1, c.width());
    py1 = std::min(py1, c.height());
    if (px1 <= px0 || py1 <= py0) return;
    Rect area{a.srcX + (px0 - x0) / t.a, a.srcY + (py0 - y0) / t.d, (px1 - px0) / t.a,
              (py1 - py0) / t.d};
    const Canvas* pic = svgs_.get(*doc, a.group, area, px1 - px0, py1 - py0, false, frame_, error);
    if (!pic) return warn(error);
    c.draw(*pic,
           translate(px0, py0) *
               scaling(double(px1 - px0) / pic->width(), double(py1 - py0) / pic->height()),
           alpha);
    return;
  }
  // Turned or mirrored: rasterised at the size it covers and drawn through the transform.
  int w = static_cast<int>(std::ceil(a.w * std::hypot(t.a, t.b)));
  int h = static_cast<int>(std::ceil(a.h * std::hypot(t.c, t.d)));
  if (w < 1 || h < 1) return;
  const Canvas* pic =
      svgs_.get(*doc, a.group, {a.srcX, a.srcY, a.w, a.h}, w, h, true, frame_, error);
  if (!pic) return warn(error);
  c.draw(*pic, t * translate(a.x, a.y) * scaling(a.w / pic->width(), a.h / pic->height()), alpha);
}

void Renderer::addRowCosts(const Element& e, const Transform& toDevice, bool ownText, int width,
                           std::vector<double>& rows) {
  auto within = [](const Rect& r, const Rect& in) {
    const double x = std::max(r.x, in.x), y = std::max(r.y, in.y);
    return Rect{x, y, std::min(r.x + r.w, in.x + in.w) - x, std::min(r.y + r.h, in.y + in.h) - y};
  };
  const Rect canvas{0, 0, double(width), double(rows.size())};
  auto add = [&](Rect r, double layers) {
    r = within(r, canvas);
    if (r.empty()) return;
    const int y0 = static_cast<int>(std::floor(r.y)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    for (int y = y0; y < y1; ++y) rows[static_cast<size_t>(y)] += r.w * layers;
  };
  for (const Art& a : e.def().art) {
    if (a.hitOnly || !a.states.contains(e.state()) ||
        (!ownText && a.kind == ShapeKind::Text && a.dynamic))
      continue;
    const Transform& t = toDevice;
    const SvgDocument* doc = a.kind == ShapeKind::Svg ? e.stage().library().svg(a.file) : nullptr;
    if (!doc || std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9 || t.a <= 0 || t.d <= 0) {
      add(artBounds(a, e, t), 1);
      continue;
    }
    // Upright, as drawSvg rasterises it: each shape where it lies, within the picture.
    const double x0 = t.tx + a.x * t.a, y0 = t.ty + a.y * t.d;
    const Rect picture{x0, y0, a.w * t.a, a.h * t.d};
    for (const SvgMarkup::Ink& ink : svgs_.markup(*doc, a.group, frame_).inks())
      add(within({x0 + (ink.box.x - a.srcX) * t.a, y0 + (ink.box.y - a.srcY) * t.d, ink.box.w * t.a,
                  ink.box.h * t.d},
                 picture),
          ink.layers);
  }
}

Rect Renderer::artBounds(const Art& a, const Element& e, const Transform& t) {
  double pad = a.stroke || a.kind == ShapeKind::Line ? a.strokeWidth / 2 + 1 : 0;
  Rect local;
  switch (a.kind) {
    case ShapeKind::Rect:
    case ShapeKind::Svg:
      local = {a.x, a.y, a.w, a.h};
      break;
    case ShapeKind::Image: {
      const Canvas* pic = picture(e, a.image);
      local = {a.x, a.y,
               a.w > 0 ? a.w
               : pic   ? pic->width()
                       : 0,
               a.h > 0 ? a.h
               : pic   ? pic->height()
                       : 0};
      break;
    }
    case ShapeKind::Ellipse:
      local = {a.x - a.w, a.y - a.h, 2 * a.w, 2 * a.h};
      break;
    case ShapeKind::Polygon:
    case ShapeKind::Line: {
      Contour c = pointsOutline(a.points);
      double l = c[0].x, tp = c[0].y, r = l, b = tp;
      for (const Point& p : c) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        tp = std::min(tp, p.y);
        b = std::max(b, p.y);
      }
      local = {l, tp, std::max(r - l, 1e-6), std::max(b - tp, 1e-6)};
      break;
    }
    case ShapeKind::Text: {
      const std::string& text = a.dynamic ? e.text : a.text;
      int px = static_cast<int>(std::lround(a.size * std::hypot(t.c, t.d)));
      TTF_Font* f = px >= 1 ? font(px, a.bold) : nullptr;
      if (!f) return {};
      for (const TextLine& line : layout(a, text, f, px / a.size))
        local = local.united({line.x, line.y, std::max(line.w, 1e-6), a.size * kLineHeight});
      break;
    }
  }
  if (local.empty()) return {};
  return t.apply(Rect{local.x - pad, local.y - pad, local.w + 2 * pad, local.h + 2 * pad});
}

Rect Renderer::deviceBounds(const Element& e, const Transform& t) {
  Rect r = lookBounds(e, t);
  for (const auto& child : e.children())
    if (child->visible) r = r.united(deviceBounds(*child, t * child->localTransform()));
  return r;
}

void Renderer::sweep() {
  // A picture not drawn in the last frame goes at once: a frame drawn again asks for it again,
  // and a window that keeps each look as a texture of its own never does.
  svgs_.sweep(frame_, 1);
  // Texts not drawn for five seconds of frames go; a long session does not hoard bitmaps.
  if (frame_ % 60 != 0) return;
  std::erase_if(texts_, [&](const auto& kv) { return frame_ - kv.second.used > 300; });
  std::erase_if(layers_, [&](const auto& kv) { return frame_ - kv.second.used > 300; });
}

}  // namespace mg::render
