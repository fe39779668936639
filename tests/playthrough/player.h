#pragma once
// Plays the house plan's walkthrough on the real game, the way a player would: arrows to walk,
// taps on hotspots, presses on pick-ups, icons chosen in the bar (paging to them), items used on
// their hit areas, wheels, buttons, dials, tiles, pieces and cranks worked by taps and drags.
// Every action goes through the automation console, and the lines played are kept, so a failed
// run can be replayed with `morrowgate --headless --script FILE`.

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/plan/progression.h"
#include "runtime/content.h"
#include "tools/console/console.h"

namespace mg::playthrough {

class Player {
 public:
  Player(console::Session& session, const plan::Plan& plan);

  // From the title screen into the hall of a new game.
  void startNewGame();
  // Sends the game to the background (where it saves), ends it as a kill would, starts it again
  // and continues the saved game from the title screen.
  void leaveAndContinue();
  // One visit of the walkthrough: walk there, open its close-ups, do its steps, close them.
  void play(const plan::Visit& visit);

  // Before each item is used, tries a held item that does not fit there, which must change
  // nothing: no flag set, the item still held.
  bool wrongItemsFirst = false;

  // Called once every 16 ms while the input lock is on, from the first moment the player finds
  // it on after his action: `stretch` numbers the locked stretches of the game, `tick` counts
  // within one. With it set, the player waits in steps of 16 ms.
  std::function<void(int stretch, int tick)> whileLocked;
  // Called each time the player has opened a close-up or a zoomed view, or done a step, and the
  // game has settled.
  std::function<void()> atRest;
  // The step under way, in the walkthrough's words.
  const std::string& doing() const { return doing_; }

  // Empty while all went well; else what went wrong, naming the step.
  const std::string& failure() const { return failure_; }
  // The console lines played so far.
  std::string script() const { return script_.str(); }
  void run(const std::string& line);
  void waitMs(int ms);
  // A value as the console's `get` prints it.
  std::string get(const std::string& path);

  // Waits until input is on again and no ad break covers the room.
  void settle(int atLeastMs = 100);

  // Hears of every screen the player has waited for, named by the step under way.
  std::function<void(const std::string& where)> onScreen;
  // Controls tapped that are too small for a finger, one line each; the game goes on.
  const std::set<std::string>& smallControls() const { return smallControls_; }

 private:
  bool failed() const { return !failure_.empty(); }
  void fail(const std::string& why);
  bool tap(Element* e, const std::string& what);

  void walkTo(const std::string& room);
  void openCloseUp(const std::string& setAndHotspot);
  void closeAll();
  void examine(int item);
  void select(int item);

  void doStep(const plan::Step& step);
  Element* elementOf(const plan::Step& step);
  Element* control(Element* e, const std::string& name);
  void tryWrongItem(const plan::Step& step, Element* e);
  void waitForStill(Element* e);
  void watchLock();
  void rest();
  void openZoom(Element* e);
  void solve(const plan::Element& pe, Element* e);
  // Taps control `name` of `e` until `done` holds of it, at most `most` times.
  void tapUntil(Element* e, const std::string& name,
                const std::function<bool(const Element&)>& done, int most, int pauseMs);
  void solveWheels(const plan::Wheels& w, Element* e);
  void solveButtons(const plan::Buttons& b, Element* e);
  void solveDials(const plan::Dials& d, Element* e);
  void solveTiles(Element* e);
  void solveSwap(const plan::Swap& s, Element* e);
  void solveCrank(Element* e);

  console::Session& session_;
  console::Console console_;
  const plan::Plan& plan_;
  std::ostringstream script_;
  std::string failure_;
  std::string doing_;  // the step under way, for messages
  std::set<std::string> smallControls_;
  bool wasLocked_ = false;
  int stretch_ = -1, tick_ = 0;
};

// The content library, the house plan and the walkthrough the finishing check finds on it,
// loaded once for the test program. `error` says what failed, if anything did.
struct House {
  Library library;
  plan::Plan plan;
  plan::Walkthrough walkthrough;
  std::string error;
};
const House& loadHouse(const std::string& contentDir);

// Every element of `className` standing on stage and shown (it and all its ancestors visible),
// outermost first.
std::vector<Element*> shownOfClass(const Stage& stage, const std::string& className);

}  // namespace mg::playthrough
