#include "platform/sdl/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace mg::sdl {

namespace {

// A long stall (a debugger, a suspended laptop) is not replayed as minutes of game time. It
// must stay above the longest idle wait (1 s), or an idle game's clock would fall behind.
constexpr std::int64_t kLongestStepUs = 2'000'000;

}  // namespace

Point windowToDesign(double wx, double wy, int windowW, int windowH, double designW,
                     double designH) {
  if (windowW <= 0 || windowH <= 0) return {0, 0};
  return {wx * designW / windowW, wy * designH / windowH};
}

GameWindow::GameWindow(Stage& stage, Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log,
                       WindowOptions options)
    : stage_(stage),
      clock_(clock),
      lifecycle_(lifecycle),
      log_(log),
      options_(std::move(options)),
      renderer_(&log) {}

GameWindow::~GameWindow() {
  canvas_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (handCursor_) SDL_FreeCursor(handCursor_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GameWindow::open(std::string& error) {
  // One pointer: the game filters SDL's mouse copies of touches itself, and a mouse should
  // never pose as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The game asks for keep-awake itself while it is in front.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the display: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Frames are painted on the CPU; all SDL does is show one picture. Its software renderer
  // does that with a plain copy, where a GL driver without a GPU (llvmpipe) spends a dozen
  // threads on it. SDL_RENDER_DRIVER picks another when a machine does better with it.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (!createRenderer()) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  lastCounter_ = SDL_GetPerformanceCounter();
  dirty_ = true;
  return true;
}

bool GameWindow::createRenderer() {
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
  return sdlRenderer_ != nullptr;
}

void GameWindow::resetRenderer() {
  // Everything the renderer kept on the GPU is gone (a lost WebGL context came back): its
  // textures, and in a GL renderer its programs and buffers too. A new one paints the frame.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  sdlRenderer_ = nullptr;
  canvas_.reset();
  if (window_ && !createRenderer())
    log_.line(std::string("cannot draw in the window again: ") + SDL_GetError());
  dirty_ = true;
}

Point GameWindow::design(double wx, double wy) const {
  int w = options_.width, h = options_.height;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return windowToDesign(wx, wy, w, h, stage_.width(), stage_.height());
}

void GameWindow::pointerDown(Point p) {
  pointer_ = p;
  stage_.pointerDown(p);
  dirty_ = true;
}

void GameWindow::pointerMove(Point p) {
  pointer_ = p;
  stage_.pointerMove(p);
  dirty_ = true;
}

void GameWindow::pointerUp(Point p) {
  pointer_ = p;
  stage_.pointerUp(p);
  dirty_ = true;
}

void GameWindow::leave() {
  // Closing the game is being sent away for good: it hears the deactivation first, as a
  // phone would tell it, and so saves.
  lifecycle_.deactivate();
  lifecycle_.quit();
}

void GameWindow::handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      if (!finger_) pointerDown(design(ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
      pointerMove(design(ev.motion.x, ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      if (!finger_) pointerUp(design(ev.button.x, ev.button.y));
      break;
    case SDL_FINGERDOWN:
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_) break;  // one finger at a time
      finger_ = ev.tfinger.fingerId;
      pointerDown({ev.tfinger.x * stage_.width(), ev.tfinger.y * stage_.height()});
      break;
    case SDL_FINGERMOTION:
      if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
      pointerMove({ev.tfinger.x * stage_.width(), ev.tfinger.y * stage_.height()});
      break;
    case SDL_FINGERUP:
      if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
      finger_.reset();
      pointerUp({ev.tfinger.x * stage_.width(), ev.tfinger.y * stage_.height()});
      break;
    case SDL_KEYDOWN:
      if (ev.key.repeat) break;
      if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
        lifecycle_.key(Key::Back);
        // Back is not the game's to consume: its default action leaves the game.
        leave();
      } else if (ev.key.keysym.sym == SDLK_MENU || ev.key.keysym.sym == SDLK_APPLICATION) {
        lifecycle_.key(Key::Menu);
      } else {
        lifecycle_.key(Key::Other);
      }
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        // Shown and hidden also come and go while SDL sets the window up: not a lifecycle.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          if (started_) lifecycle_.deactivate();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          if (started_) lifecycle_.activate();
          dirty_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          dirty_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      resetRenderer();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      lifecycle_.deactivate();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      lifecycle_.activate();
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      leave();
      break;
    default:
      break;
  }
}

bool GameWindow::frame() {
  SDL_Event ev;
  if (!started_) {
    // What SDL queued while opening the window is set-up noise; then the game is in front.
    while (SDL_PollEvent(&ev))
      if (ev.type != SDL_WINDOWEVENT) handle(ev);
    started_ = true;
    lifecycle_.activate();
  }
  if (beforeFrame) beforeFrame();
  while (!lifecycle_.quitRequested() && SDL_PollEvent(&ev)) handle(ev);
  if (lifecycle_.quitRequested()) return false;

  std::uint64_t now = SDL_GetPerformanceCounter();
  std::int64_t elapsedUs = static_cast<std::int64_t>(double(now - lastCounter_) * 1e6 /
                                                     double(SDL_GetPerformanceFrequency()));
  lastCounter_ = now;
  bool moving = stage_.busy();
  std::int64_t due = clock_.nextTimerUs();
  clock_.advanceUs(std::clamp<std::int64_t>(elapsedUs, 0, kLongestStepUs));
  bool timersRan = due >= 0 && due <= clock_.nowUs();
  if (dirty_ || moving || timersRan || stage_.busy()) draw();
  updateCursor();
  return !lifecycle_.quitRequested();
}

int GameWindow::waitMs() const {
  if (dirty_) return 0;
  if (stage_.busy()) {
    // The next display tick.
    std::int64_t tickUs = 1'000'000 / std::max(1, clock_.frameRate());
    std::int64_t into = clock_.nowUs() % tickUs;
    return static_cast<int>(std::max<std::int64_t>(1, (tickUs - into) / 1000));
  }
  std::int64_t due = clock_.nextTimerUs();
  if (due < 0) return 1000;  // nothing scheduled: wake now and then anyway
  std::int64_t ms = (due - clock_.nowUs() + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 1000));
}

void GameWindow::run() {
  while (frame()) {
    int ms = waitMs();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
}

void GameWindow::draw() {
  dirty_ = false;
  if (!sdlRenderer_) {
    // No window (a test driving the loop by hand): paint into a canvas of the design size.
    if (!canvas_) canvas_.emplace(options_.width, options_.height);
    renderer_.renderStage(stage_, *canvas_);
    ++drawn_;
    return;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (!canvas_ || canvas_->width() != w || canvas_->height() != h) {
    canvas_.emplace(w, h);
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
      log_.line(std::string("cannot make the frame texture: ") + SDL_GetError());
      return;
    }
  }
  renderer_.renderStage(stage_, *canvas_);
  SDL_Surface* s = canvas_->surface();
  SDL_UpdateTexture(texture_, nullptr, s->pixels, s->pitch);
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(sdlRenderer_);
  ++drawn_;
}

void GameWindow::updateCursor() {
  bool hand = stage_.handCursorAt(pointer_);
  if (hand == hand_) return;
  hand_ = hand;
  SDL_Cursor* c = hand ? handCursor_ : arrow_;
  if (c) SDL_SetCursor(c);
}

}  // namespace mg::sdl
