#pragma once
// The controller's small elements for the clock, sound and connectivity: the ad-break element
// and its animation, the sound toggle of the side menus, the offline notice's OK button and the
// connectivity probe.

#include "runtime/behaviour.h"

namespace mg::game::shell {

// Ad-break element `nMc`, class `Symbol70copy3_28`: idle on 1, the break on "adv", "ends" after.
class AdBreak : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Ad-break animation `ins`, class `Symbol69copy4_29`: plays its 122 states once it is shown;
// its last state asks for the advert, restarts the countdown and ends the break.
class AdBreakAnimation : public Behaviour {
 public:
  static constexpr int kLastState = 122;
  // A background switch pauses the animation only inside these states.
  static constexpr int kPausableFrom = 2, kPausableTo = 88;
  void onEnter(int state) override;
};

// The clock text `timer_txt` and the countdown text `txt1`: built with the room views, they
// show the current values at once rather than waiting for the next tick.
class ClockReadout : public Behaviour {
 public:
  void onEnter(int state) override;
};
class CountdownReadout : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Sound toggle `bg_snd` on both side menu panels: state 1 sound on, state 2 muted.
class SoundToggle : public Behaviour {
 public:
  void onEnter(int state) override;

 private:
  void tapped();
};

// OK on the offline notice, class `Symbol1copy41_35`: ends the application.
class OfflineOkButton : public Behaviour {
 public:
  void onEnter(int state) override;
};

// Connectivity probe, class `Symbol6copy7_474`: checks the connection each time it is shown.
class ConnectivityProbe : public Behaviour {
 public:
  void onEnter(int state) override;
};

void registerShellParts(BehaviourRegistry& registry);

}  // namespace mg::game::shell
