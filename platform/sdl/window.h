#pragma once
// The desktop window: the design area stretched to fill it exactly (anchored top left), mouse
// and touch as one pointer, focus and minimising as deactivation, Escape/Back as the Back key.
//
// `frame()` is one step of the loop: take the events, feed the elapsed real time to the
// virtual clock, and paint a new picture when something changed. The desktop calls it from
// `run()`, which sleeps while nothing moves; a browser build calls it once per animation frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/renderer.h"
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
};

// A window point in the design area stretched to fill a window of `windowW` x `windowH`.
Point windowToDesign(double wx, double wy, int windowW, int windowH, double designW,
                     double designH);

class GameWindow {
 public:
  GameWindow(Stage& stage, Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log,
             WindowOptions options = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Starts SDL video and shows the window; false with a message when there is no display.
  bool open(std::string& error);
  // One step of the loop; false once the game has ended.
  bool frame();
  // frame() until the game ends, waiting for input while nothing moves.
  void run();
  // How long the loop may wait for input before the next frame is due, in ms.
  int waitMs() const;

  // Runs at the start of every frame, on the game's thread (polling other event sources).
  std::function<void()> beforeFrame;

  // Applies one event; the loop feeds what SDL queues, tests feed their own.
  void handle(const SDL_Event& ev);

  const render::Canvas* picture() const { return canvas_ ? &*canvas_ : nullptr; }
  std::uint64_t framesDrawn() const { return drawn_; }
  bool handCursor() const { return hand_; }

 private:
  Point design(double wx, double wy) const;
  void pointerDown(Point p);
  void pointerMove(Point p);
  void pointerUp(Point p);
  bool createRenderer();
  void resetRenderer();
  void draw();
  void updateCursor();
  void leave();

  Stage& stage_;
  Scheduler& clock_;
  SdlLifecycle& lifecycle_;
  LogSink& log_;
  WindowOptions options_;
  render::Renderer renderer_;

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  std::optional<render::Canvas> canvas_;

  bool started_ = false;  // the first frame has announced the activation
  bool dirty_ = true;
  bool hand_ = false;
  std::uint64_t lastCounter_ = 0;
  std::uint64_t drawn_ = 0;
  std::optional<std::int64_t> finger_;  // the finger that drives the pointer
  Point pointer_;
};

}  // namespace mg::sdl
