#pragma once
// The elements of the outside links and the walkthrough offer: the offer panel with its Yes and
// No, and the card that promotes our other game.

#include "runtime/behaviour.h"

namespace mg::game::shell {

// Walkthrough offer `watch_vid`, class `Symbol2copy14_459`: Yes `vid_Btn`, No `vidNo_Btn`.
class WalkthroughOffer : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Promotion of our other game, class `darf_451`: its button `store` opens that game's page.
class Promotion : public Behaviour {
 public:
  void onEnter(int state) override;
};

void registerOffers(BehaviourRegistry& registry);

}  // namespace mg::game::shell
