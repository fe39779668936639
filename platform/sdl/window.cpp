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
  return render::fitDesign(windowW, windowH, designW, designH).toDesign({wx, wy});
}

GameWindow::GameWindow(Stage& stage, Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log,
                       WindowOptions options)
    : GameWindow(clock, lifecycle, log, std::move(options)) {
  stage_ = &stage;
}

GameWindow::GameWindow(Scheduler& clock, SdlLifecycle& lifecycle, LogSink& log,
                       WindowOptions options)
    : clock_(clock), lifecycle_(lifecycle), log_(log), options_(std::move(options)) {}

void GameWindow::adopt(std::unique_ptr<render::Compositor> compositor) {
  compositor_ = std::move(compositor);
  dirty_ = true;
}

void GameWindow::show(Stage& stage) {
  stage_ = &stage;
  cursorStale_ = true;
  if (window_) SDL_ShowWindow(window_);
  // The game's time runs from here, however long the window waited for it.
  lastCounter_ = SDL_GetPerformanceCounter();
  dirty_ = mustPresent_ = true;
}

GameWindow::~GameWindow() {
  compositor_.reset();
  if (ring_) SDL_DestroyTexture(ring_);
  if (previous_) SDL_DestroyTexture(previous_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  offscreen_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (handCursor_) SDL_FreeCursor(handCursor_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GameWindow::open(std::string& error, bool hidden) {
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
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (hidden ? SDL_WINDOW_HIDDEN : 0) | options_.flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Frames are composed from cached pictures by SDL's renderer: its GPU back end where there
  // is one, its software one otherwise (SDL_RENDER_DRIVER picks).
  if (!createRenderer()) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  lastCounter_ = SDL_GetPerformanceCounter();
  dirty_ = mustPresent_ = true;
  return true;
}

bool GameWindow::createRenderer() {
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
  return sdlRenderer_ != nullptr;
}

void GameWindow::resetRenderer() {
  // A lost device (a WebGL context lost and given back) took the GL renderer's own programs
  // and buffers along with the textures: only a new renderer draws again.
  compositor_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  sdlRenderer_ = nullptr;
  if (!createRenderer())
    log_.line(std::string("cannot draw in the window again: ") + SDL_GetError());
}

namespace {

void outputSize(SDL_Renderer* r, int fallbackW, int fallbackH, int& w, int& h) {
  w = fallbackW;
  h = fallbackH;
  if (r) SDL_GetRendererOutputSize(r, &w, &h);
}

}  // namespace

Point GameWindow::design(double wx, double wy) const {
  // Window coordinates are points; on a dense screen the output has more pixels than that.
  int w = options_.width, h = options_.height, ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  outputSize(window_ ? sdlRenderer_ : nullptr, w, h, ow, oh);
  if (w <= 0 || h <= 0) return {0, 0};
  return windowToDesign(wx * ow / w, wy * oh / h, ow, oh, stage_->width(), stage_->height());
}

Point GameWindow::fingerToDesign(double fx, double fy) const {
  int w = options_.width, h = options_.height;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return design(fx * w, fy * h);
}

void GameWindow::pointerDown(Point p) {
  // A press in the frame round the design area reaches nothing, not even what is parked there.
  pointerInArea_ = p.x >= 0 && p.y >= 0 && p.x <= stage_->width() && p.y <= stage_->height();
  if (!pointerInArea_) return;
  pointer_ = p;
  stage_->pointerDown(p);
  dirty_ = true;
  rippleAt_ = p;
  rippleStartUs_ = clock_.nowUs();
}

Point GameWindow::clamped(Point p) const {
  return {std::clamp(p.x, 0.0, stage_->width()), std::clamp(p.y, 0.0, stage_->height())};
}

void GameWindow::pointerMove(Point p) {
  pointer_ = clamped(p);
  stage_->pointerMove(pointer_);
  dirty_ = true;
}

void GameWindow::pointerUp(Point p) {
  if (!pointerInArea_) return;
  pointerInArea_ = false;
  pointer_ = clamped(p);
  stage_->pointerUp(pointer_);
  dirty_ = true;
}

void GameWindow::leave() {
  // Closing the game is being sent away for good: it hears the deactivation first, as a
  // phone would tell it, and so saves.
  lifecycle_.deactivate();
  lifecycle_.quit();
}

void GameWindow::handle(const SDL_Event& ev) {
  // Whatever an event did (moved the pointer, woke the game) may change what lies under it.
  cursorStale_ = true;
  if ((ev.type == SDL_MOUSEMOTION && ev.motion.which != SDL_TOUCH_MOUSEID) ||
      ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) &&
       ev.button.which != SDL_TOUCH_MOUSEID))
    mouseSeen_ = true;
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
      pointerDown(fingerToDesign(ev.tfinger.x, ev.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
      pointerMove(fingerToDesign(ev.tfinger.x, ev.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
      finger_.reset();
      pointerUp(fingerToDesign(ev.tfinger.x, ev.tfinger.y));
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
          dirty_ = mustPresent_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          paintAheadAgain();
          dirty_ = mustPresent_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          dirty_ = mustPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The renderer lost its textures (a reset GPU, a lost WebGL context): paint them again.
      if (compositor_) compositor_->dropTextures();
      paintAheadAgain();
      if (ring_) SDL_DestroyTexture(ring_);
      if (previous_) SDL_DestroyTexture(previous_);
      ring_ = previous_ = nullptr;
      fadeStartUs_ = -1;
      if (ev.type == SDL_RENDER_DEVICE_RESET && window_) resetRenderer();
      dirty_ = mustPresent_ = true;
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
  bool moving = stage_->busy();
  std::int64_t due = clock_.nextTimerUs();
  const std::int64_t stepUs = std::clamp<std::int64_t>(elapsedUs, 0, kLongestStepUs);
  if (!hold) {
    clock_.advanceUs(stepUs);
  } else {
    // One tick at a time, so the game stops on the very tick it must wait at.
    const std::int64_t until = clock_.nowUs() + stepUs;
    while (clock_.nowUs() < until && !hold())
      clock_.advanceUs(std::min(until, clock_.nextTickUs()) - clock_.nowUs());
  }
  bool timersRan = due >= 0 && due <= clock_.nowUs();
  if (dirty_ || moving || timersRan || stage_->busy() || presenting())
    draw();
  else
    paintAhead();
  updateCursor();
  return !lifecycle_.quitRequested();
}

int GameWindow::waitMs() const {
  if (dirty_) return 0;
  // More to paint ahead: the next frame comes at once, unless something moves (then it is due
  // at the next display tick anyway).
  if (ahead && !aheadDone_ && !stage_->busy() && !presenting()) return 0;
  if (stage_->busy() || presenting()) {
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

void GameWindow::run(const std::function<bool()>& more) {
  while (frame() && (!more || more())) {
    int ms = waitMs();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
}

bool GameWindow::ensureTarget() {
  if (!sdlRenderer_) {
    // No window (a test driving the loop by hand): compose on a surface of the window's size.
    offscreen_.emplace(options_.width, options_.height);
    if (offscreen_->valid()) sdlRenderer_ = SDL_CreateSoftwareRenderer(offscreen_->surface());
    if (!sdlRenderer_) return false;
  }
  if (!compositor_) compositor_ = std::make_unique<render::Compositor>(sdlRenderer_, &log_);
  if (!compositor_->target()) compositor_->attach(sdlRenderer_);
  return true;
}

std::string GameWindow::rendererName() const {
  SDL_RendererInfo info{};
  if (!sdlRenderer_ || SDL_GetRendererInfo(sdlRenderer_, &info) != 0 || !info.name) return "";
  return info.name;
}

bool GameWindow::presenting() const {
  return rippleStartUs_ >= 0 || fadeStartUs_ >= 0;
}

void GameWindow::startFade() {
  // The last picture, kept to fade out over the new view.
  int w = 0, h = 0;
  outputSize(sdlRenderer_, options_.width, options_.height, w, h);
  if (!previous_ || previousW_ != w || previousH_ != h) {
    if (previous_) SDL_DestroyTexture(previous_);
    previous_ =
        SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    previousW_ = w;
    previousH_ = h;
    if (!previous_) {
      log_.line(std::string("no cross-fades: ") + SDL_GetError());
      return;  // a renderer without render targets cuts instead
    }
    SDL_SetTextureBlendMode(previous_, SDL_BLENDMODE_BLEND);
  }
  if (SDL_SetRenderTarget(sdlRenderer_, previous_) != 0) {
    log_.line(std::string("no cross-fades: ") + SDL_GetError());
    return;
  }
  compositor_->draw(false);
  SDL_SetRenderTarget(sdlRenderer_, nullptr);
  fadeStartUs_ = clock_.nowUs();
}

void GameWindow::drawPresentation() {
  const std::int64_t now = clock_.nowUs();
  if (fadeStartUs_ >= 0) {
    double k = double(now - fadeStartUs_) / (kFadeMs * 1000.0);
    if (k >= 1 || k < 0 || !previous_) {
      fadeStartUs_ = -1;
    } else {
      SDL_SetTextureAlphaMod(previous_, static_cast<Uint8>(std::lround(255 * (1 - k))));
      SDL_RenderCopy(sdlRenderer_, previous_, nullptr, nullptr);
    }
  }
  if (rippleStartUs_ >= 0) {
    double k = double(now - rippleStartUs_) / (kRippleMs * 1000.0);
    if (!ring_) ring_ = render::ringTexture(sdlRenderer_);
    if (k >= 1 || k < 0 || !ring_) {
      rippleStartUs_ = -1;
    } else {
      // A ring that widens from under the finger and fades, quick at first (quad-out).
      double ease = 1 - (1 - k) * (1 - k);
      const render::Viewport& v = compositor_->viewport();
      double radius = (10 + 22 * ease) * v.scale;
      Point at{rippleAt_.x * v.scale + v.x, rippleAt_.y * v.scale + v.y};
      SDL_FRect dst{float(at.x - radius), float(at.y - radius), float(2 * radius),
                    float(2 * radius)};
      SDL_SetTextureAlphaMod(ring_, static_cast<Uint8>(std::lround(200 * (1 - k))));
      SDL_Rect clip{v.area.x, v.area.y, v.area.w, v.area.h};
      SDL_RenderSetClipRect(sdlRenderer_, &clip);
      SDL_RenderCopyF(sdlRenderer_, ring_, nullptr, &dst);
      SDL_RenderSetClipRect(sdlRenderer_, nullptr);
    }
  }
}

void GameWindow::draw() {
  dirty_ = false;
  cursorStale_ = true;
  if (!ensureTarget()) return;
  int w = 0, h = 0;
  outputSize(sdlRenderer_, options_.width, options_.height, w, h);
  if (w <= 0 || h <= 0) return;
  if (viewKey) {
    std::string view = viewKey();
    if (viewKnown_ && view != view_) {
      startFade();
      paintAheadAgain();
    }
    view_ = std::move(view);
    viewKnown_ = true;
  }
  bool changed = compositor_->prepare(*stage_, w, h);
  // A frame equal to the one on screen is not drawn again.
  if (!changed && !mustPresent_ && !presenting()) return;
  mustPresent_ = false;
  // The picture of the lowest layers waits for the screen to settle (see Compositor::draw).
  compositor_->draw(!presenting() && !(unsettled && unsettled()));
  drawPresentation();
  SDL_RenderPresent(sdlRenderer_);
  ++drawn_;
}

render::Canvas GameWindow::capture() {
  if (!ensureTarget()) return render::Canvas(1, 1);
  int w = 0, h = 0;
  outputSize(sdlRenderer_, options_.width, options_.height, w, h);
  render::Canvas out(w, h);
  compositor_->prepare(*stage_, w, h);
  compositor_->draw();
  drawPresentation();
  SDL_RenderFlush(sdlRenderer_);
  if (out.valid())
    SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.surface()->pixels,
                         out.surface()->pitch);
  // What was read is opaque: the frame shows nothing of the back buffer's alpha.
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.row(y)[x] |= 0xFF000000u;
  return out;
}

void GameWindow::paintAheadAgain() {
  aheadDone_ = false;
  aheadFrom_ = 0;
  forgetAhead_ = true;
}

void GameWindow::paintAhead() {
  if (!ahead || aheadDone_ || !compositor_ || !compositor_->target()) return;
  // What was painted ahead for the last view ages from the first frame that paints ahead for
  // this one, not from the view change: a screen where something always moves (the title's
  // snow) paints nothing ahead, and in its 300 frames the instructions screen and the hall,
  // painted ahead while the start-up screen stood still, would be dropped.
  if (forgetAhead_) {
    compositor_->forgetAhead();
    forgetAhead_ = false;
  }
  int w = 0, h = 0;
  outputSize(sdlRenderer_, options_.width, options_.height, w, h);
  // Slices of 1/128 of a screen of pixels (a large look is painted a band of rows at a time)
  // for about 8 ms of the frame, building a view ahead included, measured on the performance
  // counter (presentation only: the game's clock never sees it), so a tap never waits long for
  // what is painted ahead. 5 ms left the hall half painted when Next was tapped 2.5 s after Play
  // on a slowed phone (a third of a second to paint the rest then); 10 ms made many idle frames
  // of 16 to 25 ms. A rich picture costs a slowed phone about half a microsecond a pixel.
  const std::uint64_t started = SDL_GetPerformanceCounter();
  const std::vector<const Stage*> next = ahead();
  for (;;) {
    const double spent = double(SDL_GetPerformanceCounter() - started) * 1000 /
                         double(SDL_GetPerformanceFrequency());
    if (spent >= aheadMs) return;
    double budget = double(w) * h / 128;
    // The views whose looks are all painted stay so until the view on screen changes.
    for (; aheadFrom_ < next.size(); ++aheadFrom_) {
      if (!next[aheadFrom_]) return;  // more views to come, built in a later frame
      if (!compositor_->paintAhead(*next[aheadFrom_], w, h, budget)) break;
    }
    if (aheadFrom_ == next.size()) {
      aheadDone_ = true;
      return;
    }
  }
}

void GameWindow::updateCursor() {
  // Hit-testing the whole stage costs a good part of an idle frame; what lies under a still
  // pointer changes only with an event or in a frame that draws. A finger has no cursor: a
  // phone never pays for it (a clock tick's frame there spent a fifth of its time on it).
  if (!cursorStale_ || !mouseSeen_) return;
  cursorStale_ = false;
  bool hand = stage_->handCursorAt(pointer_);
  if (hand == hand_) return;
  hand_ = hand;
  SDL_Cursor* c = hand ? handCursor_ : arrow_;
  if (c) SDL_SetCursor(c);
}

}  // namespace mg::sdl
