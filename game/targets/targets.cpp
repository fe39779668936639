/*
 * Runs the item-use protocol for the rows of targetTable(), keeping lasting progress in flags of
 * the game-state store. Entering a state leads to settle(), which either moves the target past
 * what is done or arms the hit areas and pick-ups of that state. A tap goes to tapped(), which
 * finds the step, sets its flags and deals with the item; startResult() then shows the result,
 * which normally ends in the step's next state, where settling starts again. While a fade or a
 * played result runs, busy_ or played_ turns further taps away.
 */
#include "game/targets/targets.h"

#include "game/inventory/inventory.h"
#include "game/inventory/use.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::targets {

namespace {

constexpr int kToken = 5;

// One key per hit area, not per step: Symbol112_692 uses w1 in states 1 and 2, and both give
// w1_fun11. The handler therefore looks up the step by the state at the time of the tap.
std::string tapKey(const std::string& hit) {
  return hit + "_fun11";
}

std::string pressKey(const std::string& child) {
  return child + "_fun_2";
}

bool usesElement(const Use* use) {
  return use && !use->element.empty();
}

}  // namespace

// Positions count from 1. For wheels with solution 3, 1, position 2 gives face 1, the first entry
// of `faces`. For buttons with answer A1B2C3, position 2 is substr(2, 2), which is B2.
std::vector<std::string> clueTexts(const plan::Plan& house, const std::string& className) {
  std::vector<std::string> out;
  for (const plan::Element& e : house.elements) {
    if (e.className != className) continue;
    for (const plan::Clue& clue : e.clues) {
      // A clue for an element the plan lacks adds no text, so later texts move up one clue child.
      const plan::Element* p = house.element(clue.forElement);
      if (!p) continue;
      std::vector<int> positions = clue.positions;
      if (p->wheels) {
        // No positions means the clue gives away the whole solution.
        if (positions.empty())
          for (size_t k = 1; k <= p->wheels->solution.size(); ++k)
            positions.push_back(static_cast<int>(k));
        for (int pos : positions) {
          int face = p->wheels->solution.at(pos - 1);
          out.push_back(p->wheels->faces.at(face - 1));
        }
      } else if (p->buttons) {
        // The sequence is spelt in letter-digit pairs.
        const std::string& a = p->buttons->answer;
        if (positions.empty())
          for (size_t k = 1; k <= a.size() / 2; ++k) positions.push_back(static_cast<int>(k));
        for (int pos : positions) out.push_back(a.substr((pos - 1) * 2, 2));
      }
    }
  }
  return out;
}

// Keeps only a reference to `def`, which must outlive the target.
ItemTarget::ItemTarget(const TargetDef& def, std::vector<std::string> clues)
    : def_(def), clues_(std::move(clues)) {}

void ItemTarget::onCreate() {
  for (const Step& s : def_.steps)
    fields.op(tapKey(s.hit), [this, hit = s.hit](const ValueList&) { tapped(hit); });
  // This operation is registered for the target's whole life, so it has to check the state;
  // settle() arms the press only in the right one.
  for (const Pickup& p : def_.pickups)
    fields.op(pressKey(p.child), [this, &p](const ValueList&) {
      if (self().state() == p.state) take(p);
    });
}

void ItemTarget::onEnter(int state) {
  if (played_) {
    const Step& s = *played_;
    // For Symbol68_556, state 13 gives input back and 14 settles; in between, played_ still blocks
    // taps on this target.
    if (state == s.unlockAt && s.lock) shell::Ads::of(*this).EnabledFunc();
    if (state != s.next) return;  // still on its way
    played_ = nullptr;
  }
  settle(state);
}

