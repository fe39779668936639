#pragma once
// Composes the element tree on an SDL renderer: every element's look is painted once by the
// CPU painter (Renderer) at the size it has on screen, kept as a texture, and each frame is a
// list of textured quads drawn with alpha, rotation and a clip. Moving, fading or turning an
// element only changes its quad; a look is painted again when its state, text, size or filters
// change. The same code draws on a GL renderer in a window, on WebGL in the browser and on the
// software renderer over a surface for headless screenshots.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/renderer.h"
#include "runtime/stage.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mg::render {

// Grows a vector without value-initialising what it adds: for pixels that are all written before
// anything reads them (a whole screen's look is 4.5 MB, zeroing it costs a slowed phone a frame).
template <class T>
struct LeftUnset : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = LeftUnset<U>;
  };
  LeftUnset() = default;
  template <class U>
  LeftUnset(const LeftUnset<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Pixels = std::vector<std::uint32_t, LeftUnset<std::uint32_t>>;

// Where the design area lands on an output: scaled uniformly to the largest size that fits,
// centred, so shapes keep their proportions on every screen.
struct Viewport {
  double scale = 1, x = 0, y = 0;  // output pixel = design unit * scale + (x, y)
  int outW = 0, outH = 0;
  IntRect area;  // the design area's pixels on the output

  Transform toOutput() const { return {scale, 0, 0, scale, x, y}; }
  Point toDesign(Point out) const { return {(out.x - x) / scale, (out.y - y) / scale}; }
};
Viewport fitDesign(int outW, int outH, double designW, double designH);

// One textured quad of a frame, in output pixels.
struct Quad {
  std::uint64_t look = 0;  // which cached picture (serial numbers are never reused)
  float x = 0, y = 0, w = 0, h = 0;
  float angle = 0;  // degrees clockwise, around (cx, cy) in the quad
  float cx = 0, cy = 0;
  std::uint8_t alpha = 255;
  bool flipY = false;
  bool operator==(const Quad&) const = default;
};

class Compositor {
 public:
  // `target` is borrowed and must outlive the compositor; `log` hears of failures once each.
  // Without a target (null) `prepare` paints looks on the CPU and keeps them until `attach`
  // gives them a renderer: a frame painted before the window is ready.
  Compositor(SDL_Renderer* target, LogSink* log = nullptr);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Builds the frame of `stage` for an output of `w` x `h` pixels (painting looks that are
  // new). True when it differs from the frame drawn last, so it needs drawing.
  bool prepare(const Stage& stage, int w, int h);
  // Paints the looks `stage` would show at an output of `w` x `h` (what the player may see
  // next) before any frame shows them: new ones up to about `budgetPixels` pixels, taken from
  // it, so it can run in frames where nothing else happens. A look larger than what is left
  // is painted a band of rows a call (one row at least) and goes on a texture once whole; a
  // frame that shows a look still in bands paints the rest at once. The looks it paints or
  // finds are kept, whether frames use them or not, until `forgetAhead`; in all it paints no
  // more than kAheadScreens outputs' worth of pixels between two `forgetAhead`s (60 MB of
  // textures at 1830 x 824: a room's neighbours and four close-ups), and nothing past that.
  // True once every look of `stage` is cached or past the bound: nothing left to do for it.
  // An output no frame has been prepared for paints nothing.
  bool paintAhead(const Stage& stage, int w, int h, double& budgetPixels);
  // What was painted ahead ages like any other look from now on (the view changed).
  void forgetAhead();
  static constexpr double kAheadScreens = 10;
  // Gives a compositor made without a target its renderer; the looks it painted are uploaded
  // as frames use them.
  void attach(SDL_Renderer* target);
  SDL_Renderer* target() const { return target_; }
  // Draws the prepared frame on the target (margins, then the quads clipped to the design area);
  // the caller presents it. `settle` false makes no new picture of the lowest layers in this
  // frame (one that fits is still used): switching to it waits for the GPU to finish all it
  // was given, which is long just after a room change, while a cross-fade draws.
  void draw(bool settle = true);
  // After the target lost its textures (a reset GPU, a lost WebGL context): every look is
  // painted afresh and the next frame counts as changed.
  void dropTextures();

  const std::vector<Quad>& quads() const { return quads_; }
  const Viewport& viewport() const { return view_; }
  // Looks painted since the compositor was made (each costs CPU; the rest is GPU work).
  std::uint64_t looksPainted() const { return painted_; }
  // The pixels of those looks, all told.
  double pixelsPainted() const { return paintedPixels_; }
  std::size_t looksCached() const { return looks_.size(); }
  std::size_t atlasPages() const;
  // How many of the last frame's quads came from the kept picture of its still layers.
  std::size_t quadsKept() const { return keptCount_; }
  // Kept pictures made since the compositor was made.
  std::uint64_t keptPictures() const { return keptMade_; }
  // The draw calls SDL's batching made of the last frame's quads (the kept picture's copy
  // included; not the pictures made of it).
  std::size_t batches() const { return batches_; }
  Renderer& painter() { return painter_; }
  // False paints a changing text into its element's look again, as every other text is.
  bool glyphTexts = true;

 private:
  struct Look {
    std::uint64_t serial = 0;
    SDL_Texture* texture = nullptr;  // its own, or the atlas page it sits on
    int page = -1;                   // which atlas page, or -1 for a texture of its own
    IntRect source;                  // where on the texture
    IntRect box;         // pixels, from the element's whole-pixel origin (or the quad's corner)
    bool empty = false;  // nothing to show at this size
    bool turned = false;
    // Drawn at other sizes than painted (an element its keys scale): a texture of its own,
    // sampled smoothly.
    bool scaled = false;
    bool opaque = false;  // every pixel solid: drawn without blending where it is not faded
    std::uint64_t used = 0;
    // Painted, not yet on a texture (while there was no target, or while it is painted in
    // bands): straight alpha, box-sized, its first `rows` rows painted.
    Pixels pending;
    int rows = 0;
    // While painted ahead in bands: what its rows cost, summed from the top (see rowsToPaint),
    // and the texture of its own its bands go to (`texture` once whole).
    std::vector<double> cost;
    SDL_Texture* filling = nullptr;
    std::uint64_t ahead = 0;  // kept for what may show next, in that round of painting
    bool glyph = false;       // a text's glyph: small, and wanted again when the digits turn
  };
  // Small looks share large textures, so a frame of many different small pictures draws from
  // few textures (a renderer switching textures for every quad is slow on GL). Pages fill row
  // by row and go when their last look has gone.
  struct Page {
    SDL_Texture* texture = nullptr;
    bool linear = false;  // turned looks are sampled smoothly
    int x = 0, y = 0, rowH = 0;
    int live = 0;
  };

  void walk(const Element& e, const Transform& t, double alpha);
  void emit(const Element& e, const Transform& t, double alpha, bool group, bool text);
  struct Seen {
    const Element* element = nullptr;
    const ClassDef* def = nullptr;
    int state = 0;
    bool look = false, text = false;
    bool off = false, texts = false;
    std::array<double, 6> placed{};
    double alpha = 0;
    std::uint64_t view = 0;
  };
  const Seen& seenOf(const Element& e);
  bool emitGlyphs(const Element& e, const Transform& t, const Quad& q);
  Look* glyphLook(const Renderer::GlyphSpot& g);
  // The look an element was last given, and what its key was made of.
  struct Memo {
    Look* look = nullptr;
    const std::string* key = nullptr;  // the look's own key, in looks_
    std::uint64_t used = 0;
    char kind = 0;
    std::array<double, 6> placed{};
    const ClassDef* def = nullptr;
    int state = 0;
    bool group = false, text = false;
    std::string shownText;
    std::vector<Filter> filters;
    // Its text as glyphs, while text, state and placement stay the same.
    bool runKnown = false, runOk = false, runTexts = false;
    std::string runText;
    std::array<double, 6> runPlaced{};
    const ClassDef* runDef = nullptr;
    int runState = 0;
    std::vector<Renderer::GlyphSpot> run;
  };

  Memo& memoOf(const Element& e);
  std::pair<const std::string, Look>& find(const std::string& key, const Element& e,
                                           const Transform& local, bool group, bool turned,
                                           bool scaled = false);
  Look& lookOf(const Element& e, bool group, char kind, const std::array<double, 6>& placed,
               const Transform& local, const std::string*& key, bool scaled = false);
  Look* upright(const Element& e, const Transform& t, bool group, Point& origin,
                Point* fit = nullptr);
  Look* turned(const Element& e, double sx, double sy, bool group);
  void paint(Look& look, const Element& e, const Transform& toCanvas, bool group);
  void paintRows(Look& look, const Element& e, const Transform& toCanvas, int rows);
  void keep(Look& look, const Canvas& c);
  static bool painted(const Look& look) {
    return look.texture || (!look.pending.empty() && look.rows >= look.box.h);
  }
  void paintAtEveryQuarter(const Element& e, const Transform& t, bool group);
  void push(const Quad& q, const Look* look);
  void place(Look& look);
  SDL_Texture* ownTexture(const Look& look);
  bool ready(Look& look);
  int rowsToPaint(Look& look, bool group);
  bool fitsAhead(const Look& look) const;
  bool mayStartAhead(const Look& look) const;
  void keepAhead(Look& look);
  void release(Look& look);
  void appendKey(std::string& key, const Element& e, bool group) const;
  int artAlike(const ClassDef& def, int state) const;
  void sweep();
  void drawFrame();
  enum class Layer { All, Kept, Over };
  void drawQuads(Layer layer);
  void matchDrawn();
  bool keptFits();
  void addUnder(const Rect& r);
  bool liesOver(const Rect& r) const;
  std::size_t stillQuads(double& area);
  std::size_t keepStill(bool settle);
  void dropKept();

  SDL_Renderer* target_;
  LogSink* log_;
  Renderer painter_;
  Viewport view_;
  std::unordered_map<std::string, Look> looks_;
  std::unordered_map<const Element*, Memo> memos_;
  // For each class, the first state drawing the same art as each of its states (see artAlike).
  mutable std::unordered_map<const ClassDef*, std::vector<int>> artAlike_;
  // The memos in the order the last walk asked for them, and how far this walk has come.
  std::vector<std::pair<const Element*, Memo*>> memoOrder_, aheadOrder_;
  std::size_t memoAt_ = 0;
  // What each element the walk meets shows, in the same order (see seenOf).
  std::vector<Seen> seen_, aheadSeen_;
  std::size_t seenAt_ = 0;
  std::uint64_t viewSerial_ = 0;  // changes with where the design area lands
  std::vector<Page> pages_;
  std::vector<Quad> quads_, drawn_;
  bool drawnValid_ = false;
  bool smoothTurns_ = false;
  std::uint64_t nextSerial_ = 1, frame_ = 0, painted_ = 0;
  double paintedPixels_ = 0;
  std::string key_;    // reused between looks
  Pixels bandPixels_;  // a band on its way to a texture
  // A text that changes (the clock) is drawn from glyph looks over its element's look painted
  // without it, so a new text paints nothing.
  bool withoutText_ = false;
  // Painting ahead: the round (0 none yet), what this call may still paint (negative: a
  // frame, no limit), the pixels kept for the round, and whether a look was left unpainted.
  std::uint64_t aheadRound_ = 1;
  double aheadBudget_ = -1, aheadKept_ = 0;
  bool aheadLeft_ = false;

  // On a GPU, the quads that stay the same frame after frame (a sky under falling snow, a room
  // and its bar round a clock's digits) are drawn once into a picture of the whole output, and
  // a frame copies that picture and draws the rest over it: a GPU that paints in software (a
  // phone's browser without one, SwiftShader) pays for every pixel of every layer, and a
  // browser for every call it makes of WebGL.
  bool keepsLayers_ = false;
  SDL_Texture* kept_ = nullptr;
  std::vector<Quad> keptQuads_;  // the quads it holds, lowest first
  int keptW_ = 0, keptH_ = 0;
  std::size_t keptCount_ = 0, batches_ = 0;
  std::uint64_t keptMade_ = 0;
  // Per quad of this frame: the same as in the frame drawn last, held by the kept picture, and
  // held by a new one; how many a new one would hold, and for how many frames that has held.
  std::vector<char> same_, inKept_, candidate_;
  std::size_t calmCount_ = 0;
  int calmFrames_ = 0;
  std::vector<Rect> under_;  // the quads drawn over the picture below the one looked at
  Rect underBox_;
  std::vector<const Look*> quadLooks_;  // the look of each of this frame's quads
};

// A premultiplied canvas as a texture the renderer blends (straight alpha, blend mode on).
SDL_Texture* toTexture(SDL_Renderer* target, const Canvas& picture);
// The touch ripple's picture: a soft light ring with a dark rim, seen on light and dark walls.
SDL_Texture* ringTexture(SDL_Renderer* target);

// A frame of `stage` composed on the software renderer over a surface of `w` x `h`, read back
// into a canvas: what the window would show, without a display.
Canvas composeOffscreen(const Stage& stage, int w, int h, LogSink* log = nullptr);
// The same, written as a PNG.
bool screenshot(const Stage& stage, const std::string& file, std::string& error, int w = 800,
                int h = 480, LogSink* log = nullptr);

}  // namespace mg::render
