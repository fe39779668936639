#pragma once
// Behaviour attached to an element class: entry scripts by state, handlers, exposed fields.

#include <map>
#include <memory>
#include <string>

#include "runtime/callback.h"
#include "runtime/element.h"
#include "runtime/fields.h"

namespace mg {

class Scheduler;
class Tweens;

class Behaviour {
 public:
  virtual ~Behaviour() = default;

  Element& self() const { return *self_; }
  Stage& stage() const;
  Scheduler& scheduler() const;
  Tweens& tweens() const;

  // Called once, when the element and its state-1 children are built (before any entry script).
  virtual void onCreate() {}
  // The entry script of a state.
  virtual void onEnter(int state) { (void)state; }
  // The element left the tree.
  virtual void onRemoved() {}
  // This behaviour as the type `kind` names, or nullptr (MG_BEHAVIOUR_KIND writes the override).
  virtual void* castTo(const BehaviourKind* kind) {
    (void)kind;
    return nullptr;
  }

  // Fields and operations reachable by name from the console.
  Fields fields;

  // A one-shot timer that dies with the element.
  void after(double ms, Callback<void()> fn);

 private:
  friend class Stage;
  Element* self_ = nullptr;
};

// Lets Element::as<Type>() find a behaviour of this type, or of a type derived from it that
// names itself too; Base is the behaviour type it derives from. Leaves the class public.
#define MG_BEHAVIOUR_KIND(Type, Base)                                               \
 public:                                                                            \
  using BehaviourKindOf = Type;                                                     \
  static inline const ::mg::BehaviourKind kBehaviourKind{#Type};                    \
  void* castTo(const ::mg::BehaviourKind* kind) override {                          \
    return kind == &kBehaviourKind ? static_cast<void*>(this) : Base::castTo(kind); \
  }

// Entry scripts kept as a table by state, for behaviours that are mostly scripts.
class ScriptedBehaviour : public Behaviour {
 public:
  void script(int state, Callback<void()> fn) { scripts_[state] = std::move(fn); }
  void onEnter(int state) override {
    auto it = scripts_.find(state);
    if (it != scripts_.end()) it->second();
  }

 private:
  std::map<int, Callback<void()>> scripts_;
};

// Which behaviour type serves which element class.
class BehaviourRegistry {
 public:
  using Factory = Callback<std::unique_ptr<Behaviour>()>;
  template <class T>
  void add(const std::string& className) {
    factories_[className] = [] { return std::make_unique<T>(); };
  }
  void add(const std::string& className, Factory f) { factories_[className] = std::move(f); }
  std::unique_ptr<Behaviour> create(const std::string& className) const {
    auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : it->second();
  }
  bool has(const std::string& className) const { return factories_.count(className) != 0; }
  const std::map<std::string, Factory>& all() const { return factories_; }

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace mg
