// The mixer-backed sound service: the library by exact name, repeats, stop all, and a game
// that carries on silent without a sound device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl/sound.h"
#include "tools/console/session.h"

namespace mg::sdl {
namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The console knows each sound by the length the synthesiser gives it: what it reports as
// playing is what a player hears.
TEST(SoundLibrary, EverySoundTheConsoleKnowsIsMadeAtItsLength) {
  const auto lib = synthesiseLibrary();
  const std::map<std::string, double> known = console::soundLengthsMs();
  ASSERT_EQ(lib.size(), known.size());
  for (const auto& [name, ms] : known) {
    ASSERT_TRUE(lib.count(name)) << name;
    EXPECT_NEAR(lib.at(name).lengthMs(), ms, 1) << name;
  }
}

TEST(SoundLibrary, EverySoundIsAudibleUnclippedAndItsOwn) {
  const auto lib = synthesiseLibrary();
  for (const auto& [name, pcm] : lib) {
    int peak = 0;
    for (auto s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 3000) << name << " is audible";
    EXPECT_LT(peak, 32767) << name << " does not clip";
    // Effects are short answers to a tap; only the loop is long.
    if (name != kLoopName) {
      EXPECT_LE(pcm.lengthMs(), 2500) << name;
    }
    for (const auto& [other, otherPcm] : lib) {
      if (other < name) {
        EXPECT_NE(pcm.samples, otherPcm.samples) << name << " sounds as " << other;
      }
    }
  }
  // The loop's end meets its start: no jump bigger than the tune's own steps.
  const auto& bg = lib.at(kLoopName).samples;
  int seam = std::abs(int(bg.front()) - int(bg.back()));
  int steepest = 0;
  for (size_t i = 1; i < bg.size(); ++i)
    steepest = std::max(steepest, std::abs(int(bg[i]) - int(bg[i - 1])));
  EXPECT_LE(seam, steepest);
}

// The page makes its sounds a slice at a time between frames: whatever the slices, each comes
// out sample for sample as the desktop makes it at once.
TEST(SoundLibrary, EverySoundMadeInSlicesIsTheSoundMadeAtOnce) {
  const auto whole = synthesiseLibrary();
  const std::vector<std::string> order = makingOrder();
  ASSERT_EQ(std::set<std::string>(order.begin(), order.end()), soundNames());
  EXPECT_EQ(order.front(), kLoopName) << "the longest to make, and the first game's first sound";
  for (const std::string& name : order) {
    for (std::size_t work : {std::size_t{1}, std::size_t{997}, std::size_t{1} << 16}) {
      if (name == kLoopName && work == 1) continue;  // millions of calls for nothing more
      SoundMaker maker(name);
      while (!maker.make(work)) {
      }
      EXPECT_EQ(maker.name(), name);
      EXPECT_EQ(maker.pcm().rate, whole.at(name).rate);
      EXPECT_EQ(maker.pcm().samples, whole.at(name).samples) << name << " in slices of " << work;
    }
  }
  SoundMaker nothing("no such sound");
  EXPECT_TRUE(nothing.make(1));
  EXPECT_TRUE(nothing.pcm().samples.empty());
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
  sound.play("bgSound", 2147483647);
  sound.play("button");
  sound.play("Button");
  auto now = sound.playing();
  EXPECT_TRUE(contains(now, "button"));
  EXPECT_TRUE(contains(now, "Button"));
  EXPECT_TRUE(contains(now, "bgSound"));
  sound.stopAll();
  EXPECT_TRUE(sound.playing().empty());
}

// The sounds are made beside the game; played before they are ready, the first waits for them.
TEST_F(MixerTest, TheLoopPlaysWhetherMadeAheadOrWhenFirstPlayed) {
  for (bool ahead : {true, false}) {
    MixerSound sound(log, ahead);
    ASSERT_TRUE(sound.audible());
    if (!ahead) {
      EXPECT_FALSE(sound.ready());
    }
    sound.play(kLoopName, 2147483647);
    EXPECT_TRUE(sound.ready());
    EXPECT_EQ(sound.playing(), std::vector<std::string>{kLoopName}) << "made ahead: " << ahead;
  }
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
