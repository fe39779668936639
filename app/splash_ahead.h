#pragma once
// What the start-up screen shows next, painted ahead in the frames where its splash stands still
// (its first four seconds), so no frame of its moving part paints a large picture: the splash as
// it plays on, then the title as it first shows (its whole-screen pictures would otherwise take
// the frame that ends the splash). Each is a bare copy of the root, so nothing of the game runs.
//
// The splash as it ends shows everything it lights: the pictures its keys scale (the glow, the
// flame) are painted once at their largest whatever state shows them, and the compositor paints
// what its keys move (the name rising) at every quarter pixel it may land on. A last copy of the
// title runs its snow (and nothing else of the game), so the flakes' 32 blurred pictures, a
// layer each, are painted too (they were half of the frame that shows the title); it comes after
// a bare one, so its thousand flakes are walked only once the title's own pictures are painted.

#include <memory>
#include <vector>

#include "app/bare_root.h"
#include "game/effects/snow.h"
#include "game/shell/screens.h"

namespace mg::app {

class SplashAhead {
 public:
  explicit SplashAhead(const Library& library) : library_(library) {}

  // The stages to paint ahead, in the order they will show.
  std::vector<const Stage*> stages() {
    if (!lit_) {
      lit_ = std::make_unique<BareRoot>(library_);
      if (Element* splash = lit_->stage.root()->child("splash"))
        splash->gotoAndStop(game::shell::Splash::kLastState);
      title_ = std::make_unique<BareRoot>(library_);
      title_->stage.root()->gotoAndStop("playpage");
      snowy_ = std::make_unique<BareRoot>(library_, nullptr, game::effects::registerEffects);
      snowy_->stage.root()->gotoAndStop("playpage");
    }
    return {&lit_->stage, &title_->stage, &snowy_->stage};
  }

 private:
  const Library& library_;
  std::unique_ptr<BareRoot> lit_, title_;
  // The title as it first shows, its snow made as the game makes it; its clock never runs.
  std::unique_ptr<BareRoot> snowy_;
};

}  // namespace mg::app
