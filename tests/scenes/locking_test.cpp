// The input-locking animations, played the way their holders play them: from state 2.
#include <gtest/gtest.h>

#include <memory>

#include "game/shell/ads.h"
#include "runtime/content.h"
#include "tools/console/session.h"

namespace mg {
namespace {

class LockingAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    // A holder of three states with the animation as `star1`, as the key-and-axe target has.
    ClassDef holder;
    holder.name = "ThreeStateHolder";
    holder.stateCount = 3;
    holder.children.push_back(ChildDef{"star1", "Symbol196_166", {}, true, {1, 1}, {}});
    std::string error;
    ASSERT_TRUE(library.add(std::move(holder), error)) << error;
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    session->clock().advanceMs(8300);
    ads().playNow1();
    ads().nxtpage();
    session->clock().advanceMs(100);
  }
  game::shell::Ads& ads() { return *session->stage().root()->as<game::shell::Ads>(); }
  // An animation built on its own under the hall, as a holder would hold it.
  Element* place(const std::string& className) {
    auto e = session->stage().create(className, "anim");
    Element* hall = session->stage().root()->find("hall.hotspots");
    return hall->addChild(std::move(e));
  }
  // Ticks until `e` reaches `state` (or a second passes); tells whether input was on then.
  bool inputAt(Element* e, int state) {
    for (int i = 0; i < 1000 && e->state() != state; ++i) session->clock().advanceMs(1);
    EXPECT_EQ(e->state(), state);
    return session->stage().inputEnabled();
  }
  Library library;
  std::unique_ptr<console::Session> session;
};

TEST_F(LockingAnimationTest, ReturningAndOneWayAnimationsLockUntilTheirUnlockStateEveryPlay) {
  struct Case {
    const char* className;
    int lockedAt, unlockAt, restsAt;
  };
  for (const Case& c : {Case{"Symbol154_559", 13, 14, 1}, Case{"Symbol11copy3_64", 14, 15, 16}}) {
    SCOPED_TRACE(c.className);
    Element* e = place(c.className);
    session->clock().advanceMs(200);
    EXPECT_EQ(e->state(), 1);  // still until played
    for (int round = 0; round < 2; ++round) {
      e->gotoAndPlay(2);
      EXPECT_FALSE(session->stage().inputEnabled());
      EXPECT_FALSE(inputAt(e, c.lockedAt));
      EXPECT_TRUE(inputAt(e, c.unlockAt));
      session->clock().advanceMs(200);
      EXPECT_EQ(e->state(), c.restsAt);
      EXPECT_FALSE(e->playing());
    }
  }
}

TEST_F(LockingAnimationTest, UnlockAndAdvanceOpensInputAndMovesItsHolderOn) {
  // The holder locks input itself before it plays the animation.
  Element* holder = place("ThreeStateHolder");
  Element* star = holder->child("star1");
  ASSERT_NE(star, nullptr);
  holder->stop();
  ads().DisabledFunc();
  star->gotoAndPlay(2);
  EXPECT_FALSE(inputAt(star, 54));
  for (int i = 0; i < 100 && !session->stage().inputEnabled(); ++i) session->clock().advanceMs(1);
  EXPECT_TRUE(session->stage().inputEnabled());
  EXPECT_EQ(holder->state(), 3);
}

}  // namespace
}  // namespace mg
