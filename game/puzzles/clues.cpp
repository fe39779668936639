/*
 * Records in MyVar which clues have been seen. registerClues picks out the plan elements whose
 * actions all show a clue, gathers the flags those actions set, and gives each such class a
 * ClueMark that sets them on entering state 2. CluePages needs no plan: its buttons move among
 * four states, and entering one sets that page's hint flag.
 */
#include "game/puzzles/clues.h"

#include <string>
#include <vector>

#include "game/state/myvar.h"

namespace mg::game::puzzles {

namespace {

// State 1 has no step: held there by its hotspot set, the mark records nothing until opened.
class ClueMark : public Behaviour {
 public:
  ClueMark(std::shared_ptr<const plan::Plan> house, std::vector<std::string> flags)
      : house_(std::move(house)), flags_(std::move(flags)) {}
  void onEnter(int state) override {
    if (state != 2) return;
    for (const std::string& f : flags_) myVar(*this).setFlag(f, true);
  }

 private:
  std::shared_ptr<const plan::Plan> house_;
  std::vector<std::string> flags_;
};

// Four pages, two buttons each: the first goes a page back, the second a page forward.
class CluePages : public Behaviour {
 public:
  struct Button {
    const char* name;
    const char* handler;
    int shows;
  };
  // The row is the state minus one, and the targets wrap round: btn1 on page 1 leads to 4, dtn2 on
  // page 4 to 1.
  static constexpr Button kButtons[4][2] = {
      {{"btn1", "mcbtn1", 4}, {"btn2", "mcbtn2", 2}},
      {{"atn1", "mcatn1", 1}, {"atn2", "mcatn2", 3}},
      {{"ctn1", "mcctn1", 2}, {"ctn2", "mcctn2", 4}},
      {{"dtn1", "mcdtn1", 3}, {"dtn2", "mcdtn2", 1}},
  };

  void onCreate() override {
    for (const auto& page : kButtons)
      for (const Button& b : page)
        fields.op(b.handler, [this, to = b.shows](const ValueList&) { self().gotoAndStop(to); });
  }
  void onEnter(int state) override {
    // The state indexes kButtons below, so one outside 1 to 4 must leave before the lookup.
    if (state < 1 || state > 4) return;
    self().stop();
    for (const Button& b : kButtons[state - 1])
      if (Element* e = self().child(b.name))
        e->arm(PointerKind::Tap, b.handler,
               [this, to = b.shows](const PointerEvent&) { self().gotoAndStop(to); });
    myVar(*this).setFlag("hint" + std::to_string(state), true);
  }
};

bool onlyShowsAClue(const plan::Element& e) {
  // An empty action list is refused here, as the loop alone would accept it.
  if (e.at.kind != plan::Place::Kind::Hotspot || e.actions.empty()) return false;
  for (const plan::Action& a : e.actions)
    if (a.kind != plan::Action::Kind::See) return false;
  return true;
}

}  // namespace

void registerClues(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add<CluePages>("Symbol49_498");
  // The pages are registered by now, so a null plan costs only the marks.
  if (!house) return;
  for (const plan::Element& e : house->elements) {
    if (!onlyShowsAClue(e)) continue;
    std::vector<std::string> flags;
    for (const plan::Action& a : e.actions) flags.insert(flags.end(), a.sets.begin(), a.sets.end());
    registry.add(e.className, [house, flags] { return std::make_unique<ClueMark>(house, flags); });
  }
}

}  // namespace mg::game::puzzles
