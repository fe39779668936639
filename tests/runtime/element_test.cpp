#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/runtime/fixture.h"

namespace mg {
namespace {

// Records every entry script run, as "instance:state".
std::vector<std::string> journal;

class Recorder : public ScriptedBehaviour {
 public:
  void onEnter(int state) override {
    journal.push_back(self().name + ":" + std::to_string(state));
    ScriptedBehaviour::onEnter(state);
  }
};

// Jumps from 1 to 4, and from 4 on to 6: a script that moves its own element twice.
class Jumper : public Recorder {
 public:
  void onCreate() override {
    script(1, [this] { self().gotoAndStop(4); });
    script(4, [this] { self().gotoAndStop(6); });
  }
};

class Stopper : public Recorder {
 public:
  void onCreate() override {
    for (int s = 1; s <= 9; ++s) script(s, [this] { self().stop(); });
  }
};

const char* kContent = R"({"classes": {
  "Leaf": {"art": [{"shape": "rect", "w": 10, "h": 10, "fill": "#ff0000"}]},
  "Box": {"states": 3, "labels": {"open": 2, "done": 3},
          "children": [{"name": "inner", "class": "Leaf", "states": [2, 3]}]},
  "Parent": {"states": 6, "children": [
      {"name": "a", "class": "Box", "states": [1, 1]},
      {"name": "b", "class": "Leaf", "states": [1, 4]},
      {"name": "c", "class": "Leaf", "states": [4, 4]},
      {"name": "d", "class": "Leaf", "states": [6, 6]}]},
  "Doc": {"states": 2, "children": [
      {"name": "first", "class": "Box"},
      {"name": "second", "class": "Box"},
      {"name": "later", "class": "Leaf", "states": 2}]},
  "Mover": {"states": 5, "children": [
      {"name": "m", "class": "Leaf", "keys": [{"state": 1, "x": 0}, {"state": 5, "x": 100, "alpha": 0.5}]}]}
}})";

class ElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    f.load(kContent);
  }
  mg::testing::StageFixture f;
};

TEST_F(ElementTest, EntryRunsParentScriptThenNewChildrenInStackingOrderDepthFirst) {
  f.registry.add<Stopper>("Doc");
  f.registry.add<Recorder>("Box");
  f.registry.add<Recorder>("Leaf");
  Element* doc = f.root("Doc");
  EXPECT_EQ(journal, (std::vector<std::string>{"Doc:1", "first:1", "second:1"}));
  journal.clear();
  doc->gotoAndStop(2);
  // Only the child new in state 2 runs its entry; the others live on.
  EXPECT_EQ(journal, (std::vector<std::string>{"Doc:2", "later:1"}));
  journal.clear();
  doc->child("first")->gotoAndStop("open");
  EXPECT_EQ(journal, (std::vector<std::string>{"first:2", "inner:1"}));
}

TEST_F(ElementTest, ScriptThatJumpsTwiceLeavesOnlyTheLastStatesChildren) {
  f.registry.add<Jumper>("Parent");
  f.registry.add<Recorder>("Box");
  f.registry.add<Recorder>("Leaf");
  Element* p = f.root("Parent");
  EXPECT_EQ(p->state(), 6);
  EXPECT_FALSE(p->playing());
  ASSERT_EQ(p->children().size(), 1u);
  EXPECT_EQ(p->children()[0]->name, "d");
  // The abandoned states' children never ran a script; the last state's did, once.
  EXPECT_EQ(journal, (std::vector<std::string>{"Parent:1", "Parent:4", "Parent:6", "d:1"}));
}

TEST_F(ElementTest, ChildrenLiveOverTheirRangeAndAreBuiltAnewOnReentry) {
  Element* p = f.root("Parent");
  p->stop();
  Element* b = p->child("b");
  ASSERT_NE(b, nullptr);
  b->x = 55;  // changed by play
  EXPECT_NE(p->child("a"), nullptr);
  p->gotoAndStop(4);
  EXPECT_EQ(p->child("a"), nullptr);
  EXPECT_EQ(p->child("b"), b);  // still in its range: the same element
  EXPECT_EQ(p->child("b")->x, 55);
  EXPECT_NE(p->child("c"), nullptr);
  p->gotoAndStop(5);
  EXPECT_EQ(p->child("b"), nullptr);
  EXPECT_EQ(p->child("c"), nullptr);
  p->gotoAndStop(1);
  ASSERT_NE(p->child("b"), nullptr);
  EXPECT_EQ(p->child("b")->x, 0);  // built anew from the content
  EXPECT_EQ(p->find("a.inner"), nullptr);
  p->child("a")->gotoAndStop("done");
  EXPECT_NE(p->find("a.inner"), nullptr);
}

TEST_F(ElementTest, PlayingStepsOncePerTickAndWrapsToTheFirstState) {
  Element* box = f.root("Box");
  EXPECT_TRUE(box->playing());
  f.clock.advanceUs(16667);
  EXPECT_EQ(box->state(), 2);
  EXPECT_EQ(box->label(), "open");
  f.clock.advanceUs(16667);
  EXPECT_EQ(box->label(), "done");
  f.clock.advanceUs(16667);
  EXPECT_EQ(box->state(), 1);
  box->gotoAndStop("done");
  f.clock.advanceMs(1000);
  EXPECT_EQ(box->state(), 3);
  box->gotoAndPlay(2);
  f.clock.advanceUs(16667);
  EXPECT_EQ(box->state(), 3);
}

TEST_F(ElementTest, UnknownLabelAndOutOfRangeStatesAreHarmless) {
  Element* box = f.root("Box");
  box->gotoAndStop("nowhere");
  EXPECT_EQ(box->state(), 1);
  box->gotoAndStop(99);
  EXPECT_EQ(box->state(), 3);
  box->gotoAndStop(-4);
  EXPECT_EQ(box->state(), 1);
}

