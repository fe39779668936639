#pragma once
// Sound in the browser through the Web Audio API: each sound is handed to the page once as an
// audio buffer and played by the browser on its own audio thread. Nothing is mixed on the
// page's main thread, where SDL's audio ran a mixer callback beside every frame. The sounds are
// the desktop's (platform/sdl/sound.h), made when the first is played: a page has no threads.
// The page's AudioContext is `Module.mgAudio`; the page wakes it on a tap and suspends it while
// hidden (pre.js). Browser builds only.

#include <string>
#include <utility>
#include <vector>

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

 private:
  LogSink& log_;
  bool open_ = false;
  bool made_ = false;
  std::vector<std::string> names_;
  std::vector<std::pair<int, std::string>> voices_;  // the page's playback ids and their sounds
};

}  // namespace mg::web
