#include "game/scenes/views.h"

#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::scenes {

namespace {

bool flag(const Behaviour& b, const char* name) {
  return myVar(b).flag(name);
}

void showChild(Behaviour& b, const char* child, bool shown) {
  if (Element* c = b.self().child(child)) c->visible = shown;
}

// The brush view plays on through its state; the grime is gone once the stone was brushed.
class BrushView : public ScriptedBehaviour {
 public:
  BrushView() {
    script(1, [this] {
      if (flag(*this, "brush_hit")) showChild(*this, "ss", false);
    });
  }
};

class KeysView : public ScriptedBehaviour {
 public:
  KeysView() {
    script(1, [this] {
      self().stop();
      if (flag(*this, "keys_hit")) self().gotoAndStop(2);
    });
  }
};

class ShovelView : public ScriptedBehaviour {
 public:
  ShovelView() {
    script(1, [this] { showChild(*this, "star", flag(*this, "shavel1_hit")); });
  }
};

// Both hammer views skip their state 2 and hide what has been taken from the broken thing.
class FirstHammerView : public ScriptedBehaviour {
 public:
  FirstHammerView() {
    script(1, [this] {
      self().stop();
      if (flag(*this, "hammer1_hit")) self().gotoAndStop(3);
    });
    script(3, [this] {
      if (flag(*this, "key_taken")) showChild(*this, "key", false);
    });
  }
};

class SecondHammerView : public ScriptedBehaviour {
 public:
  SecondHammerView() {
    script(1, [this] {
      self().stop();
      if (flag(*this, "hammer2_hit")) self().gotoAndStop(3);
    });
    script(3, [this] {
      if (flag(*this, "gan_taken")) showChild(*this, "gan", false);
      if (flag(*this, "pieces_taken")) showChild(*this, "pieces", false);
    });
  }
};

// Nothing remembers the tap: shown anew, the cloth is back.
class OneTapReveal : public ScriptedBehaviour {
 public:
  OneTapReveal() {
    script(2, [this] {
      self().stop();
      if (Element* mm = self().child("mm"))
        mm->arm(PointerKind::Tap, "mm", [this](const PointerEvent&) { self().gotoAndStop(3); });
    });
  }
};

class TwoStatePicture : public ScriptedBehaviour {
 public:
  TwoStatePicture() {
    script(1, [this] {
      self().stop();
      stage().log("ttt");
    });
    script(2, [this] {
      self().stop();
      stage().log("ssss");
    });
  }
};

// Locks input from state 2 to `unlockAt`; at `lastState` stops there or goes back to state 1.
class LockingAnimation : public ScriptedBehaviour {
 public:
  LockingAnimation(int unlockAt, int lastState, bool rewind) {
    script(1, [this] { self().stop(); });
    script(2, [this] { shell::Ads::of(*this).DisabledFunc(); });
    script(unlockAt, [this] { shell::Ads::of(*this).EnabledFunc(); });
    script(lastState, [this, rewind] {
      if (rewind)
        self().gotoAndStop(1);
      else
        self().stop();
    });
  }
};

// Its holder locks input and plays it; at its end it unlocks and moves the holder on.
class UnlockAndAdvance : public ScriptedBehaviour {
 public:
  UnlockAndAdvance() {
    script(1, [this] { self().stop(); });
    script(55, [this] {
      self().stop();
      shell::Ads::of(*this).EnabledFunc();
      if (Element* holder = self().parent()) holder->gotoAndStop(3);
    });
  }
};

}  // namespace

void registerViews(BehaviourRegistry& registry) {
  registry.add<BrushView>("Symbol111_690");
  registry.add<KeysView>("Symbol113copy_697");
  registry.add<ShovelView>("Symbol11_191");
  registry.add<FirstHammerView>("Symbol1_253");
  registry.add<SecondHammerView>("Symbol34_479");
  registry.add<OneTapReveal>("Symbol48_497");
  registry.add<TwoStatePicture>("Symbol198_522");
  registry.add("Symbol11copy3_64",
               [] { return std::make_unique<LockingAnimation>(15, 16, false); });
  registry.add("Symbol154_559", [] { return std::make_unique<LockingAnimation>(14, 15, true); });
  registry.add<UnlockAndAdvance>("Symbol196_166");
}

}  // namespace mg::game::scenes
