// The mixer-backed sound service: the library by exact name, repeats, stop all, and a game
// that carries on silent without a sound device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "platform/sdl/sound.h"

namespace mg::sdl {
namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(SoundLibrary, FiveDistinctSoundsOfSensibleLength) {
  auto lib = synthesiseLibrary();
  ASSERT_EQ(lib.size(), 5u);
  struct Want {
    const char* name;
    double minMs, maxMs;
  };
  for (const Want& w :
       {Want{"bgSound", 8000, 60000}, Want{"Button", 50, 600}, Want{"button", 50, 600},
        Want{"object", 100, 1200}, Want{"numtext", 30, 600}}) {
    ASSERT_TRUE(lib.count(w.name)) << w.name;
    const Pcm& p = lib.at(w.name);
    EXPECT_GE(p.lengthMs(), w.minMs) << w.name;
    EXPECT_LE(p.lengthMs(), w.maxMs) << w.name;
    int peak = 0;
    for (auto s : p.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 3000) << w.name << " is audible";
    EXPECT_LT(peak, 32767) << w.name << " does not clip";
  }
  // "Button" and "button" are two sounds, not one under two spellings.
  EXPECT_NE(lib.at("Button").samples, lib.at("button").samples);
  // The loop's end meets its start: no jump bigger than the tune's own steps.
  const auto& bg = lib.at("bgSound").samples;
  int seam = std::abs(int(bg.front()) - int(bg.back()));
  int steepest = 0;
  for (size_t i = 1; i < bg.size(); ++i)
    steepest = std::max(steepest, std::abs(int(bg[i]) - int(bg[i - 1])));
  EXPECT_LE(seam, steepest);
}

TEST(SoundLibrary, WavImageDescribesTheSamples) {
  Pcm p;
  p.rate = 8000;
  p.samples = {0, 1000, -1000, 32767};
  auto wav = wavFile(p);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  EXPECT_EQ(wav[24] | (wav[25] << 8), 8000);
  EXPECT_EQ(wav[40], 8);  // data bytes
  EXPECT_EQ(static_cast<std::int16_t>(wav[46] | (wav[47] << 8)), 1000);
}

struct MixerTest : ::testing::Test {
  headless::StreamLog log{nullptr};
};

TEST_F(MixerTest, LookupIsCaseSensitiveAndAMissingSoundIsALoggedNoOp) {
  ASSERT_EQ(std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : ""),
            "dummy")
      << "run with SDL_AUDIODRIVER=dummy";
  MixerSound sound(log);
  ASSERT_TRUE(sound.audible());
  EXPECT_TRUE(sound.has("Button"));
  EXPECT_TRUE(sound.has("button"));
  EXPECT_FALSE(sound.has("BUTTON"));
  EXPECT_FALSE(sound.has("bgsound"));

  sound.play("button");
  EXPECT_EQ(sound.playing(), std::vector<std::string>{"button"});
  sound.play("BUTTON");
  EXPECT_EQ(sound.playing(), std::vector<std::string>{"button"});
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "no sound named 'BUTTON'");

  // Effects sound together; the loop is one more voice.
  sound.play("Button");
  sound.play("bgSound", 2147483647);
  auto now = sound.playing();
  EXPECT_TRUE(contains(now, "button"));
  EXPECT_TRUE(contains(now, "Button"));
  EXPECT_TRUE(contains(now, "bgSound"));
  sound.stopAll();
  EXPECT_TRUE(sound.playing().empty());
}

TEST_F(MixerTest, NoSoundDeviceMeansSilentPlayAndOneLogLine) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MixerSound sound(log);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(sound.audible());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("playing silent"), std::string::npos) << log.lines[0];
  // The library is still known; playing it is harmless and quiet.
  EXPECT_TRUE(sound.has("object"));
  sound.play("object");
  sound.play("bgSound", 3);
  sound.stopAll();
  EXPECT_TRUE(sound.playing().empty());
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace mg::sdl
