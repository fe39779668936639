#pragma once
// Composes the element tree on an SDL renderer: every element's look is painted once by the
// CPU painter (Renderer) at the size it has on screen, kept as a texture, and each frame is a
// list of textured quads drawn with alpha, rotation and a clip. Moving, fading or turning an
// element only changes its quad; a look is painted again when its state, text, size or filters
// change. The same code draws on a GL renderer in a window, on WebGL in the browser and on the
// software renderer over a surface for headless screenshots.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/renderer.h"
#include "runtime/stage.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mg::render {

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
  Compositor(SDL_Renderer* target, LogSink* log = nullptr);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Builds the frame of `stage` for an output of `w` x `h` pixels (painting looks that are
  // new). True when it differs from the frame drawn last, so it needs drawing.
  bool prepare(const Stage& stage, int w, int h);
  // Draws the prepared frame on the target (margins, then the quads clipped to the design area);
  // the caller presents it.
  void draw();
  // After the target lost its textures (a reset GPU, a lost WebGL context): every look is
  // painted afresh and the next frame counts as changed.
  void dropTextures();

  const std::vector<Quad>& quads() const { return quads_; }
  const Viewport& viewport() const { return view_; }
  // Looks painted since the compositor was made (each costs CPU; the rest is GPU work).
  std::uint64_t looksPainted() const { return painted_; }
  std::size_t looksCached() const { return looks_.size(); }
  std::size_t atlasPages() const;
  // How many of the last frame's quads came from the kept picture of its lowest layers.
  std::size_t quadsKept() const { return keptFrom_; }
  Renderer& painter() { return painter_; }

 private:
  struct Look {
    std::uint64_t serial = 0;
    SDL_Texture* texture = nullptr;  // its own, or the atlas page it sits on
    int page = -1;                   // which atlas page, or -1 for a texture of its own
    IntRect source;                  // where on the texture
    IntRect box;         // pixels, from the element's whole-pixel origin (or the quad's corner)
    bool empty = false;  // nothing to show at this size
    bool turned = false;
    std::uint64_t used = 0;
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
  void emit(const Element& e, const Transform& t, double alpha, bool group);
  Look& find(const std::string& key, const Element& e, const Transform& local, bool group,
             bool turned);
  Look* upright(const Element& e, const Transform& t, bool group, std::string& key, Point& origin);
  Look* turned(const Element& e, double sx, double sy, bool group, std::string& key);
  void paint(Look& look, const Element& e, const Transform& toCanvas, bool group);
  void place(Look& look, const Canvas& picture);
  void release(Look& look);
  void appendKey(std::string& key, const Element& e, bool group) const;
  void sweep();
  void drawFrame();
  void drawQuads(std::size_t from, std::size_t to);
  std::size_t keepLowest();
  void dropKept();

  SDL_Renderer* target_;
  LogSink* log_;
  Renderer painter_;
  Viewport view_;
  std::unordered_map<std::string, Look> looks_;
  std::vector<Page> pages_;
  std::vector<Quad> quads_, drawn_;
  bool drawnValid_ = false;
  bool smoothTurns_ = false;
  std::uint64_t nextSerial_ = 1, frame_ = 0, painted_ = 0;
  std::string key_;  // reused between looks

  // On a GPU, the lowest quads that stay the same frame after frame (a sky under falling snow,
  // a room under its clock) are drawn once into a picture of the whole output, and a frame
  // copies that picture and draws the rest over it: a GPU that paints in software (a phone's
  // browser without one, SwiftShader) pays for every pixel of every layer.
  bool keepsLayers_ = false;
  SDL_Texture* kept_ = nullptr;
  std::vector<Quad> keptQuads_;
  int keptW_ = 0, keptH_ = 0;
  std::size_t keptFrom_ = 0;
  std::size_t settledQuads_ = 0;  // the lowest quads equal to the last frame's, and for how long
  int settledFrames_ = 0;
  std::unordered_map<std::uint64_t, const Look*> bySerial_;  // this frame's looks, while drawing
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
