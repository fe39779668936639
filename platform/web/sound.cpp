#include "platform/web/sound.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/sdl/sound.h"

// clang-format off
EM_JS(int, mg_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    Module.mgAudio = new Context();
  } catch (e) {
    return 0;
  }
  Module.mgAudioBuffers = {};
  Module.mgAudioVoices = {};
  Module.mgAudioNext = 1;
  return 1;
});

// One sound's 16-bit samples, copied once into a buffer the browser plays from.
EM_JS(int, mg_audio_add, (const char* name, const short* samples, int count, int rate), {
  try {
    var buffer = Module.mgAudio.createBuffer(1, count, rate);
    var out = buffer.getChannelData(0);
    var from = samples >> 1;
    for (var i = 0; i < count; i++) out[i] = HEAP16[from + i] / 32768;
    Module.mgAudioBuffers[UTF8ToString(name)] = buffer;
    return 1;
  } catch (e) {
    return 0;
  }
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

WebSound::WebSound(LogSink& log) : log_(log) {
  for (const std::string& n : sdl::soundNames()) names_.push_back(n);
  open_ = mg_audio_open() != 0;
  if (!open_) log_.line("sound: no sound device (the browser has no Web Audio), playing silent");
}

WebSound::~WebSound() {
  if (open_) mg_audio_stop_all();
}

bool WebSound::has(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void WebSound::play(const std::string& name, int loops) {
  if (!has(name)) {
    log_.line("no sound named '" + name + "'");
    return;
  }
  if (!open_) return;
  if (!made_) {
    made_ = true;
    for (const auto& [n, pcm] : sdl::synthesiseLibrary())
      if (!mg_audio_add(n.c_str(), pcm.samples.data(), static_cast<int>(pcm.samples.size()),
                        pcm.rate))
        log_.line("sound: cannot prepare '" + n + "'");
  }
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
