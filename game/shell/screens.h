#pragma once
// The small elements of the screens: the start-up splash, the side menu panels and their close
// controls, the instructions overlay's opener and closer, and the pass-through overlays.

#include "runtime/behaviour.h"

namespace mg::game::shell {

// Start-up splash, class `Symbol1copy13_27`: waits 4000 ms, plays its 250 states, then the title.
class Splash : public Behaviour {
 public:
  static constexpr int kShowInterstitialState = 245;
  static constexpr int kLastState = 250;
  static constexpr double kWaitMs = 4000;
  void onEnter(int state) override;
};

// Side menu panel, class `Symbol199copy2_462`: the title menu `menubg1` and the in-game menu
// `menubg` share it; each shows only its own close control.
class SideMenu : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Title menu close control, class `sytrhujcopy_93`: a tap anywhere on it closes `menubg1`.
class TitleMenuClose : public Behaviour {
 public:
  void onEnter(int state) override;
};

// In-game menu close control, class `sytrhujcopy4_473`: a tap anywhere runs `menuTween`.
class GameMenuClose : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Instructions overlay opener (`Symbol66_102`) and closer (`Symbol68copy_106`): a tap on their
// child `mc` moves `insbg` onto the screen or back above it.
class OverlayOpener : public Behaviour {
 public:
  void onEnter(int state) override;
};
class OverlayCloser : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Pass-through overlays (`Symbol247copy_610`, `qwDS`): taps go through to what lies below.
class PassThrough : public Behaviour {
 public:
  void onEnter(int state) override;
};

void registerScreens(BehaviourRegistry& registry);

}  // namespace mg::game::shell
