#pragma once
// The stage: owns the root element, drives display ticks, and turns raw pointer input into
// press / release / tap events through hit testing.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/behaviour.h"
#include "runtime/callback.h"
#include "runtime/content.h"
#include "runtime/element.h"
#include "runtime/scheduler.h"
#include "runtime/services.h"
#include "runtime/tween.h"

namespace mg {

class Stage {
 public:
  Stage(const Library& library, const BehaviourRegistry& behaviours, Scheduler& scheduler,
        Services& services, double width, double height);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  const Library& library() const { return library_; }
  Scheduler& scheduler() { return scheduler_; }
  Tweens& tweens() { return tweens_; }
  Services& services() { return services_; }
  void log(const std::string& line);
  double width() const { return width_; }
  double height() const { return height_; }

  // Builds an element of a class with its state-1 children; its entry has not run yet.
  // Null (and a log line) when the class is unknown.
  std::shared_ptr<Element> create(const std::string& className, const std::string& name = "");
  // Makes `root` the root and runs its entry.
  void setRoot(std::shared_ptr<Element> root);
  Element* root() const { return root_.get(); }
  // The first element of a class on the stage, depth first in stacking order.
  Element* findClass(const std::string& className) const;

  // Per-tick callbacks by key; a key registered again replaces its callback.
  void onTick(const std::string& key, Callback<void()> fn);
  void offTick(const std::string& key);

  // The input lock: off, no press, release or tap reaches any element.
  void setInputEnabled(bool on) { inputEnabled_ = on; }
  bool inputEnabled() const { return inputEnabled_; }

  // Raw pointer input in stage units.
  void pointerDown(Point p);
  void pointerMove(Point p);
  void pointerUp(Point p);
  Point pointer() const { return pointer_; }
  bool pointerIsDown() const { return pointerDown_; }
  // Stage-wide listeners for drags; they hear every move and release, locked or not.
  void onStageMove(const std::string& key, Callback<void(Point)> fn);
  void onStageUp(const std::string& key, Callback<void(Point)> fn);
  void offStage(const std::string& key);

  // The element a press at `p` would reach (ignoring the lock); null when none.
  Element* hitTest(Point p) const;
  bool handCursorAt(Point p) const;

  // The game that owns this stage, for behaviours that call into it.
  void setContext(void* context) { context_ = context; }
  void* context() const { return context_; }

  // True while anything moves (an element plays, a tween runs, a tick callback is set),
  // so a desktop loop can sleep while nothing does.
  bool busy() const;

 private:
  friend class Element;
  void tick();
  Element* hitTest(Element& e, Point p, bool parentAllows) const;
  void collectPlaying(Element& e, std::vector<std::weak_ptr<Element>>& out) const;

  const Library& library_;
  const BehaviourRegistry& behaviours_;
  Scheduler& scheduler_;
  Tweens tweens_;
  Services& services_;
  double width_, height_;
  std::shared_ptr<Element> root_;
  std::vector<std::pair<std::string, Callback<void()>>> tickFns_;
  std::vector<std::pair<std::string, Callback<void(Point)>>> moveFns_, upFns_;
  bool inputEnabled_ = true;
  Point pointer_;
  bool pointerDown_ = false;
  std::weak_ptr<Element> pressTarget_;
  void* context_ = nullptr;
};

}  // namespace mg
