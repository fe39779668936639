#pragma once
// Sound through SDL2_mixer. The library sounds are made here, so the game ships no sound files:
// a calm looping tune and short effects, each its own voice. They are made on a worker thread
// (the tune, sixteen seconds of music, is most of the work), so the first frame never waits for
// them. Without a sound device the game runs silent, says so once in the log,
// and makes nothing.

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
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

inline constexpr const char* kLoopName = "bgSound";

// Every effect: the arrows' "Button", the menus' "button", "object", "numtext", and the voices
// of the puzzles, targets, ending and refusals ("wheel", "dial", "press", "ratchet", "tile",
// "slide", "pour", "whoosh", "use", "unlock", "door", "fanfare", "no").
std::map<std::string, Pcm> synthesiseEffects(int rate = 44100);
// The background loop; its end runs on into its start.
Pcm synthesiseLoop(int rate = 44100);
// The name of every sound above.
std::set<std::string> soundNames();
// Both of the above under their names.
std::map<std::string, Pcm> synthesiseLibrary(int rate = 44100);
// Every sound's name, in the order a page without threads makes them ahead: the loop, which
// the first game wants first and which takes longest, then the effects.
std::vector<std::string> makingOrder();

struct Track;

// One library sound made a slice at a time, sample for sample the sound made at once: the
// browser makes its sounds between frames, so no frame waits for a whole one (the loop alone
// takes most of a second on a slow phone). An unknown name makes an empty sound.
class SoundMaker {
 public:
  explicit SoundMaker(const std::string& name, int rate = 44100);
  ~SoundMaker();
  SoundMaker(const SoundMaker&) = delete;
  SoundMaker& operator=(const SoundMaker&) = delete;

  const std::string& name() const { return name_; }
  // Does about `work` samples' worth more (the mix cleared, each note mixed in, the level
  // found, the 16-bit copy made);
  // true once the sound is whole.
  bool make(std::size_t work);
  bool done() const { return stage_ == Stage::Done; }
  // The sound, once done.
  const Pcm& pcm() const { return pcm_; }
  Pcm take() { return std::move(pcm_); }

 private:
  enum class Stage { Clear, Notes, Level, Copy, Done };
  std::string name_;
  std::unique_ptr<Track> track_;
  Stage stage_ = Stage::Clear;
  std::size_t note_ = 0;  // the note being mixed
  std::size_t at_ = 0;    // the sample being measured or copied
  double top_ = 1e-9;     // the loudest sample so far
  Pcm pcm_;
};

// A RIFF/WAVE file image of the samples, which SDL2_mixer reads from memory.
std::vector<std::uint8_t> wavFile(const Pcm& pcm);

class MixerSound : public SoundService {
 public:
  // `inBackground` false makes the sounds when the first is played instead (the browser build,
  // which has no threads, always does that).
  explicit MixerSound(LogSink& log, bool inBackground = true);
  ~MixerSound() override;
  MixerSound(const MixerSound&) = delete;
  MixerSound& operator=(const MixerSound&) = delete;

  bool has(const std::string& name) const override { return names_.count(name) != 0; }
  void play(const std::string& name, int loops = 1) override;
  void stopAll() override;
  std::vector<std::string> playing() const override;

  bool audible() const { return open_; }
  // The sounds are made and play at once.
  bool ready() const;

 private:
  Mix_Chunk* chunkOf(const std::string& name);
  void addChunk(const std::string& name, const Pcm& pcm);

  LogSink& log_;
  bool subsystem_ = false;
  bool open_ = false;
  std::set<std::string> names_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<std::string> channelSound_;         // what each mixer channel was last given
  std::future<std::map<std::string, Pcm>> made_;  // the sounds on their way from the worker
  bool loaded_ = false;                           // made and handed to the mixer
};

}  // namespace mg::sdl