TEST_F(ElementTest, KeyframesPlaceChildrenBetweenKeys) {
  Element* m = f.root("Mover");
  m->gotoAndStop(3);
  EXPECT_DOUBLE_EQ(m->child("m")->x, 50);
  EXPECT_DOUBLE_EQ(m->child("m")->alpha, 0.75);
  m->gotoAndStop(5);
  EXPECT_DOUBLE_EQ(m->child("m")->x, 100);
}

TEST_F(ElementTest, RotationIsReportedInTheHalfOpenRange) {
  Element* leaf = f.root("Leaf");
  for (auto [in, out] : std::vector<std::pair<double, double>>{
           {180, 180}, {-180, 180}, {270, -90}, {540, 180}, {-190, 170}, {45, 45}}) {
    leaf->setRotation(in);
    EXPECT_DOUBLE_EQ(leaf->rotation(), out) << in;
  }
}

TEST_F(ElementTest, DiscardedChildHandlerRunsSafelyToItsEnd) {
  // A handler on a child that moves the parent away discards the child mid-handler.
  class Clicker : public Behaviour {
   public:
    void onCreate() override {
      self().on(PointerKind::Press, "go", [this](const PointerEvent&) {
        self().parent()->gotoAndStop(5);
        self().x = 1;  // the element must still be alive here
      });
    }
  };
  f.registry.add<Clicker>("Leaf");
  Element* p = f.root("Parent");
  p->stop();
  f.stage->pointerDown({5, 5});
  EXPECT_EQ(p->state(), 5);
  EXPECT_TRUE(p->children().empty());
}

// The stage keeps count of what plays as elements start, stop, are built, discarded, removed
// and added back, so its idle test and its tick never walk the whole tree. Checked against a
// plain walk after every step of a long random run over those changes.
TEST_F(ElementTest, WhatPlaysIsKnownThroughEveryChangeOfTheTree) {
  f.make();
  f.stage->setRoot(f.stage->create("Doc", "Doc"));
  Element* root = f.stage->root();
  std::vector<std::shared_ptr<Element>> loose;  // removed, to be added back somewhere
  auto onStage = [&] {
    std::vector<Element*> all;
    std::function<void(Element&)> walk = [&](Element& e) {
      all.push_back(&e);
      for (const auto& c : e.children()) walk(*c);
    };
    walk(*root);
    return all;
  };
  const char* classes[] = {"Box", "Parent", "Leaf", "Doc"};
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    std::vector<Element*> all = onStage();
    Element* e = all[next(static_cast<std::uint32_t>(all.size()))];
    switch (next(8)) {
      case 0:
        e->play();
        break;
      case 1:
        e->stop();
        break;
      case 2:
        e->gotoAndPlay(static_cast<int>(next(6)) + 1);
        break;
      case 3:
        e->gotoAndStop(static_cast<int>(next(6)) + 1);
        break;
      case 4:
        if (e != root && e->parent()) {
          loose.push_back(e->shared_from_this());
          e->parent()->removeChild(e);
        }
        break;
      case 5:
        if (!loose.empty()) {
          e->addChild(loose.back());
          loose.pop_back();
        } else {
          e->addChild(f.stage->create(classes[next(4)]));
        }
        break;
      case 6:
        if (!loose.empty()) loose.front()->play();  // off the stage: the stage stays idle
        break;
      default: {
        // A tick steps every element that played on the stage before it and is still there.
        std::vector<std::pair<std::shared_ptr<Element>, int>> before;
        for (Element* p : all)
          if (p->playing()) before.emplace_back(p->shared_from_this(), p->state());
        f.clock.advanceUs(16667);
        for (const auto& [p, state] : before)
          if (p->onStage()) {
            EXPECT_EQ(p->state(), state >= p->stateCount() ? 1 : state + 1) << "step " << step;
          }
      }
    }
    all = onStage();
    bool plays = std::any_of(all.begin(), all.end(), [](Element* p) { return p->playing(); });
    ASSERT_EQ(f.stage->busy(), plays) << "step " << step;
  }
}

// Behaviours found by type the way dynamic_cast finds them: the type itself or one derived from
// it, never a sibling, a base that did not name itself, or an element without a behaviour.
class Holder : public Behaviour {
  MG_BEHAVIOUR_KIND(Holder, Behaviour)
};
class DeepHolder : public Holder {
  MG_BEHAVIOUR_KIND(DeepHolder, Holder)
};
class Caption : public Behaviour {
  MG_BEHAVIOUR_KIND(Caption, Behaviour)
};
class Unnamed : public Holder {};

TEST_F(ElementTest, BehavioursAreFoundByTheirTypeOrABaseOfIt) {
  f.registry.add<DeepHolder>("Parent");
  f.registry.add<Unnamed>("Box");
  f.registry.add<Caption>("Leaf");
  Element* p = f.root("Parent");
  p->stop();
  Element* box = p->child("a");
  Element* leaf = p->child("b");
  ASSERT_TRUE(box && leaf);
  auto* deep = p->as<DeepHolder>();
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep, p->behaviour());
  EXPECT_EQ(p->as<Holder>(), static_cast<Holder*>(deep));
  EXPECT_EQ(p->as<Caption>(), nullptr);
  EXPECT_EQ(box->as<Holder>(), box->behaviour());  // through the base that named itself
  EXPECT_EQ(box->as<DeepHolder>(), nullptr);
  EXPECT_EQ(leaf->as<Caption>(), leaf->behaviour());
  EXPECT_EQ(leaf->as<Holder>(), nullptr);
  EXPECT_EQ(f.root("Mover")->as<Holder>(), nullptr);  // no behaviour at all
}

}  // namespace
}  // namespace mg
