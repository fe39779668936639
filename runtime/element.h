#pragma once
// A node of the display tree: placement, states and labels, named children, pointer handlers.
//
// States work like an editor's timeline. Entering a state builds the content children that live
// there (and discards those that do not), runs the element's own entry script, then — unless
// that script moved the element elsewhere — runs the entry of each new child in stacking order.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/callback.h"
#include "runtime/content.h"
#include "runtime/geometry.h"

namespace mg {

class Stage;
class Behaviour;
class Element;

// What Element::as<T>() looks for: a behaviour type names itself with MG_BEHAVIOUR_KIND
// (runtime/behaviour.h). The browser build has no RTTI, so no dynamic_cast.
struct BehaviourKind {
  const char* name;
};

enum class PointerKind { Press, Release, Tap };

struct PointerEvent {
  PointerKind kind;
  Point stagePoint;
  Element* target;   // the element hit
  Element* current;  // the element whose handler runs (target or an ancestor)
};
using PointerHandler = Callback<void(const PointerEvent&)>;

struct Filter {
  enum class Kind { Glow, Blur } kind = Kind::Glow;
  Color color{255, 255, 0, 255};
  double strength = 3;
  double blurX = 4, blurY = 4;
};

class Element : public std::enable_shared_from_this<Element> {
 public:
  // Build through Stage::create, which attaches the behaviour of the class.
  Element(Stage& stage, const ClassDef& def, std::string name);
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // Placement and look: plain fields, read and written directly.
  std::string name;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;   // can this element be the target of a press
  bool mouseChildren = true;  // can its children; when off, hits inside it target it
  bool buttonMode = false;    // the hand cursor
  bool tabEnabled = true;     // in the keyboard tab order
  std::vector<Filter> filters;
  std::string text;                       // shown by the class's dynamic text art
  std::map<std::string, double> numbers;  // named numeric properties (tweenable)

  double rotation() const { return rotation_; }
  void setRotation(double degrees);  // kept in (-180, 180]

  const ClassDef& def() const { return *def_; }
  const std::string& className() const { return def_->name; }
  Stage& stage() const { return *stage_; }
  Element* parent() const { return parent_; }
  // Which content child of its parent's class this is (its keys), or null.
  const ChildDef* childDef() const { return fromDef_; }
  bool onStage() const;  // attached, through its ancestors, to the stage's root
  const std::vector<std::shared_ptr<Element>>& children() const { return children_; }
  Element* child(std::string_view childName) const;
  // A dotted path of instance names below this element: "content.md5".
  Element* find(std::string_view path) const;
  std::string path() const;  // dotted instance names from the root

  // States, 1-based.
  int state() const { return state_; }
  int stateCount() const { return def_->stateCount; }
  std::string label() const { return def_->labelAt(state_); }
  bool playing() const { return playing_; }
  void gotoAndStop(int state);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int state);
  void gotoAndPlay(const std::string& label);
  void play() { setPlaying(def_->stateCount > 1); }
  void stop() { setPlaying(false); }
  // One step of a playing element, called by the stage each display tick.
  void advance();

  Behaviour* behaviour() const { return behaviour_.get(); }
  // The behaviour if it is a T (or derived from T), else nullptr.
  template <class T>
  T* as() const {
    static_assert(std::is_same_v<typename T::BehaviourKindOf, T>,
                  "a type found with as<T>() names itself with MG_BEHAVIOUR_KIND");
    return static_cast<T*>(behaviourAs(&T::kBehaviourKind));
  }
  void* behaviourAs(const BehaviourKind* kind) const;

  // Pointer handlers by key: registering a key again for the same kind changes nothing.
  void on(PointerKind kind, const std::string& key, PointerHandler fn);
  void off(PointerKind kind, const std::string& key);
  bool listens(PointerKind kind, const std::string& key) const;
  bool listens(PointerKind kind) const;
  // Arms a control the usual way: hand cursor, out of the tab order, handler on `kind`.
  void arm(PointerKind kind, const std::string& key, PointerHandler fn);

  // Geometry.
  Transform localTransform() const;
  Transform stageTransform() const;
  Rect ownBounds() const;    // own art of the current state, local units
  Rect stageBounds() const;  // own art and visible children, stage units
  Rect hitBounds() const;    // where the element answers the pointer, stage units
  bool hitTestObject(const Element& other) const {
    return stageBounds().intersects(other.stageBounds());
  }
  bool ownShapeContains(Point local) const;
  Point stageToLocal(Point p) const { return stageTransform().inverse().apply(p); }

  // Children added by code rather than by the class's states (e.g. a snow flake).
  Element* addChild(std::shared_ptr<Element> child);
  void removeChild(Element* child);
  void setChildIndex(Element* child, std::size_t index);

  // Runs the entry of a freshly built element: its state-1 script, then its children's.
  void runEntry();
  bool entryPending() const { return entryPending_; }

  // Runs this element's handlers for one event (the stage bubbles it up the tree).
  void dispatch(const PointerEvent& ev);

 private:
  friend class Stage;
  void enterState(int state);
  void syncChildren(std::vector<Element*>& built);
  void applyKeys(const ChildDef& def, Element& child) const;
  void runPendingChildEntries();
  void detach();
  void notifyRemoved();
  void setPlaying(bool on);
  // Adds `delta` to the playing count of this element and of every ancestor.
  void countPlaying(int delta);
  // Takes a parent (or, with null, leaves one), carrying this subtree's playing count along.
  void setParent(Element* parent);

  Stage* stage_;
  const ClassDef* def_;
  std::unique_ptr<Behaviour> behaviour_;
  Element* parent_ = nullptr;
  std::vector<std::shared_ptr<Element>> children_;
  const ChildDef* fromDef_ = nullptr;  // which content child this is, when it is one
  double rotation_ = 0;
  int state_ = 1;
  bool playing_ = false;
  // Elements playing in this subtree, this one included: the stage's tick and its idle test
  // skip every branch where it is 0 instead of walking the whole tree each frame.
  int playingBelow_ = 0;
  bool entryPending_ = true;
  unsigned moveSerial_ = 0;  // changes whenever the element enters a state
  std::map<PointerKind, std::vector<std::pair<std::string, PointerHandler>>> handlers_;
};

}  // namespace mg