// Jumps come first, then finished steps, then taken pick-ups. The first that applies moves the
// target and returns, as the rest would arm children of a state already left.
void ItemTarget::settle(int state) {
  Element& me = self();
  MyVar& v = myVar(*this);
  me.stop();
  busy_ = false;
  for (const Jump& j : def_.jumps)
    if (j.state == state && v.flag(j.flag)) {
      me.gotoAndStop(j.to);
      return;
    }
  for (const Step& s : def_.steps)
    if (s.state == state && complete(s)) {
      me.gotoAndStop(s.next);
      return;
    }
  for (const Pickup& p : def_.pickups)
    if (p.state == state && p.skipTaken && v.flag(p.flag)) {
      me.gotoAndStop(p.then);
      return;
    }
  for (std::size_t k = 0; k < clues_.size(); ++k)
    if (Element* c = me.child("clue" + std::to_string(k + 1))) c->text = clues_[k];
  for (const Mark& m : def_.marks)
    if (m.state == state && v.flag(m.flag))
      if (Element* c = me.child(m.child)) c->gotoAndStop(m.label);
  for (const Step& s : def_.steps)
    if (s.state == state) arm(s);
  for (const Pickup& p : def_.pickups) {
    if (p.state != state) continue;
    Element* c = me.child(p.child);
    if (!c) {
      stage().log(me.path() + ": no pick-up " + p.child);
      continue;
    }
    c->tabEnabled = false;
    if (v.flag(p.flag)) {
      c->visible = false;
      c->buttonMode = false;
      continue;
    }
    c->visible = true;
    c->alpha = 1;
    c->arm(PointerKind::Press, pressKey(p.child), [this, &p](const PointerEvent&) { take(p); });
  }
}

void ItemTarget::arm(const Step& step) {
  Element& me = self();
  MyVar& v = myVar(*this);
  // A pair shows the half that is already in: with leaf1_hit set and leaf2_hit not, leaf1 gets
  // alpha 1 and leaf2 gets 0.
  if (step.uses.size() > 1) {
    for (const Use& u : step.uses)
      if (Element* e = me.child(u.element)) e->alpha = v.flag(u.flag) ? 1 : 0;
  } else {
    for (const Fade& f : step.fades)
      if (f.from >= 0)
        if (Element* e = me.child(f.child)) e->alpha = f.from;
  }
  Element* hit = me.child(step.hit);
  if (!hit) {
    stage().log(me.path() + ": no hit area " + step.hit);
    return;
  }
  hit->arm(PointerKind::Tap, tapKey(step.hit),
           [this, name = step.hit](const PointerEvent&) { tapped(name); });
}

const Step* ItemTarget::stepAt(int state, const std::string& hit) const {
  for (const Step& s : def_.steps)
    if (s.state == state && s.hit == hit) return &s;
  return nullptr;
}

// A step with neither flag nor uses is never complete, so the passage of Symbol18_164 works on
// each visit, and its `next` of 3 in state 3 does not loop.
bool ItemTarget::complete(const Step& step) const {
  const MyVar& v = myVar(*this);
  if (!step.flag.empty() && v.flag(step.flag)) return true;
  if (step.uses.empty()) return false;
  for (const Use& u : step.uses)
    if (!v.flag(u.flag)) return false;
  return true;
}

void ItemTarget::tapped(const std::string& hit) {
  if (played_ || busy_) return;
  const Step* step = stepAt(self().state(), hit);
  if (!step || complete(*step)) return;
  MyVar& v = myVar(*this);
  const Use* use = nullptr;
  if (step->uses.empty()) {
    if (!step->flag.empty()) v.setFlag(step->flag, true);
    shell::Ads::of(*this).playSound("unlock");
  } else {
    for (const Use& u : step->uses)
      if (!v.flag(u.flag) && inventory::isSelected(*this, u.item)) {
        use = &u;
        break;
      }
    if (!use) {
      refuse(*step);
      return;
    }
    v.setFlag(use->flag, true);
    // The second of a pair completes the step at once, with the item leaving the bar: a save
    // taken during its fade must not hold both halves in and the step still undone.
    if (!step->flag.empty() && complete(*step)) v.setFlag(step->flag, true);
    bool removes =
        step->keep == Keep::Remove || (step->keep == Keep::Shared && v.flag(step->partner));
    if (removes)
      inventory::useSelected(*this);
    else
      inventory::keepSelected(*this);
  }
  startResult(*step, use);
}

