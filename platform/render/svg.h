#pragma once
// SVG art rasterised by SDL2_image at the size it is shown, kept for reuse: a picture is
// painted once per file, group and pixel size, not once a frame.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/render/canvas.h"
#include "platform/render/svg_markup.h"
#include "runtime/svg_doc.h"

namespace mg::render {

class SvgPictures {
 public:
  // `area` of `doc`'s group `group` (whole when empty) at `w` x `h` pixels, or with `rounded`
  // at about that size, rounded up a little so a picture that turns and grows is not
  // rasterised every frame. Null when it cannot be rasterised (`error` says why).
  const Canvas* get(const SvgDocument& doc, const std::string& group, const Rect& area, int w,
                    int h, bool rounded, std::uint64_t frame, std::string& error);
  // The markup `get` hands the rasteriser for `doc`'s group `group`, made once.
  const SvgMarkup& markup(const SvgDocument& doc, const std::string& group, std::uint64_t frame);
  // Drops pictures not asked for since `frame` - `age` (their markup stays longer: a picture
  // painted in bands asks for it again in the next call).
  void sweep(std::uint64_t frame, std::uint64_t age);
  std::size_t size() const { return cache_.size(); }

  // The pixel size a request of `px` is served at.
  static int bucket(int px);

 private:
  struct Entry {
    std::optional<Canvas> picture;
    std::uint64_t used = 0;
  };
  struct Marked {
    SvgMarkup markup;
    std::uint64_t used = 0;
  };
  using Key = std::tuple<const SvgDocument*, std::string, double, double, double, double, int, int>;
  std::map<Key, Entry> cache_;
  std::map<std::pair<const SvgDocument*, std::string>, Marked> markups_;
};

}  // namespace mg::render
