#pragma once
// Draws the element tree: the art of each element's current state, its children on top in
// stacking order, with placement, alpha and filters carried down the tree.
//
// Everything is painted on the CPU into a Canvas: the looks the compositor keeps as textures,
// filtered groups and off-screen bitmaps, with or without a display.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/svg.h"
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
  // alpha but applying its filters (what drawing an element into a bitmap means). Filter sizes
  // are in units of `filterScale` pixels.
  void drawElement(const Element& e, Canvas& canvas, const Transform& toDevice,
                   double filterScale = 1);
  // The one place an element's own look (the art of its current state, without children or
  // filters) is painted, through `toDevice`. `ownText` false leaves out the text the element
  // shows (its dynamic text), for a look drawn under that text's glyphs.
  void paintLook(const Element& e, Canvas& canvas, const Transform& toDevice, double alpha = 1,
                 bool ownText = true);
  // Where paintLook would put ink, device pixels (empty when it draws nothing).
  Rect lookBounds(const Element& e, const Transform& toDevice, bool ownText = true);
  // Adds to each entry of `rows` (a row of a canvas `width` pixels wide) the pixels paintLook
  // covers in it through `toDevice`, once for every shape of its pictures crossing it (and its
  // stroke), once for the rest of its art: a rich picture's row costs many times its width.
  void addRowCosts(const Element& e, const Transform& toDevice, bool ownText, int width,
                   std::vector<double>& rows);

  // One glyph of a text, where its picture's corner lands, device pixels.
  struct GlyphSpot {
    std::string glyph;  // one character, UTF-8
    int px = 0;
    bool bold = false;
    Color colour;
    int x = 0, y = 0;
  };
  // The element's dynamic text as single glyphs at the very pixels paintLook would give the
  // whole line, so a text that changes often (the clock) is drawn from glyph pictures painted
  // once. False where the glyphs alone cannot give that picture (several lines, a size that is
  // resampled, letters that may overhang their neighbours): the whole look is painted then.
  // With `texts` off, true and no glyphs.
  bool glyphRun(const Element& e, const Transform& toDevice, std::vector<GlyphSpot>& out);
  // A glyph's picture: its size, and painted at the corner of `canvas`.
  bool glyphSize(const GlyphSpot& g, int& w, int& h);
  void paintGlyph(const GlyphSpot& g, Canvas& canvas);
  // Where `e` with its visible children would put ink, device pixels.
  Rect treeBounds(const Element& e, const Transform& toDevice) { return deviceBounds(e, toDevice); }
  // How far the filters of `e` reach past its ink, pixels.
  double filterReach(const Element& e, double filterScale) const;
  // A new transparent bitmap of `w` x `h` pixels holding `e` drawn through `matrix`.
  Canvas drawToBitmap(const Element& e, int w, int h, const Transform& matrix);

  // False leaves every text out: what lies behind the words, for measuring their contrast.
  bool texts = true;

  // Frames drawn so far; caches drop what has not been used for a while.
  std::uint64_t frames() const { return frame_; }
  // Counts a frame painted by other means (a compositor's looks), so the caches age.
  void nextFrame() {
    ++frame_;
    sweep();
  }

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
  void drawSvg(const Art& a, const Element& e, Canvas& c, const Transform& t, double alpha);
  Rect deviceBounds(const Element& e, const Transform& t);
  Rect artBounds(const Art& a, const Element& e, const Transform& t);

  TTF_Font* font(int px, bool bold);
  std::vector<TextLine> layout(const Art& a, const std::string& text, TTF_Font* f, double pxScale);
  const Canvas* textBitmap(const std::string& line, int px, bool bold);
  int glyphStep(char from, char to, int px, bool bold);
  const Canvas* picture(const Element& e, const std::string& name);
  void warnOnce(const std::string& key, const std::string& line);
  void sweep();

  LogSink* log_;
  std::string fontDir_;
  bool ttfReady_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool>, CachedText> texts_;
  std::unordered_map<std::uint64_t, int> steps_;  // glyph to glyph
  std::map<std::string, std::optional<Canvas>> pictures_;
  std::map<LayerKey, CachedLayer> layers_;
  SvgPictures svgs_;
  std::map<std::string, bool> warned_;
  std::uint64_t frame_ = 0;
  double filterScaleX_ = 1, filterScaleY_ = 1;  // filter sizes are in design units
};

}  // namespace mg::render
