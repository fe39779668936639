#include "platform/render/svg.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace mg::render {

namespace {

// The rasteriser hands back straight RGBA bytes; a canvas keeps premultiplied ARGB. One pass
// here rather than a conversion of the whole surface and then another over it: a screen-sized
// picture is a good part of the first frame on a phone.
Canvas premultiplied(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(s))
    return Canvas::fromSurface(s);
  Canvas out(s->w, s->h);
  if (!out.valid()) return out;
  auto div255 = [](std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
  };
  for (int y = 0; y < s->h; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
    std::uint32_t* d = out.row(y);
    for (int x = 0; x < s->w; ++x, src += 4) {
      std::uint32_t a = src[3];
      d[x] =
          (a << 24) | (div255(src[0] * a) << 16) | (div255(src[1] * a) << 8) | div255(src[2] * a);
    }
  }
  return out;
}

// The value of attribute `name` in the tag `tag` (from '<' to '>'), or nothing.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !space(tag[at - 1])) continue;
    size_t i = at + name.size();
    while (i < tag.size() && space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    for (++i; i < tag.size() && space(tag[i]);) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, end - i - 1);
  }
  return std::nullopt;
}

// A plain number (no unit), else nothing.
std::optional<double> plainNumber(std::string_view s) {
  std::string text(s);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Where a simple shape's ink lies in user units (its stroke included), when that is plain from
// its own attributes: a rect, circle or ellipse, turned at most about its own centre.
std::optional<Rect> shapeBounds(std::string_view tag, std::string_view name) {
  auto num = [&](const char* a, std::optional<double> otherwise) -> std::optional<double> {
    std::optional<std::string_view> v = attribute(tag, a);
    return v ? plainNumber(*v) : otherwise;
  };
  for (const char* unknown : {"style", "clip-path", "mask", "filter"})
    if (attribute(tag, unknown)) return std::nullopt;
  double margin = 0;
  if (std::optional<std::string_view> stroke = attribute(tag, "stroke");
      stroke && *stroke != "none") {
    std::optional<double> width = num("stroke-width", 1.0);
    if (!width) return std::nullopt;
    margin = *width;  // a mitred corner reaches past half the width
  }
  std::optional<std::string_view> turn = attribute(tag, "transform");
  Rect r;
  if (name == "rect") {
    std::optional<double> x = num("x", 0.0), y = num("y", 0.0), w = num("width", {}),
                          h = num("height", {});
    if (turn || !x || !y || !w || !h) return std::nullopt;
    r = {*x, *y, *w, *h};
  } else {
    std::optional<double> cx = num("cx", 0.0), cy = num("cy", 0.0);
    std::optional<double> rx = name == "circle" ? num("r", {}) : num("rx", {});
    std::optional<double> ry = name == "circle" ? rx : num("ry", {});
    if (!cx || !cy || !rx || !ry) return std::nullopt;
    double ex = *rx, ey = *ry;
    if (turn) {
      // rotate(angle cx cy) about its own centre: within the circle of its larger radius.
      double a = 0, tx = 0, ty = 0;
      char close = 0;
      std::string t(*turn);
      if (std::sscanf(t.c_str(), " rotate( %lf %lf %lf %c", &a, &tx, &ty, &close) != 4 ||
          close != ')' || tx != *cx || ty != *cy)
        return std::nullopt;
      ex = ey = std::max(ex, ey);
    }
    r = {*cx - ex, *cy - ey, 2 * ex, 2 * ey};
  }
  return Rect{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
}

}  // namespace

// Leaves out the simple shapes that lie wholly outside `area` (and `pad` round it): a band of a
// picture rasterises only what crosses it, where the rasteriser would otherwise prepare every
// shape of the picture for every band. Shapes inside anything but plain groups (a transform, an
// inherited stroke, definitions) and any other kind of element always stay.
std::string SvgPictures::cull(const std::string& svg, const Rect& area, double pad) {
  std::string out;
  out.reserve(svg.size());
  std::vector<bool> plain;  // for each open element: whether its children may be left out
  size_t copied = 0;
  for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    if (svg.compare(at, 4, "<!--") == 0) {
      at = svg.find("-->", at);
      if (at == std::string::npos) break;
      continue;
    }
    size_t end = svg.find('>', at);
    if (end == std::string::npos) break;
    std::string_view tag(svg.data() + at, end - at + 1);
    if (tag.size() > 1 && tag[1] == '/') {
      if (!plain.empty()) plain.pop_back();
    } else if (tag.size() > 1 && tag[1] != '?' && tag[1] != '!') {
      size_t n = 1;
      while (n < tag.size() && std::isalpha(static_cast<unsigned char>(tag[n]))) ++n;
      std::string_view name = tag.substr(1, n - 1);
      const bool selfClosing = tag[tag.size() - 2] == '/';
      if (selfClosing) {
        if (!plain.empty() && plain.back() &&
            (name == "rect" || name == "circle" || name == "ellipse"))
          if (std::optional<Rect> b = shapeBounds(tag, name);
              b && (b->x + b->w < area.x - pad || b->x > area.x + area.w + pad ||
                    b->y + b->h < area.y - pad || b->y > area.y + area.h + pad)) {
            out.append(svg, copied, at - copied);
            copied = end + 1;
          }
      } else {
        // The root's children may go; below them only inside groups that change nothing.
        const bool ok =
            plain.empty() || (plain.back() && name == "g" && tag.find("transform") == tag.npos &&
                              tag.find("stroke") == tag.npos && tag.find("style") == tag.npos);
        plain.push_back(ok);
      }
    }
    at = end;
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

int SvgPictures::bucket(int px) {
  px = std::clamp(px, 1, 8192);
  // Steps of an eighth: a zooming picture is drawn at most 12 % too large and shrunk.
  int step = std::max(4, px / 8);
  return (px + step - 1) / step * step;
}

const Canvas* SvgPictures::get(const SvgDocument& doc, const std::string& group, const Rect& area,
                               int w, int h, bool rounded, std::uint64_t frame,
                               std::string& error) {
  w = rounded ? bucket(w) : std::clamp(w, 1, 8192);
  h = rounded ? bucket(h) : std::clamp(h, 1, 8192);
  Key key{&doc, group, area.x, area.y, area.w, area.h, w, h};
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Entry entry;
    // Two pixels round the area: a shape's anti-aliased edge reaches its neighbours.
    std::string text = cull(doc.cut(group, area), area, 2 * std::max(area.w / w, area.h / h));
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (s) {
      entry.picture = premultiplied(s);
      SDL_FreeSurface(s);
    } else {
      error = IMG_GetError();
    }
    it = cache_.emplace(std::move(key), std::move(entry)).first;
  }
  it->second.used = frame;
  return it->second.picture ? &*it->second.picture : nullptr;
}

void SvgPictures::sweep(std::uint64_t frame, std::uint64_t age) {
  std::erase_if(cache_, [&](const auto& kv) { return frame - kv.second.used > age; });
}

}  // namespace mg::render
