#include "platform/sdl/sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace mg::sdl {

namespace {

constexpr int kChannels = 16;
constexpr double kLoopSeconds = 16;

double midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}

}  // namespace

// A float buffer that notes are mixed into; `wrap` folds tails past the end onto the start,
// which is what makes the background tune loop without a seam. A recipe only lists its notes;
// they are mixed later, a slice at a time (SoundMaker), in the order listed, so a sound made in
// slices is sample for sample the one made at once.
struct Track {
  struct Note {
    enum class Kind { Bell, Pad, Glide, Noise, Swish, Creak } kind = Kind::Bell;
    size_t i0 = 0, n = 0;
    double f0 = 0, f1 = 0, gain = 0, decay = 0, length = 0, smooth = 0;
    // Carried from one slice to the next: a glide's phase, the noise's generator and filter,
    // the turning phasors of a bell's or a pad's sines and the fall of a bell's ring.
    double phase = 0, prev = 0;
    struct Turn {
      double c = 1, s = 0;  // the cosine and sine of the angle so far
    } turn[3];
    double fall = 1;
    std::uint32_t seed = 0;
    size_t k = 0;  // the next sample to mix
  };

  int rate;
  // The mix, cleared a slice at a time before the notes go in (the loop's is 5 MB: clearing it
  // at once was a slowed phone's whole frame).
  std::unique_ptr<double[]> s;
  size_t size;
  bool wrap = false;
  std::vector<Note> notes;
  double peak = 1;
  Track(int r, double seconds, bool w = false)
      : rate(r), size(static_cast<size_t>(seconds * r)), wrap(w) {}

  // Both called for every sample of every note: inlined even where the build is for size.
  [[gnu::always_inline]] void add(size_t i, double v) {
    if (i < size)
      s[i] += v;
    else if (wrap)
      s[i % size] += v;
  }
  Note& note(Note::Kind kind, double start, double length) {
    Note n;
    n.kind = kind;
    n.i0 = static_cast<size_t>(start * rate);
    n.n = static_cast<size_t>(length * rate);
    n.length = length;
    return notes.emplace_back(n);
  }
  // A bell-like note: a sine with a touch of its octave, struck and left to fade.
  void bell(double start, double freq, double gain, double decay, double length) {
    Note& n = note(Note::Kind::Bell, start, length);
    n.f0 = freq;
    n.gain = gain;
    n.decay = decay;
  }
  // A soft held tone with a slow swell and fade, for the chords under the tune.
  void pad(double start, double freq, double gain, double length) {
    Note& n = note(Note::Kind::Pad, start, length);
    n.f0 = freq;
    n.gain = gain;
  }
  // A tone gliding from f0 to f1 with a quick fade: the body of a tap.
  void glide(double start, double f0, double f1, double gain, double decay, double length) {
    Note& n = note(Note::Kind::Glide, start, length);
    n.f0 = f0;
    n.f1 = f1;
    n.gain = gain;
    n.decay = decay;
  }
  // A short burst of smoothed noise: the click of wood or paper.
  void noise(double start, double gain, double decay, double length, std::uint32_t seed) {
    Note& n = note(Note::Kind::Noise, start, length);
    n.smooth = 0.6;
    n.gain = gain;
    n.decay = decay;
    n.seed = seed;
  }
  // Noise swelling in and out: slides and air.
  void swish(double start, double gain, double length, double smooth, std::uint32_t seed) {
    Note& n = note(Note::Kind::Swish, start, length);
    n.smooth = smooth;
    n.gain = gain;
    n.seed = seed;
  }
  // A hinge: a low tone wobbling in pitch, with the grain of many small sticks and slips.
  void creak(double start, double length, double gain) {
    Note& n = note(Note::Kind::Creak, start, length);
    n.gain = gain;
  }
  // The recipe's end: the loudest sample will stand at `level` of full scale.
  Track finish(double level) {
    peak = level;
    return std::move(*this);
  }

  // A phasor turned on by one sample's angle, whose cosine and sine are `dc` and `ds`.
  [[gnu::always_inline]] static void turn(Note::Turn& p, double dc, double ds) {
    const double c = p.c * dc - p.s * ds;
    p.s = p.s * dc + p.c * ds;
    p.c = c;
  }

