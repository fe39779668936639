#pragma once
// Things in a room that do nothing say so: a tap on a remark spot (a class named `Remark…`, its
// class text the words) shows one line under the room for two seconds. The spots lie under
// everything a player can use, so they only hear taps nothing else wanted; they change nothing,
// play nothing, show no hand and get no hint ring.

#include <string>

#include "runtime/behaviour.h"
#include "runtime/content.h"

namespace mg::game::shell {

class RemarkSpot : public Behaviour {
 public:
  void onEnter(int state) override;
};

// `remarkTxt`: the line on show, hidden again after `kShowMs`.
class RemarkCaption : public Behaviour {
  MG_BEHAVIOUR_KIND(RemarkCaption, Behaviour)

  static constexpr double kShowMs = 2000;
  void onEnter(int state) override;
  void show(const std::string& line);

 private:
  int generation_ = 0;  // which line the pending hide belongs to
};

// Every `Remark…` class of the library answers as a remark spot.
void registerRemarks(BehaviourRegistry& registry, const Library& library);

}  // namespace mg::game::shell
