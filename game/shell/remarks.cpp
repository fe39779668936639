/*
 * A tap on a remark spot finds the one caption element by name and hands it the spot's class text,
 * which the caption shows and later hides by timer.
 */
#include "game/shell/remarks.h"

#include "game/shell/ads.h"

namespace mg::game::shell {

namespace {
constexpr const char* kCaptionClass = "RemarkCaption";
}  // namespace

void RemarkSpot::onEnter(int) {
  self().stop();
  self().arm(PointerKind::Tap, "remark", [this](const PointerEvent&) {
    if (Element* c = Ads::of(*this).el("remarkTxt"))
      if (auto* caption = c->as<RemarkCaption>()) caption->show(self().def().text);
  });
  self().buttonMode = false;
}

void RemarkCaption::onEnter(int) {
  self().stop();
}

void RemarkCaption::show(const std::string& line) {
  self().text = line;
  self().visible = true;
  // With taps at 0 and 1500 ms, the first timer fires at 2000, finds 1 against 2 and leaves the
  // newer line up.
  const int generation = ++generation_;
  after(kShowMs, [this, generation] {
    if (generation == generation_) self().visible = false;
  });
}

void registerRemarks(BehaviourRegistry& registry, const Library& library) {
  registry.add<RemarkCaption>(kCaptionClass);
  for (const auto& [name, def] : library.classes())
    if (name.rfind("Remark", 0) == 0 && name != kCaptionClass) registry.add<RemarkSpot>(name);
}

}  // namespace mg::game::shell