  // Mixes samples [note.k, to) of one note. Bells and pads, most of the loop, turn phasors
  // from sample to sample instead of taking a sine of each (a fifth of the time, and the same
  // 16-bit samples).
  void mix(Note& note, size_t to) {
    const size_t i0 = note.i0;
    const double gain = note.gain, decay = note.decay, length = note.length;
    switch (note.kind) {
      case Note::Kind::Bell: {
        // A sine and its octave (sin 2x = 2 sin x cos x), struck and falling away.
        const double w = 2 * M_PI * note.f0 / rate, dc = std::cos(w), ds = std::sin(w);
        const double fall = std::exp(-1.0 / (decay * rate));
        Note::Turn p = note.turn[0];
        for (size_t k = note.k; k < to; ++k) {
          double t = double(k) / rate;
          double env = note.fall * std::min(1.0, t / 0.004);
          add(i0 + k, gain * env * (p.s + 0.25 * (2 * p.s * p.c)));
          turn(p, dc, ds);
          note.fall *= fall;
        }
        note.turn[0] = p;
        break;
      }
      case Note::Kind::Pad: {
        // The swell (a squared half sine) and two sines a shade apart.
        const double w[3] = {M_PI / (length * rate), 2 * M_PI * note.f0 / rate,
                             2 * M_PI * note.f0 * 1.002 / rate};
        const double dc[3] = {std::cos(w[0]), std::cos(w[1]), std::cos(w[2])};
        const double ds[3] = {std::sin(w[0]), std::sin(w[1]), std::sin(w[2])};
        Note::Turn e = note.turn[0], a = note.turn[1], b = note.turn[2];
        for (size_t k = note.k; k < to; ++k) {
          add(i0 + k, gain * (e.s * e.s) * (a.s + 0.3 * b.s));
          turn(e, dc[0], ds[0]);
          turn(a, dc[1], ds[1]);
          turn(b, dc[2], ds[2]);
        }
        note.turn[0] = e;
        note.turn[1] = a;
        note.turn[2] = b;
        break;
      }
      case Note::Kind::Glide:
        for (size_t k = note.k; k < to; ++k) {
          double t = double(k) / rate;
          double f = note.f0 + (note.f1 - note.f0) * (t / length);
          note.phase += 2 * M_PI * f / rate;
          double env = std::exp(-t / decay) * std::min(1.0, t / 0.002);
          add(i0 + k, gain * env * std::sin(note.phase));
        }
        break;
      case Note::Kind::Noise:
      case Note::Kind::Swish:
        for (size_t k = note.k; k < to; ++k) {
          double t = double(k) / rate;
          note.seed = note.seed * 1664525u + 1013904223u;
          double white = (note.seed >> 8) / double(1 << 24) * 2 - 1;
          note.prev = note.smooth * note.prev + (1 - note.smooth) * white;
          double env = note.kind == Note::Kind::Noise ? gain * std::exp(-t / decay)
                                                      : 4 * gain * std::sin(M_PI * t / length);
          add(i0 + k, env * note.prev);
        }
        break;
      case Note::Kind::Creak:
        for (size_t k = note.k; k < to; ++k) {
          double t = double(k) / rate;
          double f = 180 + 60 * std::sin(2 * M_PI * 1.3 * t) + 40 * t;
          note.phase += 2 * M_PI * f / rate;
          double grain = 0.6 + 0.4 * std::sin(2 * M_PI * 23 * t);
          double env = std::sin(M_PI * t / length);
          double v = std::sin(note.phase) + 0.5 * std::sin(2 * note.phase) +
                     0.3 * std::sin(3 * note.phase);
          add(i0 + k, gain * env * grain * v);
        }
        break;
    }
    note.k = to;
  }
};

namespace {

Track backgroundTune(int rate) {
  // Sixteen slow beats in A minor: Am, F, C, G under a sparse bell line.
  Track t(rate, kLoopSeconds, true);
  const double chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 55, 60}, {55, 59, 62}};
  for (int c = 0; c < 4; ++c) {
    for (double n : chords[c]) t.pad(c * 4.0, midi(n), 0.12, 4.6);
    t.pad(c * 4.0, midi(chords[c][0] - 12), 0.16, 4.6);
  }
  const double line[16] = {76, 0, 72, 74, 72, 0, 69, 0, 67, 0, 72, 0, 71, 74, 0, 0};
  for (int b = 0; b < 16; ++b)
    if (line[b] > 0) t.bell(b * 1.0, midi(line[b]), 0.22, 0.6, 2.2);
  return t.finish(0.45);
}

}  // namespace

