#pragma once
// The examine panel `panel` (class sdfdsfds_276), its close control and the six combinations
// made inside it.

#include "runtime/behaviour.h"

namespace mg::game::inventory {

// The panel: state 1 empty, 2 to 12 one examinable item each. Two states are clues.
class ExaminePanel : public Behaviour {
 public:
  void onEnter(int state) override;
};

// The dim backdrop around the card (class Symbol179copy2_278): a tap closes the panel.
class PanelCloseControl : public Behaviour {
 public:
  void onEnter(int state) override;
};

// One combination: the examined item A, what it takes (item B, or a tap), what it gives.
struct Combination {
  const char* className;
  int examined;          // A, used up when the product is picked up
  int uses;              // B; 0 when a tap opens it
  const char* doneFlag;  // set on the successful tap
  int unlockState;       // a played result gives input back on entering this state; 0: a fade
  int lastState;         // where the product waits
  double stepMs;         // how long a played result holds each of its states
  const char* pickup;    // the child that hands out the product
  int product;
  const char* takenFlag;
};
const Combination* combinations(std::size_t& count);

class CombinationTarget : public Behaviour {
 public:
  explicit CombinationTarget(const Combination& c);
  void onEnter(int state) override;

  void w1_fun11();  // a tap on the hit area
  void pickUp();    // a press on the product

 private:
  void stepOn();
  void fadeDone();
  const Combination& c_;
};

}  // namespace mg::game::inventory
