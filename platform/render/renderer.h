#pragma once
// Draws the element tree: the art of each element's current state, its children on top in
// stacking order, with placement, alpha and filters carried down the tree.
//
// Everything is painted on the CPU into a Canvas, so the same code makes the window's frames,
// the console's screenshots and off-screen bitmaps, with or without a display.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/canvas.h"
#include "runtime/element.h"
#include "runtime/services.h"
#include "runtime/stage.h"

typedef struct _TTF_Font TTF_Font;

namespace mg::render {

class Renderer {
 public:
  // `log` hears about missing fonts and pictures, once each.
  explicit Renderer(LogSink* log = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The whole stage, its design area stretched to fill the canvas exactly.
  void renderStage(const Stage& stage, Canvas& canvas);
  // `e` and its children through `toDevice`, leaving out the element's own placement and
  // alpha but applying its filters (what drawing an element into a bitmap means).
  void drawElement(const Element& e, Canvas& canvas, const Transform& toDevice);
  // A new transparent bitmap of `w` x `h` pixels holding `e` drawn through `matrix`.
  Canvas drawToBitmap(const Element& e, int w, int h, const Transform& matrix);
  // Renders the stage at `w` x `h` and writes it as a PNG.
  bool screenshot(const Stage& stage, const std::string& file, std::string& error, int w = 800,
                  int h = 480);

  // False leaves every text out: what lies behind the words, for measuring their contrast.
  bool texts = true;

  // Frames drawn so far; caches drop what has not been used for a while.
  std::uint64_t frames() const { return frame_; }

 private:
  struct TextLine {
    std::string text;
    double x = 0, y = 0, w = 0;  // local units
  };
  struct CachedText {
    Canvas bitmap;
    std::uint64_t used = 0;
  };

  // A filtered element without children, as drawn at the origin.
  struct LayerKey {
    const ClassDef* def;
    int state;
    std::string text;
    std::vector<long> shape, filters;
    // Spelt out: not every C++ library compares strings and vectors with <=> yet.
    bool operator<(const LayerKey& o) const {
      return std::tie(def, state, text, shape, filters) <
             std::tie(o.def, o.state, o.text, o.shape, o.filters);
    }
  };
  struct CachedLayer {
    Canvas layer;
    int dx = 0, dy = 0;  // where its corner sits from the element's origin, pixels
    std::uint64_t used = 0;
  };

  void drawTree(const Element& e, Canvas& c, const Transform& t, double alpha, bool own);
  void drawArt(const Art& a, const Element& e, Canvas& c, const Transform& t, double alpha);
  void drawText(const Art& a, const Element& e, Canvas& c, const Transform& t, double alpha);
  void drawImage(const Art& a, const Element& e, Canvas& c, const Transform& t, double alpha);
  Rect deviceBounds(const Element& e, const Transform& t);
  Rect artBounds(const Art& a, const Element& e, const Transform& t);

  TTF_Font* font(int px, bool bold);
  std::vector<TextLine> layout(const Art& a, const std::string& text, TTF_Font* f, double pxScale);
  const Canvas* textBitmap(const std::string& line, int px, bool bold);
  const Canvas* picture(const Element& e, const std::string& name);
  void warnOnce(const std::string& key, const std::string& line);
  void sweep();

  LogSink* log_;
  std::string fontDir_;
  bool ttfReady_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool>, CachedText> texts_;
  std::map<std::string, std::optional<Canvas>> pictures_;
  std::map<LayerKey, CachedLayer> layers_;
  std::map<std::string, bool> warned_;
  std::uint64_t frame_ = 0;
  double filterScaleX_ = 1, filterScaleY_ = 1;  // filter sizes are in design units
};

}  // namespace mg::render