namespace {

// An effect's name and how it is made: the names are known at once, the sounds when made.
struct Recipe {
  const char* name;
  Track (*make)(int rate);
};

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> all = {
      // "Button": the arrows, a soft wooden swish down
      {"Button",
       [](int rate) {
         Track t(rate, 0.18);
         t.glide(0, 620, 260, 0.8, 0.045, 0.18);
         t.noise(0, 0.25, 0.02, 0.06, 7);
         return t.finish(0.6);
       }},
      // "button": the menu, two bright blips going up
      {"button",
       [](int rate) {
         Track t(rate, 0.14);
         t.bell(0, 1175, 0.7, 0.018, 0.06);
         t.bell(0.05, 1568, 0.7, 0.025, 0.09);
         return t.finish(0.55);
       }},
      // "object": an item taken, a rising three-note chime
      {"object",
       [](int rate) {
         Track t(rate, 0.45);
         t.bell(0.00, midi(84), 0.6, 0.12, 0.45);
         t.bell(0.08, midi(88), 0.6, 0.12, 0.37);
         t.bell(0.16, midi(91), 0.7, 0.14, 0.29);
         return t.finish(0.6);
       }},
      // "numtext": a dry tick, like a wheel clicking over
      {"numtext",
       [](int rate) {
         Track t(rate, 0.12);
         t.noise(0, 0.9, 0.008, 0.04, 11);
         t.glide(0.004, 2100, 1500, 0.5, 0.012, 0.05);
         t.glide(0.02, 900, 850, 0.25, 0.03, 0.1);
         return t.finish(0.55);
       }},
      // "wheel": a lock's number wheel snapping on one face, lighter than "numtext"
      {"wheel",
       [](int rate) {
         Track t(rate, 0.07);
         t.noise(0, 0.7, 0.005, 0.025, 23);
         t.glide(0.002, 3200, 2600, 0.4, 0.008, 0.03);
         return t.finish(0.45);
       }},
      // "dial": a heavy dial turning a notch, a low grinding clunk
      {"dial",
       [](int rate) {
         Track t(rate, 0.2);
         t.swish(0, 0.5, 0.14, 0.85, 31);
         t.glide(0.1, 260, 190, 0.8, 0.04, 0.1);
         t.noise(0.1, 0.6, 0.01, 0.03, 37);
         return t.finish(0.5);
       }},
      // "press": a stone button pushed in, a dull thud with a click on top
      {"press",
       [](int rate) {
         Track t(rate, 0.14);
         t.glide(0, 190, 120, 0.9, 0.05, 0.14);
         t.noise(0, 0.4, 0.006, 0.02, 41);
         return t.finish(0.55);
       }},
      // "ratchet": one tooth of a crank's ratchet, a tiny metal tick
      {"ratchet",
       [](int rate) {
         Track t(rate, 0.05);
         t.noise(0, 0.6, 0.003, 0.015, 43);
         t.bell(0.001, 4200, 0.3, 0.006, 0.04);
         return t.finish(0.35);
       }},
      // "tile": a wooden tile turned a quarter, a hollow knock
      {"tile",
       [](int rate) {
         Track t(rate, 0.12);
         t.bell(0, 540, 0.8, 0.025, 0.12);
         t.bell(0, 1180, 0.3, 0.012, 0.06);
         t.noise(0, 0.3, 0.004, 0.015, 47);
         return t.finish(0.5);
       }},
      // "slide": two stone pieces sliding past each other
      {"slide",
       [](int rate) {
         Track t(rate, 0.4);
         t.swish(0, 0.4, 0.4, 0.9, 53);
         t.glide(0.33, 150, 110, 0.5, 0.03, 0.07);
         return t.finish(0.45);
       }},
      // "pour": liquid poured into the basin, bubbles rising in pitch
      {"pour",
       [](int rate) {
         Track t(rate, 0.9);
         t.swish(0, 0.25, 0.9, 0.75, 59);
         const double bubbles[] = {0.05, 0.16, 0.24, 0.37, 0.45, 0.56, 0.63, 0.74};
         for (int i = 0; i < 8; ++i)
           t.glide(bubbles[i], 380 + 45 * i, 620 + 60 * i, 0.45, 0.02, 0.06);
         return t.finish(0.45);
       }},
      // "whoosh": a token thrown through the air
      {"whoosh",
       [](int rate) {
         Track t(rate, 0.3);
         t.swish(0, 0.8, 0.3, 0.55, 61);
         t.glide(0, 900, 300, 0.15, 0.12, 0.3);
         return t.finish(0.45);
       }},
      // "use": an item set in its place, a soft wooden thunk
      {"use",
       [](int rate) {
         Track t(rate, 0.16);
         t.glide(0, 330, 220, 0.8, 0.04, 0.16);
         t.bell(0.01, midi(72), 0.25, 0.05, 0.15);
         return t.finish(0.5);
       }},
      // "unlock": a lock or box springing open, a latch click and a low open fifth
      {"unlock",
       [](int rate) {
         Track t(rate, 0.6);
         t.noise(0, 0.7, 0.006, 0.03, 67);
         t.glide(0.01, 1400, 900, 0.35, 0.01, 0.04);
         t.bell(0.06, midi(55), 0.5, 0.2, 0.54);
         t.bell(0.14, midi(62), 0.5, 0.2, 0.46);
         return t.finish(0.55);
       }},
      // "door": the way out, a long creak and the door swinging to
      {"door",
       [](int rate) {
         Track t(rate, 1.5);
         t.creak(0, 1.1, 0.5);
         t.glide(1.1, 120, 70, 1.0, 0.12, 0.4);
         t.noise(1.1, 0.5, 0.03, 0.1, 71);
         return t.finish(0.55);
       }},
      // "fanfare": the end screen, an A minor climb that lands on C major
      {"fanfare",
       [](int rate) {
         Track t(rate, 2.2);
         const double notes[] = {57, 60, 64, 69, 72, 76};
         for (int i = 0; i < 6; ++i) t.bell(0.14 * i, midi(notes[i]), 0.45, 0.35, 1.0);
         for (double n : {60, 64, 67, 72}) t.pad(0.9, midi(n), 0.12, 1.3);
         t.bell(0.9, midi(79), 0.5, 0.5, 1.3);
         return t.finish(0.5);
       }},
      // "no": a held item that does not fit here, a soft low falling pair
      {"no",
       [](int rate) {
         Track t(rate, 0.24);
         t.glide(0, 330, 300, 0.6, 0.05, 0.1);
         t.glide(0.1, 262, 230, 0.6, 0.06, 0.14);
         return t.finish(0.35);
       }},
  };
  return all;
}

}  // namespace

