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

}  // namespace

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
    std::string text = SvgDocument::opening(area);
    // Two pixels round the area: a shape's anti-aliased edge reaches its neighbours.
    markup(doc, group, frame).appendWithin(text, area, 2 * std::max(area.w / w, area.h / h));
    text += "</svg>";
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

const SvgMarkup& SvgPictures::markup(const SvgDocument& doc, const std::string& group,
                                     std::uint64_t frame) {
  auto marked = markups_.find({&doc, group});
  if (marked == markups_.end())
    marked = markups_.emplace(std::pair{&doc, group}, Marked{SvgMarkup(doc.content(group))}).first;
  marked->second.used = frame;
  return marked->second.markup;
}

void SvgPictures::sweep(std::uint64_t frame, std::uint64_t age) {
  std::erase_if(cache_, [&](const auto& kv) { return frame - kv.second.used > age; });
  // Every picture read keeps its markup: looked over once a second of frames, not in every one.
  if (frame % 60 == 0)
    std::erase_if(markups_, [&](const auto& kv) { return frame - kv.second.used > 600; });
}

}  // namespace mg::render
