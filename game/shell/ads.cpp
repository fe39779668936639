/*
 * Runs the game's document states: onEnter hands each state to its set-up, which arms that
 * screen's controls, and their handlers change the play variables and jump to the next label. The
 * rooms share one set-up driven by a table, which leaves the arrow targets in Tstr, Rstr and Ustr
 * for the arrow handlers to read. A new game passes from the title through the instructions to the
 * hall, while Continue loads the save and goes straight to its room. Set-up for a play-through is
 * guarded by `once`, so whatever starts or resumes a game must clear that flag first.
 */
#include "game/shell/ads.h"

#include <stdexcept>

#include "game/game.h"
#include "game/inventory/inventory.h"
#include "game/shell/hint.h"
#include "game/shell/offers.h"
#include "game/shell/screens.h"
#include "game/shell/shell_parts.h"
#include "game/state/myvar.h"

namespace mg::game::shell {

namespace {

// The Up arrow in "f1" leads to "f2" like the one in "main": a shown arrow is never dead. "f1"
// sets that target itself, so it holds after a Continue straight into "f1" too.
constexpr RoomView kRooms[] = {
    {kMain, "main", "main", true, false, false, "f1", "f1", "f2"},
    {kF1, "f1", "f1", true, true, true, "main", "f2", "f2"},
    {kF2, "f2", "f1", true, true, false, "f1", "f3", nullptr},
    {kF3, "f3", "f1", true, true, false, "f2", "f4", nullptr},
    {kF4, "f4", "f1", true, true, false, "main", "main", nullptr},
};

}  // namespace

// Also serves as the test for whether a state is a room: onEnter and loadbtn_fun both rely on null
// for anything outside the table. The pointer goes into a constant table, so it stays valid and
// must not be freed.
const RoomView* roomView(int state) {
  for (const auto& r : kRooms)
    if (r.state == state) return &r;
  return nullptr;
}

Ads::Ads() = default;
Ads::~Ads() = default;

// Callers get a reference and need no null check: a stage without a root, or with a root of
// another class, throws instead.
Ads& Ads::of(const Behaviour& anyElementBehaviour) {
  Element* root = anyElementBehaviour.stage().root();
  Ads* ads = root ? root->as<Ads>() : nullptr;
  if (!ads) throw std::logic_error("no document controller on the stage");
  return *ads;
}

void Ads::log(const std::string& line) const {
  stage().log(line);
}

void Ads::onCreate() {
  // inventory() dereferences this pointer unchecked, so the inventory is built before the bindings
  // and everything else that could ask for it.
  inventory_ = std::make_unique<inventory::Inventory>(*this);
  bindFields();
  bindShellServices();
  inventory::bindInventoryOperations(*this);
  const Settings& s = stage().services().settings;
  bta = s.get("bta", "banner-unit");
  ita = s.get("ita", "interstitial-unit");
  mta = s.get("mta", "rewarded-unit");
  AdMobExample();
  RateBoxExample();
}

inventory::Inventory& Ads::inventory() {
  return *inventory_;
}

void Ads::onEnter(int state) {
  switch (state) {
    case kStartup:
      enterStartup();
      break;
    case kTitle:
      enterTitle();
      break;
    case kInstructions:
      enterInstructions();
      break;
    case kEnd:
      enterEnd();
      break;
    default:
      // Rooms are recognised by the table rather than by a case each; a state that is neither
      // listed above nor in the table gets no set-up.
      if (roomView(state)) enterRoom(state);
      break;
  }
}

// --- Input lock --------------------------------------------------------------------------------

void Ads::DisabledFunc() {
  stage().setInputEnabled(false);
}

void Ads::EnabledFunc() {
  stage().setInputEnabled(true);
}

// --- Helpers -----------------------------------------------------------------------------------

void Ads::armChild(Element* control, PointerKind kind, const std::string& op, void (Ads::*fn)()) {
  // A control missing from the current screen is skipped, which lets the set-ups arm by path
  // without testing each result.
  if (!control) return;
  control->arm(kind, op, [this, fn](const PointerEvent&) { (this->*fn)(); });
}

void Ads::deselect() {
  inventory().deselectIcons();
}

// --- Start-up, title, instructions, end --------------------------------------------------------

void Ads::enterStartup() {
  if (NetworkService* net = stage().services().network)
    for (const auto& i : net->interfaces())
      log(i.name + " active=" + (i.active ? "true" : "false"));
  isConnectionOn();
  subscribeNetwork();
  self().stop();
  // The display stretches the design area to the whole screen: the platform's part.
  gametimePause = gameStatus = timedeactive = gametimeStart = false;
  timeCnt = 0;
  subscribeLifecycle();
  bg_mut = ef_mut = false;
  zm = 0;
  Tstr = Rstr = Ustr = "";
  resetvaribl();
}

void Ads::enterTitle() {
  self().stop();
  armChild(el("play_btn"), PointerKind::Press, "playNow1", &Ads::play_fun);
  // Hides the new-game question, so a title entered again does not show it still open from an
  // earlier visit.
  newGameNo();
  if (Element* load = el("loadbtn")) {
    KeyValueStore* so = myVar(*this).so;
    // An empty or absent store puts Continue in state 1, unarmed. A recorded room, say lastFrame
    // 6, shows it in state 2 and arms it. A store that holds data but no lastFrame of at least 1
    // leaves the button as it stands.
    if (!so || so->size() == 0) {
      load->gotoAndStop(1);
    } else if (so->get("lastFrame").value_or(Value()).asInt() >= 1) {
      load->visible = true;
      load->gotoAndStop(2);
      armChild(load, PointerKind::Tap, "loadbtn_fun", &Ads::loadbtn_fun);
    }
  }
  armChild(el("menubtn1"), PointerKind::Press, "menubtnFun1", &Ads::menubtnFun1);
  armChild(el("menubg1.rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
  armChild(el("menubg1.more_btn"), PointerKind::Tap, "inst_fun", &Ads::inst_fun);
  armChild(el("menubg1.hm_btn"), PointerKind::Tap, "hm_fun", &Ads::hm_fun);
  armChild(el("rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
}

// Reads the store rather than the live variables, because on the title the question is what Play
// would erase. For example, lastFrame 5 with gameStatus false is in progress; the same room with
// gameStatus true is not.
bool Ads::savedGameInProgress() const {
  const KeyValueStore* so = myVar(*this).so;
  if (!so || so->size() == 0) return false;
  if (so->get("lastFrame").value_or(Value()).asInt() < 1) return false;
  // A game saved on its end screen is over: there is nothing left to lose.
  return !so->get("gameStatus").value_or(Value()).asBool();
}

void Ads::play_fun() {
  // Play clears the saved game at once, so over a game in progress it asks first.
  Element* ask = el("newGame");
  // Without a question to show, or without a game to lose, Play starts at once; otherwise nothing
  // is cleared until Yes is tapped.
  if (!ask || !savedGameInProgress()) return playNow1();
  ask->visible = true;
  armChild(el("newGame.yes_btn"), PointerKind::Tap, "newGameYes", &Ads::newGameYes);
  armChild(el("newGame.no_btn"), PointerKind::Tap, "newGameNo", &Ads::newGameNo);
}

void Ads::newGameYes() {
  newGameNo();
  playNow1();
}

void Ads::newGameNo() {
  if (Element* ask = el("newGame")) ask->visible = false;
}

void Ads::playNow1() {
  MyVar& mv = myVar(*this);
  // Both copies of the progress have to go: the live flags and the stored save. With the store
  // left alone, the title would go on offering the old game.
  mv.reset_fun();
  if (mv.so) mv.so->clear();
  if (Element* play = el("play_btn")) {
    // Takes the press off so that Play cannot start the new game a second time; enterTitle arms it
    // again under the same operation name.
    play->off(PointerKind::Press, "playNow1");
    play->buttonMode = false;
  }
  resetvaribl();
  gametimePause = gameStatus = false;
  gotoLabel("instrcutionpage");
}

void Ads::enterInstructions() {
  self().stop();
  EnabledFunc();
  armChild(el("menubtn1"), PointerKind::Press, "menubtnFun1", &Ads::menubtnFun1);
  armChild(el("more_btn"), PointerKind::Tap, "inst_fun", &Ads::inst_fun);
  armChild(el("next_btn"), PointerKind::Press, "nxtpage", &Ads::nxtpage);
  armChild(el("rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
}

void Ads::nxtpage() {
  gametimeStart = true;
  gameStatus = false;
  timeCnt = 0;
  ef_mut = false;
  myVar(*this).setFlag("monopen", true);
  showSmartBanner();
  initAds();
  gotoLabel("main");
}

void Ads::loadbtn_fun() {
  gametimeStart = true;
  gametimePause = false;
  // With the flag down, the room entered below runs the play-through set-up again, whichever room
  // it is.
  once = false;
  // The countdown goes on from the restored value; only its timer starts here.
  tInt.startRepeating(scheduler(), 1000, [this] { timerFun(); });
  showSmartBanner();
  // The save has to be loaded before lastFrame is read from MyVar below, since that value picks
  // the room to enter.
  loadFun();
  MyVar& mv = myVar(*this);
  mv.setFlag("monopen", true);
  // A saved game without a room view (its `lastFrame` lost to damage) goes on in the hall.
  const int room = static_cast<int>(mv.num("lastFrame"));
  // For example, a lastFrame of 6 resumes in "f2", while 0 or 9 is no room and falls back to state
  // 4, "main".
  self().gotoAndStop(roomView(room) ? room : 4);
}

void Ads::enterEnd() {
  self().stop();
  gametimeStart = false;
  gid.stop();
  tInt.stop();
  // Marks the play-through as over; once this value is in the store, savedGameInProgress answers
  // false and Play no longer asks first.
  gameStatus = true;
  if (SoundService* sound = stage().services().sound) sound->stopAll();
  // Everything stops; the way out earns its tune.
  playSound("fanfare");
  destroyAd();
  if (Element* t = el("total_txt")) t->text = std::to_string(score);
  armChild(el("again_btn"), PointerKind::Press, "playNow", &Ads::playNow);
  armChild(el("rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
}

// Unlike playNow1, which leads to the instructions, this goes back to the title. The store is
// cleared before the jump, so enterTitle finds it empty and shows Continue in state 1.
void Ads::playNow() {
  resetvaribl();
  gameStatus = false;
  MyVar& mv = myVar(*this);
  mv.reset_fun();
  if (mv.so) mv.so->clear();
  gametimeStart = false;
  destroyAd();
  gotoLabel("playpage");
}

// Does not touch timeCnt, the pause and status flags or the timers; callers set those themselves.
// Clearing `once` here is what makes the next room entry repeat the play-through set-up.
void Ads::resetvaribl() {
  array.clear();
  once = false;
  score = timerunss = 0;
  total = 63;
  backArray.clear();
  puzzlearry.clear();
  arr.clear();
  dummyarry.clear();
  clueArr = ValueList{Value(std::string())};
  objectTaken = ans = gesec = sub = mm = 0;
}

// --- Menus -------------------------------------------------------------------------------------

void Ads::menubtnFun1() {
  // Panels open and close by moving rather than by visibility: y 0 is open, and a negative y (-750
  // here, -700 for the in-game panel) is closed.
  if (Element* panel = el("menubg1")) panel->y = 0;
}

void Ads::hm_fun() {
  Element* panel = el("menubg1");
  if (panel) panel->y = -750;
  if (self().label() == "playpage") gotoLabel("playpage");
}

void Ads::menubtnFun() {
  playSound("button");
  deselect();
  // The pause lasts until menuTween clears it. Leaving through mg_btn keeps it set, and playNow1
  // or loadbtn_fun clears it when play starts again.
  gametimePause = true;
  if (Element* panel = el("menubg")) panel->y = 0;
}

void Ads::menuTween() {
  playSound("button");
  gametimePause = false;
  if (Element* panel = el("menubg")) panel->y = -700;
}

void Ads::mg_btn() {
  playSound("button");
  deselect();
  gametimeStart = false;
  destroyAd();
  if (SoundService* sound = stage().services().sound) sound->stopAll();
  tInt.stop();
  gid.stop();
  if (Element* panel = el("menubg")) panel->y = -700;
  // Saves before the jump, so the title reads the current progress when it decides about Continue.
  // `once` stays set here; both ways back into play, playNow1 and loadbtn_fun, clear it.
  saveFun();
  gotoLabel("playpage");
}

// --- Once-per-game set-up ----------------------------------------------------------------------

void Ads::coomonfunscalls() {
  // enterRoom calls this on every room entry, and twice for the hall, so repeated calls must cost
  // nothing. Without the guard each room change would start the background loop and the game clock
  // over.
  if (once) return;
  // The lock is a single switch, so one call here releases whatever an earlier screen or animation
  // left locked.
  EnabledFunc();
  once = true;
  startBackgroundLoop();
  gid.startRepeating(scheduler(), 1000, [this] { gametimer(); });
  if (Element* pannals = el("pannals")) pannals->buttonMode = true;
  armChild(el("menubtn"), PointerKind::Press, "menubtnFun", &Ads::menubtnFun);
  armChild(el("Right_btn"), PointerKind::Press, "Right_btnFun", &Ads::Right_btnFun);
  armChild(el("Left_btn"), PointerKind::Press, "Left_btnFun", &Ads::Left_btnFun);
  // enterRoom hides the Down button without arming it, so its press handler has to be set here.
  armChild(el("Down_btn"), PointerKind::Press, "Down_btnFun", &Ads::Down_btnFun);
  armChild(el("menubg.rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
  if (Element* n = el("ntxt")) n->gotoAndStop("end");
  inventory().same_obj_funs();
  inventory().inventrys();
  showSmartBanner();
  inventory().layOutOrderList();
  if (Element* n = el("ntxt")) n->gotoAndStop("end");
  inventory().inventrys();
  if (Element* offer = el("watch_vid")) offer->visible = false;
  armChild(el("walk_btn"), PointerKind::Tap, "walk_fun", &Ads::walk_fun);
  armChild(el("menubg.more_btn"), PointerKind::Tap, "inst_fun", &Ads::inst_fun);
  armChild(el("menubg.hm_btn"), PointerKind::Tap, "mg_btn", &Ads::mg_btn);
}

// --- Room views --------------------------------------------------------------------------------

void Ads::enterRoom(int state) {
  // The table result is dereferenced unchecked, so this may be called only with a room state;
  // onEnter tests that first.
  const RoomView& view = *roomView(state);
  self().stop();
  // The hall runs the set-up before its arrows are laid out; the call at the end then returns at
  // once. For a game continued in another room, that last call is the one that does the work.
  if (state == kMain) coomonfunscalls();
  // Every room view carries the Rate button, where the hall has it.
  armChild(el("rateBtn"), PointerKind::Press, "rateBoxFun", &Ads::rateBoxFun);
  MyVar& mv = myVar(*this);
  mv.setText("pframe", view.pframe);
  // Lays out one arrow: visibility is set either way, but the press is armed only when the arrow
  // is shown and has a handler. A hidden arrow keeps any press armed earlier.
  auto show = [&](const char* name, bool shown, const std::string& op, void (Ads::*fn)()) {
    Element* arrow = el(name);
    if (!arrow) return;
    arrow->visible = shown;
    if (shown && fn) armChild(arrow, PointerKind::Press, op, fn);
  };
  show("Left_btn", view.leftShown, "Left_btnFun", &Ads::Left_btnFun);
  show("Right_btn", view.rightShown, "Right_btnFun", &Ads::Right_btnFun);
  show("Up_btn", view.upShown, "Up_btnFun", &Ads::Up_btnFun);
  show("Down_btn", false, "", nullptr);
  Rstr = view.right;
  Tstr = view.left;
  // A null target keeps the previous one. Going from "f1" to "f2", for instance, changes Tstr to
  // "f1" and Rstr to "f3" while Ustr remains "f2".
  if (view.up) Ustr = view.up;
  // Kept in two places with different readers: loadbtn_fun takes the room from MyVar, while the
  // title and savedGameInProgress look in the store.
  mv.setNum("lastFrame", state);
  // Recorded in the store's data at once; it reaches the disk with the next save.
  if (mv.so) mv.so->set("lastFrame", Value(state));
  coomonfunscalls();
}

// The target is read at the time of the press, so one handler serves every room; in "f1" it leads
// to "f2", in "f2" to "f3".
void Ads::Right_btnFun() {
  log("right");
  if (Element* n = el("ntxt")) n->gotoAndStop("end");
  playSound("Button");
  inventory().prev();
  gotoLabel(Rstr);
}

void Ads::Left_btnFun() {
  playSound("Button");
  inventory().prev();
  if (Element* n = el("ntxt")) n->gotoAndStop("end");
  gotoLabel(Tstr);
}

void Ads::Up_btnFun() {
  playSound("Button");
  inventory().prev();
  gotoLabel(Ustr);
}

// Changes no document state, unlike the other arrows: it plays the sound and calls the inventory's
// prev(), and the room view stays.
void Ads::Down_btnFun() {
  playSound("Button");
  inventory().prev();
}

// --- Console -----------------------------------------------------------------------------------

void Ads::bindFields() {
  Fields& f = fields;
  f.bind("gametimeStart", gametimeStart);
  f.bind("gametimePause", gametimePause);
  f.bind("gameStatus", gameStatus);
  f.bind("timedeactive", timedeactive);
  f.bind("once", once);
  f.bind("score", score);
  f.bind("timerunss", timerunss);
  f.bind("timeCnt", timeCnt);
  f.bind("min", min);
  f.bind("sec", sec);
  f.bind("array", array);
  f.bind("bg_mut", bg_mut);
  f.bind("ef_mut", ef_mut);
  f.bind("Tstr", Tstr);
  f.bind("Rstr", Rstr);
  f.bind("Ustr", Ustr);
  f.bind("zm", zm);
  f.bind("total", total);
  // Timers are bound through a getter alone and read as whether they are running; starting and
  // stopping them stays with the code that owns them.
  f.bind("tInt", [this] { return Value(tInt.running()); });
  f.bind("gid", [this] { return Value(gid.running()); });
  f.bind("cleartimer", [this] { return Value(cleartimer.running()); });
  f.bind("adStatus", adStatus);
  f.bind("hasWifi", hasWifi);
  f.bind("bgSndObj", bgSndObj);
  f.bind("bgChannel", bgChannel);
  f.bind("subSoundObj", subSoundObj);
  f.bind("subSoundChannel", subSoundChannel);
  f.bind("bta", bta);
  f.bind("ita", ita);
  f.bind("mta", mta);
  // Lists need a pair of functions to convert to and from Value. Both capture the member by
  // reference, so a write through the console replaces the controller's own list.
  auto list = [&f](const std::string& name, ValueList& ref) {
    f.bind(
        name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asList(); });
  };
  list("backArray", backArray);
  list("puzzlearry", puzzlearry);
  list("arr", arr);
  list("dummyarry", dummyarry);
  list("clueArr", clueArr);
  f.bind("objectTaken", objectTaken);
  f.bind("ans", ans);
  f.bind("gesec", gesec);
  f.bind("sub", sub);
  f.bind("mm", mm);
  f.bind("ksk", ksk);
  f.bind("pFrame", pFrame);
  // These elements are held weakly and may be gone by the time they are read, so the getter locks
  // first and gives a path, or an empty text when nothing is left.
  auto element = [&f](const std::string& name, std::weak_ptr<Element>& ref) {
    f.bind(name, [&ref] {
      auto e = ref.lock();
      return Value(e ? e->path() : std::string());
    });
  };
  element("anothermov", anothermov);
  element("dummymovieclip", dummymovieclip);
  element("sizingMc", sizingMc);

  // Wraps a method without parameters; arguments given to the operation are ignored. playSound is
  // bound separately below because it needs its first argument, and does nothing without one.
  auto op = [&f, this](const std::string& name, void (Ads::*fn)()) {
    f.op(name, [this, fn](const ValueList&) { (this->*fn)(); });
  };
  op("DisabledFunc", &Ads::DisabledFunc);
  op("EnabledFunc", &Ads::EnabledFunc);
  f.op("playSound", [this](const ValueList& args) {
    if (!args.empty()) playSound(args[0].asText());
  });
  op("playNow1", &Ads::playNow1);
  op("play_fun", &Ads::play_fun);
  op("newGameYes", &Ads::newGameYes);
  op("newGameNo", &Ads::newGameNo);
  op("loadbtn_fun", &Ads::loadbtn_fun);
  op("nxtpage", &Ads::nxtpage);
  op("playNow", &Ads::playNow);
  op("menubtnFun1", &Ads::menubtnFun1);
  op("hm_fun", &Ads::hm_fun);
  op("menubtnFun", &Ads::menubtnFun);
  op("menuTween", &Ads::menuTween);
  op("mg_btn", &Ads::mg_btn);
  op("coomonfunscalls", &Ads::coomonfunscalls);
  op("resetvaribl", &Ads::resetvaribl);
  op("Left_btnFun", &Ads::Left_btnFun);
  op("Right_btnFun", &Ads::Right_btnFun);
  op("Up_btnFun", &Ads::Up_btnFun);
  op("Down_btnFun", &Ads::Down_btnFun);
  op("gametimer", &Ads::gametimer);
  op("timerFun", &Ads::timerFun);
  op("initAds", &Ads::initAds);
  op("saveFun", &Ads::saveFun);
  op("loadFun", &Ads::loadFun);
  op("isConnectionOn", &Ads::isConnectionOn);
  op("showSmartBanner", &Ads::showSmartBanner);
  op("showAdBottomCenter", &Ads::showAdBottomCenter);
  op("destroyAd", &Ads::destroyAd);
  op("preloadInterstitialAd", &Ads::preloadInterstitialAd);
  op("showInterstitialAd", &Ads::showInterstitialAd);
  op("showPendingInterstitial", &Ads::showPendingInterstitial);
  op("preloadRewardedVideoAd", &Ads::preloadRewardedVideoAd);
  op("showPendingRewardedVideo", &Ads::showPendingRewardedVideo);
  op("rateBoxFun", &Ads::rateBoxFun);
  op("showRatingsPageNow", &Ads::showRatingsPageNow);
  bindOffers();
}

void registerShell(BehaviourRegistry& registry) {
  registry.add<Ads>("Ads");
  registerScreens(registry);
  registerShellParts(registry);
  registerHint(registry);
  registerOffers(registry);
}

}  // namespace mg::game::shell
