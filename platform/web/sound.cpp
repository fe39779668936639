#include "platform/web/sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/web/browser.h"

// clang-format off
// The page makes the context while its files download, when it can: the game takes that one.
EM_JS(int, mg_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    if (!Module.mgAudio || Module.mgAudio.state === 'closed') Module.mgAudio = new Context();
  } catch (e) {
    return 0;
  }
  Module.mgAudioBuffers = {};
  Module.mgAudioMaking = {};
  Module.mgAudioVoices = {};
  Module.mgAudioNext = 1;
  return 1;
});

// A sound's buffer, filled by `mg_audio_fill` in slices and playable once `mg_audio_done`.
EM_JS(int, mg_audio_begin, (const char* name, int count, int rate), {
  try {
    Module.mgAudioMaking[UTF8ToString(name)] = Module.mgAudio.createBuffer(1, count, rate);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Samples [from, from + count) of a sound's 16-bit samples, copied into its buffer.
EM_JS(void, mg_audio_fill, (const char* name, const short* samples, int from, int count), {
  var out = Module.mgAudioMaking[UTF8ToString(name)].getChannelData(0);
  var at = (samples >> 1) + from;
  for (var i = 0; i < count; i++) out[from + i] = HEAP16[at + i] / 32768;
});

EM_JS(void, mg_audio_done, (const char* name), {
  var key = UTF8ToString(name);
  Module.mgAudioBuffers[key] = Module.mgAudioMaking[key];
  delete Module.mgAudioMaking[key];
});

// Starts a playback and returns its id (0: none). A suspended context starts it when it runs.
EM_JS(int, mg_audio_play, (const char* name, int loops), {
  var ctx = Module.mgAudio;
  var key = UTF8ToString(name);
  var buffer = Module.mgAudioBuffers[key];
  if (!buffer) return 0;
  var voice = ctx.createBufferSource();
  voice.buffer = buffer;
  voice.mgName = key;
  voice.connect(ctx.destination);
  var id = Module.mgAudioNext++;
  Module.mgAudioVoices[id] = voice;
  voice.onended = function() { delete Module.mgAudioVoices[id]; };
  if (loops > 1) {
    voice.loop = true;
    voice.start();
    voice.stop(ctx.currentTime + loops * buffer.duration);
  } else {
    voice.start();
  }
  return id;
});

EM_JS(int, mg_audio_live, (int id), { return Module.mgAudioVoices[id] ? 1 : 0; });

EM_JS(void, mg_audio_stop_all, (), {
  var voices = Module.mgAudioVoices;
  Object.keys(voices).forEach(function(id) {
    voices[id].onended = null;
    try {
      voices[id].stop();
    } catch (e) {
    }
    delete voices[id];
  });
});
// clang-format on

namespace mg::web {

namespace {

// Samples made or copied between two looks at the clock: a fraction of a millisecond of a
// slowed phone's time.
constexpr std::size_t kSlice = 512;

}  // namespace

WebSound::WebSound(LogSink& log) : log_(log) {
  for (const std::string& n : sdl::soundNames()) names_.push_back(n);
  open_ = mg_audio_open() != 0;
  if (!open_) {
    log_.line("sound: no sound device (the browser has no Web Audio), playing silent");
    return;
  }
  toMake_ = sdl::makingOrder();
}

WebSound::~WebSound() {
  if (open_) mg_audio_stop_all();
}

bool WebSound::has(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void WebSound::advance(std::size_t work) {
  if (!spent_.samples.empty()) {
    // Given back a slice at a time: a build for size lets go of a vector sample by sample.
    spent_.samples.resize(spent_.samples.size() - std::min(work, spent_.samples.size()));
    return;
  }
  if (!making_) {
    making_ = std::make_unique<sdl::SoundMaker>(toMake_.front());
    toMake_.erase(toMake_.begin());
    handed_ = 0;
  }
  if (!making_->done()) {
    making_->make(work);
    return;
  }
  const std::string& name = making_->name();
  const sdl::Pcm& pcm = making_->pcm();
  const std::size_t count = pcm.samples.size();
  if (handed_ == 0 && !mg_audio_begin(name.c_str(), static_cast<int>(count), pcm.rate)) {
    log_.line("sound: cannot prepare '" + name + "'");
    making_.reset();
    return;
  }
  const std::size_t n = std::min(work, count - handed_);
  mg_audio_fill(name.c_str(), pcm.samples.data(), static_cast<int>(handed_), static_cast<int>(n));
  handed_ += n;
  if (handed_ == count) {
    mg_audio_done(name.c_str());
    spent_ = making_->take();
    making_.reset();
  }
}

void WebSound::makeAhead(double untilMs) {
  while (!allMade() && nowMs() < untilMs) advance(kSlice);
}

void WebSound::makeNow(const std::string& name) {
  if (making_ && making_->name() == name) {
    while (making_) advance(SIZE_MAX);
    return;
  }
  auto waiting = std::find(toMake_.begin(), toMake_.end(), name);
  if (waiting == toMake_.end()) return;  // in the page already (or refused by it)
  toMake_.erase(waiting);
  // Beside the one under way, which carries on where it was.
  sdl::SoundMaker maker(name);
  maker.make(SIZE_MAX);
  const sdl::Pcm& pcm = maker.pcm();
  const int count = static_cast<int>(pcm.samples.size());
  if (!mg_audio_begin(name.c_str(), count, pcm.rate)) {
    log_.line("sound: cannot prepare '" + name + "'");
    return;
  }
  mg_audio_fill(name.c_str(), pcm.samples.data(), 0, count);
  mg_audio_done(name.c_str());
}

void WebSound::play(const std::string& name, int loops) {
  if (!has(name)) {
    log_.line("no sound named '" + name + "'");
    return;
  }
  if (!open_) return;
  makeNow(name);
  // Finished playbacks leave the list as new ones come.
  std::erase_if(voices_, [](const auto& v) { return !mg_audio_live(v.first); });
  if (int id = mg_audio_play(name.c_str(), std::max(loops, 1))) voices_.emplace_back(id, name);
}

void WebSound::stopAll() {
  if (open_) mg_audio_stop_all();
  voices_.clear();
}

std::vector<std::string> WebSound::playing() const {
  std::vector<std::string> out;
  for (const auto& [id, name] : voices_)
    if (mg_audio_live(id)) out.push_back(name);
  return out;
}

}  // namespace mg::web
