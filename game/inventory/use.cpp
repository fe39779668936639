/*
 * Gives targets one way to ask about, consume, keep or refuse the selected item, by forwarding to
 * the inventory that Ads holds. Callers test the selection first, since useSelected and
 * keepSelected do not check it here.
 */
#include "game/inventory/use.h"

#include "game/inventory/inventory.h"
#include "game/shell/ads.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::inventory {

namespace {
constexpr double kShakeDegrees = 12;
}  // namespace

bool isSelected(const Behaviour& any, int id) {
  return shell::Ads::of(any).inventory().isSelected(id);
}

int selectedItem(const Behaviour& any) {
  return shell::Ads::of(any).inventory().selectedItem();
}

void useSelected(const Behaviour& any) {
  shell::Ads& ads = shell::Ads::of(any);
  ads.playSound("use");
  ads.inventory().coomonremo();
}

void keepSelected(const Behaviour& any) {
  shell::Ads& ads = shell::Ads::of(any);
  ads.playSound("use");
  ads.inventory().prev();
}

void refuse(const Behaviour& any) {
  shell::Ads& ads = shell::Ads::of(any);
  const int id = ads.inventory().selectedItem();
  if (!id) return;
  ads.playSound("no");
  Element* icon = ads.el("pannals.content.md" + std::to_string(id));
  if (!icon) return;
  // A head shake of the icon, 240 ms, back upright: no layout, selection or lock is touched.
  Tweens& tweens = any.tweens();
  std::weak_ptr<Element> held = icon->shared_from_this();
  // Swings to 12, -12, 12 and 0 degrees over 40, 80, 80 and 40 ms. The weak pointer lets the icon
  // disappear midway: the next swing then does nothing and the chain ends.
  auto swing = [&tweens, held](double to, double ms, Callback<void()> then) {
    if (auto e = held.lock()) tweens.to(*e, ms, {{"rotation", to}}, Ease::SineInOut, then);
  };
  swing(kShakeDegrees, 40, [swing] {
    swing(-kShakeDegrees, 80,
          [swing] { swing(kShakeDegrees, 80, [swing] { swing(0, 40, nullptr); }); });
  });
}

}  // namespace mg::game::inventory
