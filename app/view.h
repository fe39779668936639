#pragma once
// What the window cross-fades between: the screen or room view on show and the close-ups open
// in it (the two close-up counters of the game-state store).

#include <string>

#include "game/game.h"

namespace mg::app {

inline std::string viewOf(game::Game& g) {
  const game::MyVar& v = g.myVar();
  return std::to_string(g.ads() ? g.ads()->state() : 0) + "/" +
         std::to_string(static_cast<long>(v.num("TopCount"))) + "/" +
         std::to_string(static_cast<long>(v.num("TopCount1")));
}

}  // namespace mg::app