SoundMaker::SoundMaker(const std::string& name, int rate) : name_(name) {
  if (name == kLoopName) {
    track_ = std::make_unique<Track>(backgroundTune(rate));
  } else {
    for (const Recipe& r : recipes())
      if (name == r.name) track_ = std::make_unique<Track>(r.make(rate));
    if (!track_) track_ = std::make_unique<Track>(rate, 0);  // no such sound: silence
  }
  pcm_.rate = rate;
}

SoundMaker::~SoundMaker() = default;

bool SoundMaker::make(std::size_t work) {
  Track& t = *track_;
  while (work > 0 && stage_ != Stage::Done) {
    const size_t size = t.size;
    switch (stage_) {
      case Stage::Clear: {
        if (!t.s) t.s.reset(new double[size]);
        const size_t to = at_ + std::min(work, size - at_);
        work -= to - at_;
        std::fill(t.s.get() + at_, t.s.get() + to, 0.0);
        at_ = to;
        if (at_ == size) {
          stage_ = Stage::Notes;
          at_ = 0;
        }
        break;
      }
      case Stage::Notes: {
        if (note_ == t.notes.size()) {
          stage_ = Stage::Level;
          break;
        }
        Track::Note& n = t.notes[note_];
        const size_t to = n.k + std::min(work, n.n - n.k);
        work -= to - n.k;
        t.mix(n, to);
        if (n.k == n.n) ++note_;
        break;
      }
      case Stage::Level: {
        const size_t to = at_ + std::min(work, size - at_);
        work -= to - at_;
        for (; at_ < to; ++at_) top_ = std::max(top_, std::fabs(t.s[at_]));
        if (at_ == size) {
          stage_ = Stage::Copy;
          at_ = 0;
          pcm_.samples.reserve(size);
        }
        break;
      }
      case Stage::Copy: {
        // Scaled to the recipe's level; a short fade at the end of an effect, no click.
        const size_t fade =
            t.wrap ? 0 : std::min<size_t>(size, static_cast<size_t>(t.rate * 0.005));
        const size_t to = at_ + std::min(work, size - at_);
        work -= to - at_;
        for (; at_ < to; ++at_) {
          double v = t.s[at_] / top_ * t.peak;
          if (at_ + fade >= size && fade) v *= double(size - at_) / fade;
          pcm_.samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
        }
        if (at_ == size) {
          stage_ = Stage::Done;
          t.s.reset();  // the mix is not needed once copied
        }
        break;
      }
      case Stage::Done:
        break;
    }
  }
  return stage_ == Stage::Done;
}

