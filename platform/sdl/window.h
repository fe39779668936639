#pragma once
// The desktop window: the design area scaled uniformly to fit and centred in a frame, mouse
// and touch as one pointer, focus and minimising as deactivation, Escape/Back as the Back key.
//
// `frame()` is one step of the loop: take the events, feed the elapsed real time to the
// virtual clock, and compose a new picture when something changed. The desktop calls it from
// `run()`, which sleeps while nothing moves; a browser build calls it once per animation frame.
//
// The presentation adds what the game never sees: a ring where a finger lands and a short
// cross-fade when the view changes. Both read the virtual clock and move nothing of the game.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/sdl/device.h"
#include "runtime/scheduler.h"
#include "runtime/stage.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

namespace mg::sdl {

struct WindowOptions {
  int width = 1280, height = 768;
  std::string title = "Morrowgate";
  // More SDL window flags: a window for a GL renderer made for it from the start, rather than
  // made again when the renderer comes.
  std::uint32_t flags = 0;
};

// A window point in the design area as it is fitted into a window of `windowW` x `windowH`
// (outside the area the point lies outside 0..designW, 0..designH).
Point windowToDesign(double wx, double wy, int windowW, int windowH, double designW,
                     double designH);

// How long the presentation's touches of motion last, virtual ms.
inline constexpr int kRippleMs = 400;
inline constexpr int kFadeMs = 200;

class GameWindow {
 public:
  GameWindow(Stage& stage, Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log,
             WindowOptions options = {});
  // A window whose stage comes later (`show`): it can open while the content still loads.
  GameWindow(Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log, WindowOptions options = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Starts SDL video and shows the window (`hidden`: opens it unseen, for `show` to bring up);
  // false with a message when there is no display.
  bool open(std::string& error, bool hidden = false);
  // Puts `stage` in the window and shows it; the loop needs a stage before its first frame.
  void show(Stage& stage);
  // Composes with `compositor`, made without a target (its looks painted ahead, elsewhere).
  void adopt(std::unique_ptr<render::Compositor> compositor);
  // Draws the stage as it stands: no events, no time passes, nothing of the game runs (a first
  // picture while the game that will own the window is still being made).
  void present() { draw(); }
  // One step of the loop; false once the game has ended.
  bool frame();
  // frame() until the game ends (or `more` says stop), waiting for input while nothing moves.
  void run(const std::function<bool()>& more = nullptr);
  // How long the loop may wait for input before the next frame is due, in ms.
  int waitMs() const;

  // Runs at the start of every frame, on the game's thread (polling other event sources).
  std::function<void()> beforeFrame;
  // Names the view on screen (room and open close-ups); a change cross-fades from the last
  // picture. Unset, views change as cuts.
  std::function<std::string()> viewKey;
  // What the player may see next (the neighbouring rooms): painted into the cache, a little in
  // each frame where nothing moves or is due, from the first such frame after the view changes.
  // A null entry: more to come, asked for again in the next such frame.
  std::function<std::vector<const Stage*>()> ahead;
  // How long a frame paints ahead, in ms (see paintAhead).
  static constexpr double kAheadMs = 8;
  double aheadMs = kAheadMs;
  // While it answers true the game waits (a page whose pictures are still on their way): its
  // clock stands still, tick by tick, and the window goes on drawing. Asked before each tick.
  std::function<bool()> hold;
  // While it answers true no picture of the lowest layers is made (as during a cross-fade): a
  // screen whose layers settle only for moments (the start-up splash lighting its candle) would
  // make one again and again, each a stall of a software GPU. Unset, it answers false.
  std::function<bool()> unsettled;
  // Whether everything `ahead` names is painted for the view on screen.
  bool aheadDone() const { return aheadDone_; }

  // Applies one event; the loop feeds what SDL queues, tests feed their own.
  void handle(const SDL_Event& ev);

  // The picture now on screen, read back from the renderer.
  render::Canvas capture();
  std::uint64_t framesDrawn() const { return drawn_; }
  bool handCursor() const { return hand_; }
  // Whether a ripple or a cross-fade is still playing (frames keep coming while one is).
  bool presenting() const;
  const render::Compositor* compositor() const { return compositor_.get(); }
  // The SDL renderer composing the frames ("opengl", "software", ...).
  std::string rendererName() const;

 private:
  Point design(double wx, double wy) const;
  Point fingerToDesign(double fx, double fy) const;
  Point clamped(Point p) const;
  void pointerDown(Point p);
  void pointerMove(Point p);
  void pointerUp(Point p);
  bool createRenderer();
  void resetRenderer();
  void draw();
  bool ensureTarget();
  void drawPresentation();
  void startFade();
  void updateCursor();
  void paintAhead();
  // Everything ahead is to be painted again, from the first view (the view or the output changed,
  // or the textures were lost); what was painted ahead before ages once that begins.
  void paintAheadAgain();
  void leave();

  Stage* stage_ = nullptr;
  Scheduler& clock_;
  SdlLifecycle& lifecycle_;
  LogSink& log_;
  WindowOptions options_;

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  // Without a window (tests driving the loop by hand) frames go to a surface.
  std::optional<render::Canvas> offscreen_;
  std::unique_ptr<render::Compositor> compositor_;
  SDL_Texture* ring_ = nullptr;      // the ripple's picture
  SDL_Texture* previous_ = nullptr;  // the last picture, faded out over the new view
  int previousW_ = 0, previousH_ = 0;
  std::int64_t rippleStartUs_ = -1, fadeStartUs_ = -1;
  Point rippleAt_;  // output pixels
  std::string view_;
  bool viewKnown_ = false;

  bool started_ = false;  // the first frame has announced the activation
  bool aheadDone_ = false;
  std::size_t aheadFrom_ = 0;  // the first view ahead not yet all painted
  bool forgetAhead_ = false;   // what was painted ahead is the last view's
  bool dirty_ = true;
  bool mustPresent_ = true;     // the window needs its picture again (shown, exposed, resized)
  bool pointerInArea_ = false;  // the press began inside the design area
  bool hand_ = false;
  bool cursorStale_ = true;  // the stage or the pointer may have changed since the last look
  bool mouseSeen_ = false;   // a mouse (not a finger's copy) has been used: there is a cursor
  std::uint64_t lastCounter_ = 0;
  std::uint64_t drawn_ = 0;
  std::optional<std::int64_t> finger_;  // the finger that drives the pointer
  Point pointer_;
};

}  // namespace mg::sdl
