#pragma once
// Sound in the browser through the Web Audio API: each sound is handed to the page once as an
// audio buffer and played by the browser on its own audio thread. Nothing is mixed on the
// page's main thread, where SDL's audio ran a mixer callback beside every frame. The sounds are
// the desktop's (platform/sdl/sound.h). A page has no threads: they are made ahead a slice at a
// time in what is left of the frames after the first (`makeAhead`), the loop first; a sound
// the game asks for before it is ready is made whole there and then (an effect costs less than
// a frame).
// The page's AudioContext is `Module.mgAudio`; the page wakes it on a tap and suspends it while
// hidden (pre.js). Browser builds only.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/sound.h"
#include "runtime/services.h"

namespace mg::web {

class WebSound : public SoundService {
 public:
  explicit WebSound(LogSink& log);
  ~WebSound() override;
  WebSound(const WebSound&) = delete;
  WebSound& operator=(const WebSound&) = delete;

  bool has(const std::string& name) const override;
  void play(const std::string& name, int loops = 1) override;
  void stopAll() override;
  std::vector<std::string> playing() const override;

  // Makes sounds ahead until the page's clock (`mg::web::nowMs`) reads `untilMs`, or all are
  // in the page.
  void makeAhead(double untilMs);
  // Every sound is in the page, and what making them took is given back.
  bool allMade() const { return toMake_.empty() && !making_ && spent_.samples.empty(); }

 private:
  // One slice of work on the sound under way (made, then copied to the page in slices).
  void advance(std::size_t work);
  // Makes one sound whole now and hands it to the page.
  void makeNow(const std::string& name);

  LogSink& log_;
  bool open_ = false;
  std::vector<std::string> names_;
  std::vector<std::string> toMake_;          // not yet begun, in making order
  std::unique_ptr<sdl::SoundMaker> making_;  // the one under way
  std::size_t handed_ = 0;                   // its samples copied to the page so far
  sdl::Pcm spent_;  // one in the page, its samples let go of a slice at a time
  std::vector<std::pair<int, std::string>> voices_;  // the page's playback ids and their sounds
};

}  // namespace mg::web
