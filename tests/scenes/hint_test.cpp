// The hotspot hint: a tap on the top bar's button rings, for a moment, exactly what a tap in the
// room would reach and that answers now; it records nothing, and the input lock holds it too.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "game/shell/ads.h"
#include "game/shell/hint.h"
#include "game/state/myvar.h"
#include "runtime/content.h"
#include "tools/console/console.h"
#include "tools/console/session.h"

namespace mg {
namespace {

class HintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<console::Console>(*session);
    run("wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\nwait 500");
  }
  void run(const std::string& lines) {
    std::istringstream in(lines);
    std::ostringstream out, err;
    ASSERT_EQ(console->run(in, out, err), console::Outcome::Ok) << err.str();
  }
  Element& root() { return *session->stage().root(); }
  // The rings standing in the room, each with the point it rings.
  std::vector<Element*> rings() {
    std::vector<Element*> out;
    if (Element* room = game::shell::roomInView(root()))
      for (const auto& c : room->children())
        if (c->className() == "HintRing") out.push_back(c.get());
    return out;
  }
  // Every flag and counter of the game, and every key of the store, as one text.
  std::string recorded() {
    std::ostringstream s;
    const game::MyVar& mv = session->game().myVar();
    for (const game::MyVarField& f : game::myVarTable())
      s << f.name << "=" << format(mv.get(f.name)) << ";";
    for (const std::string& k : session->store().keys())
      s << k << "=" << format(session->store().get(k).value_or(Value())) << ";";
    return s.str();
  }
  Library library;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> console;
};

TEST_F(HintTest, RingsWhatATapReachesForAMomentAndRecordsNothing) {
  const std::string before = recorded();
  run("tap Ads.hintBtn\nwait 100");
  std::vector<Element*> shown = rings();
  ASSERT_FALSE(shown.empty());
  // Every ring stands over something a tap there reaches and that answers it: the hall's
  // closed hotspots and what lies loose in it.
  for (Element* ring : shown) {
    const Point at = ring->stageTransform().apply(Point{0, 0});
    Element* hit = session->stage().hitTest(at);
    ASSERT_NE(hit, nullptr);
    bool answers = false;
    for (Element* e = hit; e && !answers; e = e->parent())
      answers = e->buttonMode && (e->listens(PointerKind::Tap) || e->listens(PointerKind::Press));
    EXPECT_TRUE(answers) << "a ring over " << hit->path();
  }
  // The dartboard waits for the shovel's tap spot: not yet live, so not ringed.
  Element* board = root().find("hall.hotspots.holder.dor.m3");
  ASSERT_NE(board, nullptr);
  const Point boardAt = board->hitBounds().centre();
  for (Element* ring : shown) {
    const Point at = ring->stageTransform().apply(Point{0, 0});
    EXPECT_FALSE(std::abs(at.x - boardAt.x) < 1 && std::abs(at.y - boardAt.y) < 1);
  }
  run("wait 1500");
  EXPECT_TRUE(rings().empty());
  EXPECT_EQ(recorded(), before);
}

TEST_F(HintTest, InACloseUpOnlyItsContentsAndNotWhileInputIsLocked) {
  run("tap Ads.hall.hotspots.holder.dor.m10\nwait 100\ntap Ads.hintBtn\nwait 100");
  const std::vector<Element*> shown = rings();
  ASSERT_FALSE(shown.empty());
  Element* closeUp = root().find("hall.hotspots.holder.dor.m10");
  for (Element* ring : shown) {
    Element* hit = session->stage().hitTest(ring->stageTransform().apply(Point{0, 0}));
    bool inside = false;
    for (Element* e = hit; e && !inside; e = e->parent()) inside = e == closeUp;
    EXPECT_TRUE(inside) << "a ring outside the close-up, over " << (hit ? hit->path() : "");
  }
  run("wait 1600\ncall Ads.DisabledFunc\ntap Ads.hintBtn\nwait 100");
  EXPECT_TRUE(rings().empty());
}

}  // namespace
}  // namespace mg