void ItemTarget::refuse(const Step& step) {
  inventory::refuse(*this);
  for (const std::string& name : step.refusal)
    if (Element* c = self().child(name)) c->gotoAndPlay(2);
}

// `step` and `use` point into the target table, not to locals, so the delayed fadeDone() can still
// read them.
void ItemTarget::startResult(const Step& step, const Use* use) {
  shell::Ads& ads = shell::Ads::of(*this);
  Element& me = self();
  switch (step.result) {
    case Result::Fade:
      if (step.lock) ads.DisabledFunc();
      busy_ = true;
      if (usesElement(use)) {
        if (Element* e = me.child(use->element)) tweens().to(*e, step.fadeMs, {{"alpha", 1}});
      } else {
        for (const Fade& f : step.fades)
          if (Element* e = me.child(f.child)) tweens().to(*e, step.fadeMs, {{"alpha", f.to}});
      }
      after(step.fadeMs, [this, &step, use] { fadeDone(step, use); });
      return;
    case Result::Played:
      if (step.lock) ads.DisabledFunc();
      // Set before the play starts, so that onEnter() does not settle in the states on the way.
      played_ = &step;
      me.gotoAndPlay(step.playFrom);
      return;
    case Result::Child:
      if (Element* c = me.child(step.playChild)) {
        // Nothing in this branch releases the lock or moves the target on; that is left to the
        // child.
        ads.DisabledFunc();
        c->gotoAndPlay(2);
      } else {
        me.gotoAndStop(step.next);
      }
      return;
    case Result::Instant:
      if (!step.passage.empty()) {
        MyVar& v = myVar(*this);
        v.setNum("TopCount", 0);
        v.setNum("TopCount1", 0);
        ads.gotoLabel(step.passage);
        return;
      }
      me.gotoAndStop(step.next);
      return;
  }
}

void ItemTarget::fadeDone(const Step& step, const Use* use) {
  busy_ = false;
  if (step.lock) shell::Ads::of(*this).EnabledFunc();
  Element& me = self();
  if (usesElement(use)) {
    if (Element* e = me.child(use->element)) e->alpha = 1;
    if (!complete(step)) return;  // the other half of the pair is still to come
    if (!step.flag.empty()) myVar(*this).setFlag(step.flag, true);
  } else {
    for (const Fade& f : step.fades)
      if (Element* e = me.child(f.child)) e->alpha = f.to;
  }
  me.gotoAndStop(step.next);
}

void ItemTarget::take(const Pickup& p) {
  Element* c = self().child(p.child);
  // A hidden child has been taken already, so a second press adds nothing.
  if (!c || !c->visible) return;
  // Holds the element until take() ends, even if a call below lets go of it.
  auto keep = self().shared_from_this();
  myVar(*this).setFlag(p.flag, true);
  inventory::Inventory& inv = shell::Ads::of(*this).inventory();
  if (p.item == kToken)
    inv.takeToken();
  else
    inv.subtakeInv(p.item);
  c->visible = false;
  c->buttonMode = false;
  c->off(PointerKind::Press, pressKey(p.child));
  if (p.then) self().gotoAndStop(p.then);
}

// refuse() starts it from state 2; from its last state it returns to 1, ready for the next
// refusal.
void Refusal::onEnter(int state) {
  if (state == 1)
    self().stop();
  else if (state == self().stateCount())
    self().gotoAndStop(1);
}

void RestingPicture::onEnter(int state) {
  (void)state;
  self().stop();
}

void registerTargets(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  // The weight-rope target's rope and shelf; the keys target's lamp.
  registry.add<Refusal>("RopeSway");
  registry.add<Refusal>("PlankShake");
  registry.add<RestingPicture>("TrapLamp");
  for (const TargetDef& def : targetTable()) {
    std::vector<std::string> clues;
    // Without a house plan the targets are still registered, with no clue texts.
    if (house) clues = clueTexts(*house, def.className);
    // The row is held by reference, which lasts because targetTable() is static; the clues are
    // copied.
    registry.add(def.className, [&def, clues] { return std::make_unique<ItemTarget>(def, clues); });
  }
}

}  // namespace mg::game::targets
