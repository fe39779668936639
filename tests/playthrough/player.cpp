/*
 * Plays the game through its console as a player would, following the visits and steps of a plan.
 * A visit walks to a room or examines an item, opens the close-ups on its path, carries out its
 * steps, checks the flags they should set and closes everything again. Actions go out as console
 * lines that are also kept as a script, while element states are read straight from the stage to
 * decide what to tap next. After most taps the player must settle, since the next target counts
 * only once input is unlocked. The first failure sticks and turns later actions into no-ops, so
 * callers need not test every call.
 */
#include "tests/playthrough/player.h"

#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <set>

#include "game/shell/ads.h"

namespace mg::playthrough {

namespace {

// How far the item bar's content moves for one page, in the same units as the icons' y.
constexpr double kBarPage = 347;
constexpr double kBarTop = 90;  // the first slot of a page
// Design units: 44 CSS pixels, what phone makers ask of a control, on a 412-pixel-tall phone
// held sideways.
constexpr double kSmallestTap = 52;
constexpr double kPi = 3.14159265358979323846;

// A hidden ancestor hides everything below it, so the whole chain is checked. Alpha plays no part
// here: a faded element still counts as shown.
bool shown(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (!p->visible) return false;
  return e.onStage();
}

// Parents go in before their children and earlier siblings before later ones. Callers that take
// the last entry rely on this order to get the one drawn last.
void collect(Element& e, const std::string& cls, std::vector<Element*>& out) {
  if (e.className() == cls && shown(e)) out.push_back(&e);
  for (const auto& c : e.children()) collect(*c, cls, out);
}

// Searches depth first and leaves out e itself. A match deep under an earlier child wins over a
// direct child that comes later.
Element* shownDescendant(Element& e, const std::string& name) {
  for (const auto& c : e.children()) {
    if (c->name == name && shown(*c)) return c.get();
    if (Element* f = shownDescendant(*c, name)) return f;
  }
  return nullptr;
}

int depth(const Element& e) {
  int d = 0;
  for (const Element* p = e.parent(); p; p = p->parent()) ++d;
  return d;
}

// Only buttons that are shown and answer a tap count, so a close-up that cannot be closed just now
// adds nothing to the list.
void downButtons(Element& e, std::vector<Element*>& out) {
  for (const auto& c : e.children()) {
    if (c->name == "Down_btn" && shown(*c) && c->listens(PointerKind::Tap)) out.push_back(c.get());
    downButtons(*c, out);
  }
}

}  // namespace

// Loaded once, on the first call: later calls get the same House whatever directory they pass.
// Problems are gathered in its error text instead of being thrown, so the caller has to look there
// before playing.
const House& loadHouse(const std::string& contentDir) {
  static const House house = [&] {
    House h;
    LoadResult loaded = loadLibrary(contentDir + "/library", h.library);
    if (!loaded.ok) h.error = loaded.error;
    try {
      h.plan = plan::loadPlan(contentDir + "/plan");
      h.walkthrough = plan::walk(h.plan);
      if (!h.walkthrough.faults.empty() || !h.walkthrough.ended)
        h.error += "the plan's walkthrough does not reach the end screen";
    } catch (const plan::PlanError& e) {
      // Appended, so that a library error found earlier is not lost.
      h.error += e.what();
    }
    return h;
  }();
  return house;
}

std::vector<Element*> shownOfClass(const Stage& stage, const std::string& className) {
  std::vector<Element*> out;
  if (stage.root()) collect(*stage.root(), className, out);
  return out;
}

Player::Player(console::Session& session, const plan::Plan& plan)
    : session_(session), console_(session), plan_(plan) {}

// Keeps the first failure only, since those after it tend to be its consequences. The text in
// doing_ goes in front to tell where in the game it happened.
void Player::fail(const std::string& why) {
  if (failed()) return;
  failure_ = (doing_.empty() ? "" : doing_ + ": ") + why;
}

void Player::run(const std::string& line) {
  if (failed()) return;
  // Written before the line is run, so a line that fails is the last one in the script.
  script_ << line << "\n";
  std::ostringstream out;
  std::string error;
  if (console_.line(line, out, error) != console::Outcome::Ok) fail("'" + line + "': " + error);
}

void Player::waitMs(int ms) {
  run("wait " + std::to_string(ms));
}

// Reads a value without adding to the script. The console's answer is cut after its first '=' and
// its line end dropped, so "MyVar.door=true" gives "true"; an answer with no '=' gives an empty
// string.
std::string Player::get(const std::string& path) {
  std::ostringstream out;
  std::string error;
  if (console_.line("get " + path, out, error) != console::Outcome::Ok) {
    fail("cannot read " + path + ": " + error);
    return "";
  }
  std::string s = out.str();
  const size_t eq = s.find('=');
  s = eq == std::string::npos ? "" : s.substr(eq + 1);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Numbers the stretches of locked input and the ticks within each: a lock seen on three calls in a
// row reports ticks 0, 1 and 2 of one stretch. Call it only when whileLocked is set, as it is
// called here without a test.
void Player::watchLock() {
  const bool locked = !session_.stage().inputEnabled();
  if (locked && !wasLocked_) {
    ++stretch_;
    tick_ = 0;
  }
  wasLocked_ = locked;
  if (locked) whileLocked(stretch_, tick_++);
}

// Waits at least the given time, then until input is unlocked and no ad break is on, for up to 30
// seconds more. With a whileLocked watcher time passes in 16 ms steps so that it sees the
// animation; 300 ms then becomes 19 steps, 304 ms. Without one, coarser waits keep the script
// short.
void Player::settle(int atLeastMs) {
  constexpr int kStepMs = 16;
  if (whileLocked) {
    for (int t = 0; t < atLeastMs && !failed(); t += kStepMs) {
      watchLock();
      waitMs(kStepMs);
    }
  } else {
    waitMs(atLeastMs);
  }
  Stage& stage = session_.stage();
  for (int waited = 0; waited < 30000 && !failed();) {
    Element* brk = stage.root()->child("nMc");
    // An ad break holds the player up even while the stage accepts input.
    const bool adBreak = brk && brk->label() == "adv";
    if (stage.inputEnabled() && !adBreak) {
      // A player's finger comes a moment after the lock lifts, not in the same tick.
      if (whileLocked && waited > 0) waitMs(100);
      // The unlocking is noticed here and not by watchLock, so the flag is cleared by hand;
      // otherwise the next lock would be counted as part of this stretch.
      wasLocked_ = false;
      if (onScreen) onScreen(doing_);
      return;
    }
    if (whileLocked) watchLock();
    const int step = whileLocked ? kStepMs : 100;
    waitMs(step);
    waited += step;
  }
  // Also reached when something failed during the wait; fail then keeps the earlier reason.
  fail("input stayed locked for half a minute");
}

void Player::rest() {
  if (atRest && !failed()) atRest();
}

// Accepts null, so callers can pass the result of a lookup directly and get a failure that names
// what was missing. A control under the finger size is only recorded, not failed: one of 60 x 40
// is listed because its shorter side is below 52, and is still tapped.
bool Player::tap(Element* e, const std::string& what) {
  if (failed()) return false;
  if (!e) {
    fail("no " + what + " on show");
    return false;
  }
  Point p;
  if (!console::aimAt(session_.stage(), *e, p)) {
    fail(what + " (" + e->path() + ") is hidden, covered or out of reach");
    return false;
  }
  // On a phone the design area spans a hand's width: smaller than this, a finger misses.
  if (const Rect r = e->hitBounds(); std::min(r.w, r.h) < kSmallestTap)
    smallControls_.insert(e->className() + " " + e->name + " (" + e->path() +
                          ") is too small for a finger: " + formatReal(r.w) + " x " +
                          formatReal(r.h));
  // Aim by name where the name leads back to this element, else at the point itself.
  const std::string path = e->path();
  // The path without the root's name, as find starts below the root: "Ads.menubg.hm_btn" becomes
  // "menubg.hm_btn". The result is compared with e because siblings may share a name, and a tap by
  // name could then land on another element.
  const std::string below = path.substr(path.find('.') + 1);
  if (path.find('.') != std::string::npos && session_.stage().root()->find(below) == e) {
    run("tap " + path);
  } else {
    // Bare coordinates say nothing to a reader of the script, so a remark names the target.
    run("# " + what);
    run("down " + formatReal(p.x) + " " + formatReal(p.y));
    run("up " + formatReal(p.x) + " " + formatReal(p.y));
  }
  return !failed();
}

void Player::startNewGame() {
  doing_ = "new game";
  waitMs(8300);
  Element* root = session_.stage().root();
  tap(root->child("play_btn"), "Play");
  settle();
  tap(root->child("next_btn"), "Next");
  settle();
  if (!failed() && root->label() != "main") fail("the game opened on " + root->label());
}

// The root is looked up after the restart, so no element from before it is used.
void Player::leaveAndContinue() {
  doing_ = "leaving and continuing";
  run("background");
  run("restart");
  waitMs(8300);
  tap(session_.stage().root()->child("loadbtn"), "Continue");
  settle();
}

// Taps at most six arrows. The room is checked before each tap and once more after the last, so
// being there already costs nothing and an unknown room name ends in a failure.
void Player::walkTo(const std::string& room) {
  Element* root = session_.stage().root();
  // The rooms form a ring: the hall's left arrow leads on, every other room's right arrow.
  for (int i = 0; i < 6 && !failed(); ++i) {
    if (root->label() == room) return;
    tap(root->child(root->label() == "main" ? "Left_btn" : "Right_btn"), "room arrow");
    settle(300);
  }
  if (!failed() && root->label() != room) fail("cannot walk to " + room);
}

// Takes a set's name and a hotspot, such as "shelf m3", and splits at the first " m"; a set's own
// name must therefore not contain " m". State 2 of the hotspot means it is open.
void Player::openCloseUp(const std::string& setAndHotspot) {
  const size_t sp = setAndHotspot.find(" m");
  const plan::HotspotSet* set = plan_.set(setAndHotspot.substr(0, sp));
  if (!set || sp == std::string::npos) {
    fail("no hotspot set in '" + setAndHotspot + "'");
    return;
  }
  const std::vector<Element*> sets = shownOfClass(session_.stage(), set->className);
  if (sets.empty()) {
    fail("the " + set->name + " hotspot set is not on show");
    return;
  }
  const std::string hotspot = setAndHotspot.substr(sp + 1);
  Element* m = sets.back()->child(hotspot);
  if (!tap(m, set->name + " hotspot " + hotspot)) return;
  settle();
  if (!failed() && m->state() != 2) fail(set->name + " " + hotspot + " did not open");
  rest();
}

// Closes the examine panel first, then the close-ups from the innermost outwards. The buttons are
// collected anew on each pass because closing one changes what is shown. Success is noticed at the
// start of a pass, so eight passes allow for seven closings.
void Player::closeAll() {
  Element* root = session_.stage().root();
  Element* panel = root->child("panel");
  if (panel && panel->state() != 1) {
    tap(panel->child("btn"), "the examine panel's Close button");
    settle();
  }
  for (int i = 0; i < 8 && !failed(); ++i) {
    std::vector<Element*> downs;
    // A Down_btn directly under the root belongs to no close-up. Counting it would keep the list
    // from emptying while it is shown.
    for (const auto& c : root->children())
      if (c->name != "Down_btn") downButtons(*c, downs);
    if (downs.empty()) return;
    Element* deepest = downs.front();
    for (Element* d : downs)
      if (depth(*d) > depth(*deepest)) deepest = d;
    tap(deepest, "a close-up's Down button");
    settle();
  }
  fail("the close-ups do not close");
}

// Scrolls the bar to the icon's page before tapping it, as an icon on another page is out of
// reach. State 2 of the icon means selected.
void Player::select(int item) {
  Element* root = session_.stage().root();
  Element* content = root->find("pannals.content");
  Element* icon = content ? content->child("md" + std::to_string(item)) : nullptr;
  if (!icon) {
    fail("no icon for item " + std::to_string(item));
    return;
  }
  // The content's y when the icon's page is in view. An icon at y 500 gives floor((500 - 90) /
  // 347) = 1, so the content has to stand at -347; one at 90 is on page 0.
  const double want = -kBarPage * std::floor((icon->y - kBarTop) / kBarPage);
  for (int i = 0; i < 6 && !failed() && std::abs(content->y - want) > 0.5; ++i) {
    // Up_Arr is the arrow that takes the content to a smaller y, towards later pages.
    tap(root->find(content->y > want ? "pannals.Up_Arr" : "pannals.Down_Arr"), "bar arrow");
    settle(1000);
  }
  if (!tap(icon, "icon of item " + std::to_string(item))) return;
  settle();
  if (!failed() && icon->state() != 2) fail("item " + std::to_string(item) + " is not selected");
}

// Tapping the icon of an examinable item also opens the panel, so selecting is all it takes; state
// 1 is the closed panel.
void Player::examine(int item) {
  select(item);
  Element* panel = session_.stage().root()->child("panel");
  if (!failed() && (!panel || panel->state() == 1))
    fail("item " + std::to_string(item) + " opens no examine state");
}

// The path starts with a room or with "examine 12", where the number is the item. Entries after a
// room are close-ups, opened one inside the other; after an examined item they are not opened.
void Player::play(const plan::Visit& visit) {
  if (failed() || visit.path.empty()) return;
  doing_ = "";
  for (const std::string& p : visit.path) doing_ += (doing_.empty() ? "" : " > ") + p;
  run("# " + doing_);
  const std::string& first = visit.path.front();
  if (first.rfind("examine ", 0) == 0) {
    examine(std::stoi(first.substr(8)));
  } else {
    walkTo(first);
    for (size_t i = 1; i < visit.path.size(); ++i) openCloseUp(visit.path[i]);
  }
  // Kept apart because doing_ is rewritten for each step, and a failure should name both the visit
  // and the step.
  const std::string where = doing_;
  for (const plan::Step& s : visit.steps) {
    if (failed()) return;
    doing_ = where + ": " + s.text;
    run("# " + s.text);
    doStep(s);
  }
  doing_ = where + ": closing";
  settle(500);  // a player watches what the last step did before leaving
  closeAll();
}

// A name ending in "-set" is looked up among the hotspot sets, any other among the plan's
// elements. The stage is searched after an enclosing puzzle has been opened, so that what it
// reveals is found.
Element* Player::elementOf(const plan::Step& step) {
  std::string cls;
  const std::string setSuffix = "-set";
  if (step.element.size() > setSuffix.size() &&
      step.element.compare(step.element.size() - setSuffix.size(), setSuffix.size(), setSuffix) ==
          0) {
    if (const plan::HotspotSet* set =
            plan_.set(step.element.substr(0, step.element.size() - setSuffix.size())))
      cls = set->className;
  } else if (const plan::Element* pe = plan_.element(step.element)) {
    cls = pe->className;
    // What stands inside a puzzle's zoomed state needs that state open.
    if (pe->at.kind == plan::Place::Kind::Inside && shownOfClass(session_.stage(), cls).empty())
      if (const plan::Element* outer = plan_.element(pe->at.element))
        if (auto o = shownOfClass(session_.stage(), outer->className); !o.empty())
          openZoom(o.back());
  }
  const std::vector<Element*> found = shownOfClass(session_.stage(), cls);
  if (found.empty()) {
    fail(step.element + " (" + cls + ") is not on show");
    return nullptr;
  }
  return found.back();
}

// Tries the name as a path first, then any shown descendant of that name, for up to 30 tries 100
// ms apart. Null comes back after a failure, and tap copes with that.
Element* Player::control(Element* e, const std::string& name) {
  if (!e) return nullptr;
  // A player waits a moment for what an animation is about to show.
  for (int i = 0; i < 30 && !failed(); ++i) {
    if (Element* c = e->find(name); c && shown(*c)) return c;
    if (Element* c = shownDescendant(*e, name)) return c;
    waitMs(100);
  }
  fail("no control " + name + " on show in " + e->path());
  return nullptr;
}

// Carries out one step and then requires each flag it sets to read "true", which is how a tap that
// did nothing comes to light.
void Player::doStep(const plan::Step& step) {
  const plan::Action& a = *step.action;
  Element* e = elementOf(step);
  if (!e) return;
  // Held for the step: solving may take the element off the stage.
  const std::shared_ptr<Element> keep = e->shared_from_this();
  switch (a.kind) {
    case plan::Action::Kind::Take:
    case plan::Action::Kind::Tap:
      tap(control(e, a.control), a.control);
      settle();
      break;
    case plan::Action::Kind::Use:
      // Shown small, a box opens before anything goes into it.
      if (!shownDescendant(*e, a.control)) openZoom(e);
      if (wrongItemsFirst) tryWrongItem(step, e);
      select(a.item);
      // Comes after select, which takes game time in which the board may have started to move
      // again.
      waitForStill(e);
      tap(control(e, a.control), a.control);
      settle();
      break;
    case plan::Action::Kind::Solve:
      if (const plan::Element* pe = plan_.element(step.element)) solve(*pe, e);
      settle();
      break;
    case plan::Action::Kind::See:
    case plan::Action::Kind::Auto:
      settle(500);
      break;
  }
  for (const std::string& flag : a.sets)
    if (!failed() && get("MyVar." + flag) != "true") fail("flag " + flag + " is not set");
  rest();
}

// Checks that an item that does not fit changes no flag and stays in the bar. It is skipped when
// no such item is held, marked by 0. With 3, 7 and 9 held, 7 fitting and 9 examinable, item 3 is
// tried.
void Player::tryWrongItem(const plan::Step& step, Element* e) {
  const plan::Action& a = *step.action;
  // Items for every Use action of the element are left out, not just this step's, since another of
  // its actions could rightly take them.
  std::set<int> fits;
  if (const plan::Element* pe = plan_.element(step.element))
    for (const plan::Action& other : pe->actions)
      if (other.kind == plan::Action::Kind::Use) fits.insert(other.item);
  const auto* ads = session_.stage().root()->as<game::shell::Ads>();
  Element* panel = session_.stage().root()->child("panel");
  const bool examining = panel && panel->state() != 1;
  int wrong = 0;
  for (int id : ads->array) {
    const plan::Item* item = plan_.item(id);
    // Outside the examine panel, an examinable item would open it over the target.
    if (!fits.count(id) && item && (examining || item->examine == 0)) wrong = id;
  }
  if (!wrong || failed()) return;
  run("# first the wrong item " + std::to_string(wrong));
  select(wrong);
  waitForStill(e);
  tap(control(e, a.control), a.control);
  settle();
  for (const std::string& flag : a.sets)
    if (!failed() && get("MyVar." + flag) != "false")
      fail("item " + std::to_string(wrong) + " set " + flag);
  const std::vector<int>& held = ads->array;
  if (!failed() && std::find(held.begin(), held.end(), wrong) == held.end())
    fail("item " + std::to_string(wrong) + " was used up where it does not fit");
}

// Returns at once if there is no board. After 1000 waits of 16 ms it gives up without failing and
// leaves the verdict to the tap that follows.
void Player::waitForStill(Element* e) {
  // A moving board (the token throw's) takes an item only while it stands still.
  Element* board = e->child("fish");
  for (int i = 0; board && board->playing() && i < 1000 && !failed(); ++i) waitMs(16);
}

void Player::openZoom(Element* e) {
  // A puzzle shown small opens its zoomed state first (the rotation lock through `w2`, the
  // ending's button panel through `mm`).
  for (int i = 0; e->playing() && i < 300 && !failed(); ++i) waitMs(16);  // an animation ends first
  // Only the first opener that is shown and acts as a button is tapped. If there is none, nothing
  // happens and nothing fails, so this can be called without knowing whether a zoomed state
  // exists.
  for (const char* opener : {"cc", "w2", "mm"})
    if (Element* o = e->child(opener); o && shown(*o) && o->buttonMode) {
      tap(o, opener);
      settle(300);
      rest();
      return;
    }
}

void Player::solve(const plan::Element& pe, Element* e) {
  openZoom(e);
  if (pe.wheels) solveWheels(*pe.wheels, e);
  if (pe.buttons) solveButtons(*pe.buttons, e);
  if (pe.dials) solveDials(*pe.dials, e);
  if (pe.tiles) solveTiles(e);
  if (pe.swap) solveSwap(*pe.swap, e);
  if (pe.crank) solveCrank(e);
}

// Taps until done holds, checking before each tap and after the last, so exactly `most` taps are
// allowed. A control that has gone counts as finished, because solving a puzzle may remove it; the
// step's flags tell whether it really was solved.
void Player::tapUntil(Element* e, const std::string& name,
                      const std::function<bool(const Element&)>& done, int most, int pauseMs) {
  for (int t = 0; !failed(); ++t) {
    // Found anew each time: a puzzle may rebuild its children, or open and drop them, on a tap.
    Element* c = shownDescendant(*e, name);
    if (!c || done(*c)) return;
    if (t == most) {
      fail(name + " is not right after " + std::to_string(most) + " taps");
      return;
    }
    tap(c, name);
    settle(pauseMs);
  }
}

// Wheel k + 1 is the child "d1", "d2" and so on, and its state is the face it shows. One tap per
// face is a full turn, so a wheel still wrong after that cannot be set.
void Player::solveWheels(const plan::Wheels& w, Element* e) {
  for (size_t k = 0; k < w.solution.size() && !failed(); ++k) {
    const int want = w.solution[k];
    const int faces = w.faces.empty() ? 99 : static_cast<int>(w.faces.size());
    tapUntil(
        e, "d" + std::to_string(k + 1), [want](const Element& d) { return d.state() == want; },
        faces, 50);
  }
  if (!w.checkButton.empty()) tap(control(e, w.checkButton), w.checkButton);
}

// Spells the answer with button names from left to right: "LRL" with buttons L and R takes three
// taps. Where several names match, the later in the list is used. Names must not be empty, or the
// position would not advance.
void Player::solveButtons(const plan::Buttons& b, Element* e) {
  for (size_t pos = 0; pos < b.answer.size() && !failed();) {
    const std::string* next = nullptr;
    for (const std::string& n : b.names)
      if (b.answer.compare(pos, n.size(), n) == 0) next = &n;
    if (!next) {
      fail("the buttons cannot spell " + b.answer.substr(pos));
      return;
    }
    tap(control(e, *next), *next);
    settle(50);
    pos += next->size();
  }
}

// A dial is right when its rotation rounds to 0. Those marked as not needing a turn are skipped,
// while a dial without a mark is handled as if it needed one.
void Player::solveDials(const plan::Dials& d, Element* e) {
  for (size_t i = 0; i < d.names.size() && !failed(); ++i)
    if (i >= d.turns.size() || d.turns[i])
      tapUntil(
          e, d.names[i], [](const Element& dial) { return std::lround(dial.rotation()) == 0; }, 18,
          400);
}

// Tiles are counted from "d1" up to the first number not on show, so their numbers must have no
// gap. State 1 is a tile set right.
void Player::solveTiles(Element* e) {
  for (int k = 1; !failed() && shownDescendant(*e, "d" + std::to_string(k)); ++k)
    tapUntil(
        e, "d" + std::to_string(k), [](const Element& t) { return t.state() == 1; }, 8, 20);
}

// Searches breadth first over whole arrangements, where entry k is the state shown by piece "m"
// plus k + 1. Going from {2, 1, 3} to {1, 2, 3} with the first two places adjacent takes one swap:
// tap m1, then m2. If the pieces are right already, nothing is tapped.
void Player::solveSwap(const plan::Swap& s, Element* e) {
  // The shortest row of neighbour swaps from what the pieces show now to the solution.
  std::vector<int> now;
  for (size_t k = 1; k <= s.solution.size(); ++k) {
    Element* piece = control(e, "m" + std::to_string(k));
    if (!piece) return;
    now.push_back(piece->state());
  }
  // For each arrangement reached, the one before it and the pair of places swapped; the start
  // points to itself.
  std::map<std::vector<int>, std::pair<std::vector<int>, std::pair<int, int>>> from;
  std::queue<std::vector<int>> todo;
  from[now] = {now, {-1, -1}};
  todo.push(now);
  while (!todo.empty() && !from.count(s.solution)) {
    const std::vector<int> cur = todo.front();
    todo.pop();
    for (size_t a = 0; a < s.neighbours.size(); ++a)
      for (int b1 : s.neighbours[a]) {
        std::vector<int> next = cur;
        std::swap(next[a], next[b1 - 1]);
        if (from.emplace(next, std::make_pair(cur, std::make_pair(int(a), b1 - 1))).second)
          todo.push(next);
      }
  }
  if (!from.count(s.solution)) {
    fail("no row of swaps reaches the solution");
    return;
  }
  std::vector<std::pair<int, int>> moves;
  // Followed back from the solution, so each move goes in at the front to come out in playing
  // order.
  for (std::vector<int> at = s.solution; at != now; at = from[at].first)
    moves.insert(moves.begin(), from[at].second);
  for (auto [a, b] : moves)
    for (int piece : {a, b}) {
      const std::string name = "m" + std::to_string(piece + 1);
      tap(control(e, name), name);
      // The first tap only picks a piece; the longer pause after the second gives the swap time to
      // finish before the next pair.
      settle(piece == a ? 50 : 600);
    }
}

// Drags the handle round its parent's origin with the pointer held down. 144 steps of 10 degrees
// make four full turns at most.
void Player::solveCrank(Element* e) {
  Element* handle = control(e, "hand1");
  if (!handle) return;
  Point p;
  if (!console::aimAt(session_.stage(), *handle, p)) {
    fail("the crank's handle is out of reach");
    return;
  }
  const Point origin = handle->parent()->stageTransform().apply(Point{0, 0});
  double angle = std::atan2(p.y - origin.y, p.x - origin.x);
  // At least 40 units, where a step of 10 degrees is about 7 units long, so rounding to whole
  // units still leaves each move a clear turn.
  const double radius = std::max(40.0, std::hypot(p.x - origin.x, p.y - origin.y));
  run("down " + formatReal(p.x) + " " + formatReal(p.y));
  // Clockwise in small steps: every move turns the handle one notch on.
  Point q = p;
  for (int i = 0; i < 144 && !failed() && session_.stage().pointerIsDown(); ++i) {
    angle += 10 * kPi / 180;
    q = {std::round(origin.x + radius * std::cos(angle)),
         std::round(origin.y + radius * std::sin(angle))};
    run("move " + formatReal(q.x) + " " + formatReal(q.y));
    waitMs(16);
    // The crank is done once its handle has left the stage or no longer takes a press.
    if (!handle->onStage() || !handle->listens(PointerKind::Press)) break;
  }
  // Sent however the loop ended, so that the pointer is not left down for the next tap.
  run("up " + formatReal(q.x) + " " + formatReal(q.y));
}

}  // namespace mg::playthrough
