#pragma once
// Hotspot sets and their close-up holders. A set's hotspots open close-ups (a hotspot's state 2);
// which one is open at each level lives in MyVar (`TopCount` outside, `TopCount1` inside), so a
// room view entered again, or a continued game, shows the same close-ups. When each hotspot may
// open comes from the house plan's conditions, read here and nowhere else.

#include <memory>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::scenes {

class CloseUpHolder;

class HotspotSet : public Behaviour {
  MG_BEHAVIOUR_KIND(HotspotSet, Behaviour)

  HotspotSet(std::shared_ptr<const plan::Plan> house, const plan::HotspotSet& def);

  void onCreate() override;
  void onEnter(int state) override;

  // The set's operations, by their game names.
  void MoveFuns1();
  void clipFuns1();
  void open(int k);  // m<k>_fun1
  void tween_fun();
  void setFun();
  void endFun();

  bool inner() const { return def_.inner(); }
  const plan::HotspotSet& def() const { return def_; }
  Element* hotspot(int i) const;
  // The conditions of hotspot i as they stand now.
  bool disarmed(int i) const;
  bool armable(int i) const;

 private:
  struct Spot {
    bool select = false;
    int num = 0;
    int ind = 0;
  };
  const char* counter() const { return inner() ? "TopCount1" : "TopCount"; }
  CloseUpHolder* holder() const;
  Element* holderDown() const;
  Element* outerDown() const;
  void showArrows(bool shown);
  void raise(Element* e);

  std::shared_ptr<const plan::Plan> house_;  // keeps def_ alive
  const plan::HotspotSet& def_;
  std::vector<Spot> spots_;  // index i-1
};

// Holds a set as its child `dor` beside its own `Down_btn`, the Down button of that level.
class CloseUpHolder : public Behaviour {
  MG_BEHAVIOUR_KIND(CloseUpHolder, Behaviour)

  explicit CloseUpHolder(std::shared_ptr<const plan::Plan> house);

  void onCreate() override;
  void onEnter(int state) override;
  void dfun();

  HotspotSet* set() const;
  Element* downButton() const { return self().child("Down_btn"); }
  // The Down button of the outer holder whose close-up holds this one; null for an outer holder.
  Element* outerDownButton() const;

 private:
  const plan::HotspotSet* which() const;
  std::shared_ptr<const plan::Plan> house_;
};

// One conditions table for every hotspot: all the named flags are set.
bool allSet(const Behaviour& any, const std::vector<std::string>& flags);

}  // namespace mg::game::scenes
