#pragma once
// The page around the game: the saved-game folder kept in IndexedDB, page visibility as the
// game's lifecycle, and frame timings the page can read. Browser builds only.

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/device.h"
#include "platform/web/save_copies.h"
#include "runtime/services.h"

namespace mg::web {

// The folder of the saved game. The page mounts it on IndexedDB and loads it before main()
// runs (pre.js), so the store finds last session's file there.
inline constexpr const char* kSaveDir = "/save";

// Before the window opens: frames reach the canvas through WebGL, which shows them at the
// canvas's own pixel size (SDL's software path would fill only a 1/ratio corner of a
// high-density canvas), and the Back key is the browser's, not the game's.
void preparePage();

// The page's localStorage as the quick store of the saved game's copies (save_copies.h).
QuickStore pageStorage();

// Whether the page's address asks for the game's log (`?log`): off by default, a phone's
// browser has no one reading it.
bool loggingAsked();

// Copies the save folder to IndexedDB. A copy asked for while one is under way runs after it,
// so the last save always reaches it. `Module.mgSaves` counts the copies finished.
void persistSaves();

// A hidden page is a game sent to the background (which saves at once: the browser may end a
// hidden page without another word), a page shown again is back in front, and a page being
// closed (pagehide) is deactivated first. Held upright, under the page's card asking to turn the
// phone, it is in the background too; `Module.mgInFront` says which. Acts inside the browser's
// own event, not on the next frame: no frame runs while the page is hidden.
void followPageVisibility(sdl::SdlLifecycle& lifecycle);

// Records how long one frame that painted took; the page keeps count, total and worst in
// `Module.mgFrames`.
void recordFrame(double ms);

// The game's virtual clock as `Module.mgGameMs`, so a test waits on game time, not the wall's.
void showClock(double gameMs);

// The browser's own word on being online (navigator.onLine), as one interface "browser".
// poll() reads it (once a frame) and tells the listeners when it changed.
class BrowserNetwork : public NetworkService {
 public:
  BrowserNetwork();
  bool canList() const override { return true; }
  std::vector<NetworkInterface> interfaces() const override { return {{"browser", online_}}; }
  void onChange(Callback<void()> fn) override { listeners_.push_back(std::move(fn)); }
  void poll();

 private:
  bool online_;
  std::vector<Callback<void()>> listeners_;
};

// The game has ended: a page cannot close itself, so it says so over the last picture.
void showEnded();

// The game cannot go on (`what`: a picture of it is broken, naming the file): the page says so.
void showBroken(const std::string& what);

// Whether the content's second package (the library's files the start-up screen does not need,
// the plan, the other fonts) is in the file system: the page fetches it once the first frame's
// files are in, and the game is made from it.
bool gameArrived();

// Whether the content's last package (every picture the start-up screen does not show) is in
// the file system: the page fetches it while the splash plays.
bool restArrived();

// The game waits for it (its clock stands still): the page says it is still loading.
void showWaiting(bool on);

// Milliseconds on the browser's monotonic clock.
double nowMs();

}  // namespace mg::web
