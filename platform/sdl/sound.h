#pragma once
// Sound through SDL2_mixer. The five library sounds are made here at start-up, so the game
// ships no sound files: a calm looping tune and four short effects, each its own voice.
// Without a sound device the game runs silent and says so once in the log.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/services.h"

struct Mix_Chunk;

namespace mg::sdl {

// 16-bit mono samples.
struct Pcm {
  int rate = 44100;
  std::vector<std::int16_t> samples;
  double lengthMs() const { return samples.size() * 1000.0 / rate; }
};

// The library: "bgSound", "Button", "button", "object", "numtext".
std::map<std::string, Pcm> synthesiseLibrary(int rate = 44100);
// A RIFF/WAVE file image of the samples, which SDL2_mixer reads from memory.
std::vector<std::uint8_t> wavFile(const Pcm& pcm);

class MixerSound : public SoundService {
 public:
  explicit MixerSound(LogSink& log);
  ~MixerSound() override;
  MixerSound(const MixerSound&) = delete;
  MixerSound& operator=(const MixerSound&) = delete;

  bool has(const std::string& name) const override { return names_.count(name) != 0; }
  void play(const std::string& name, int loops = 1) override;
  void stopAll() override;
  std::vector<std::string> playing() const override;

  bool audible() const { return open_; }

 private:
  LogSink& log_;
  bool subsystem_ = false;
  bool open_ = false;
  std::map<std::string, double> names_;  // library name -> length in ms
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<std::string> channelSound_;  // what each mixer channel was last given
};

}  // namespace mg::sdl