namespace {

Pcm makeWhole(const std::string& name, int rate) {
  SoundMaker maker(name, rate);
  maker.make(SIZE_MAX);
  return maker.take();
}

}  // namespace

std::map<std::string, Pcm> synthesiseEffects(int rate) {
  std::map<std::string, Pcm> lib;
  for (const Recipe& r : recipes()) lib[r.name] = makeWhole(r.name, rate);
  return lib;
}

Pcm synthesiseLoop(int rate) {
  return makeWhole(kLoopName, rate);
}

std::map<std::string, Pcm> synthesiseLibrary(int rate) {
  std::map<std::string, Pcm> lib = synthesiseEffects(rate);
  lib[kLoopName] = synthesiseLoop(rate);
  return lib;
}

std::vector<std::string> makingOrder() {
  std::vector<std::string> names{kLoopName};
  for (const Recipe& r : recipes()) names.push_back(r.name);
  return names;
}

std::vector<std::uint8_t> wavFile(const Pcm& pcm) {
  std::uint32_t bytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  std::vector<std::uint8_t> out(44 + bytes);
  size_t at = 0;
  auto put = [&](std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto tag = [&](const char* s) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(s[i]);
  };
  tag("RIFF");
  put(36 + bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(pcm.rate), 4);
  put(static_cast<std::uint32_t>(pcm.rate * 2), 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(bytes, 4);
  for (std::int16_t s : pcm.samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
extern "C" {
typedef void (*AlsaErrorHandler)(const char*, int, const char*, int, const char*, ...);
}
void alsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA writes a dozen lines to the terminal when it finds no sound card; SDL already tells us
// why the device did not open, and we log that once.
void quietenAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(alsaSaysNothing);
    // Kept open: SDL loads the same library, whose handler this is.
#endif
}

}  // namespace

std::set<std::string> soundNames() {
  std::set<std::string> names{kLoopName};
  for (const Recipe& r : recipes()) names.insert(r.name);
  return names;
}

MixerSound::MixerSound(LogSink& log, bool inBackground) : log_(log), names_(soundNames()) {
  quietenAlsa();
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (subsystem_ && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
    open_ = true;
  } else {
    log_.line(std::string("sound: no sound device (") + SDL_GetError() + "), playing silent");
    return;
  }
  Mix_AllocateChannels(kChannels);
  channelSound_.assign(kChannels, "");
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A browser build without threads would never run the worker, and the first sound would
  // wait for it for ever: the sounds are made when the first is played.
  inBackground = false;
#endif
  if (!inBackground) return;
  try {
    made_ = std::async(std::launch::async, [] { return synthesiseLibrary(); });
  } catch (const std::system_error&) {
    // No threads here: the sounds are made when the first is played.
  }
}

void MixerSound::addChunk(const std::string& name, const Pcm& pcm) {
  std::vector<std::uint8_t> wav = wavFile(pcm);
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk)
    log_.line("sound: cannot prepare '" + name + "': " + Mix_GetError());
  else
    chunks_[name] = chunk;
}

bool MixerSound::ready() const {
  if (loaded_) return true;
  return made_.valid() && made_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Mix_Chunk* MixerSound::chunkOf(const std::string& name) {
  if (!loaded_) {
    // The worker has long finished by the time a player taps; if not, this waits for it.
    loaded_ = true;
    for (const auto& [n, pcm] : made_.valid() ? made_.get() : synthesiseLibrary()) addChunk(n, pcm);
  }
  auto it = chunks_.find(name);
  return it == chunks_.end() ? nullptr : it->second;
}

MixerSound::~MixerSound() {
  if (made_.valid()) made_.wait();
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSound::play(const std::string& name, int loops) {
  if (!has(name)) {
    log_.line("no sound named '" + name + "'");
    return;
  }
  if (!open_) return;
  Mix_Chunk* chunk = chunkOf(name);
  if (!chunk) return;
  // The mixer counts repeats after the first playing.
  int channel = Mix_PlayChannel(-1, chunk, std::max(loops, 1) - 1);
  if (channel >= 0 && channel < static_cast<int>(channelSound_.size()))
    channelSound_[static_cast<size_t>(channel)] = name;
}

void MixerSound::stopAll() {
  if (open_) Mix_HaltChannel(-1);
}

std::vector<std::string> MixerSound::playing() const {
  std::vector<std::string> out;
  if (!open_) return out;
  for (size_t c = 0; c < channelSound_.size(); ++c)
    if (!channelSound_[c].empty() && Mix_Playing(static_cast<int>(c)))
      out.push_back(channelSound_[c]);
  return out;
}

}  // namespace mg::sdl
