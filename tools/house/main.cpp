// Prints docs/house.md, the readable house plan, from content/plan: where everything stands, the
// clues, the mends and the walkthrough the progression walk finds.
//   house PLAN_DIR                 prints the page
//   house PLAN_DIR --check FILE    exits 1 unless FILE is exactly that page
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "game/plan/plan.h"
#include "game/plan/progression.h"

namespace {

using namespace mg::plan;

// The separator goes in only once out holds text, so an empty list gives an empty string and empty
// entries at the front leave no stray separator: {"", "a"} gives "a", while {"a", "", "b"} gives
// "a, , b".
std::string join(const std::vector<std::string>& v, const std::string& sep = ", ") {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

std::string code(const std::string& s) {
  return "`" + s + "`";
}

// The same entries once each, in order, with how often they came: "5 token (5 times)".
std::vector<std::string> counted(const std::vector<std::string>& v) {
  // Two containers are needed because the map sorts its keys: once keeps the order in which
  // entries first came, times keeps the totals.
  std::vector<std::string> once;
  std::map<std::string, int> times;
  for (const std::string& s : v)
    if (times[s]++ == 0) once.push_back(s);
  // The count is looked up with the bare entry before the suffix is added; the lengthened text
  // would be a different key. {"5 token", "3 key", "5 token"} becomes {"5 token (2 times)", "3
  // key"}.
  for (std::string& s : once)
    if (times[s] > 1) s += " (" + std::to_string(times[s]) + " times)";
  return once;
}

// An empty list gives an empty string rather than an empty pair of backticks, and callers rely on
// that for blank cells.
std::string codes(const std::vector<std::string>& v, const std::string& sep = ", ") {
  std::vector<std::string> out;
  for (const std::string& s : v) out.push_back(code(s));
  return join(out, sep);
}

// The lookup result is dereferenced directly, so id must belong to an item of this plan.
std::string itemRef(const Plan& plan, int id) {
  return std::to_string(id) + " " + plan.item(id)->name;
}

// What an element hands out and takes, in one short cell.
std::string trade(const Plan& plan, const std::vector<Action>& actions) {
  // Three lists are filled in one pass, so the cell reads needs, gives, sets whatever order the
  // actions come in. An element without actions ends as an empty string, which houseDoc tests
  // before it adds a note.
  std::vector<std::string> needs, gives, sets;
  for (const Action& a : actions) {
    if (a.kind == Action::Kind::Take) gives.push_back(itemRef(plan, a.item));
    if (a.kind == Action::Kind::Use) needs.push_back(itemRef(plan, a.item));
    // Flags set by a Take are left out of the cell; those of a Use or any other kind are listed.
    // Unlike the items, they are not run through counted, so a flag set by two actions shows
    // twice.
    if (a.kind != Action::Kind::Take)
      for (const std::string& f : a.sets) sets.push_back(f);
  }
  std::vector<std::string> parts;
  if (!needs.empty()) parts.push_back("needs " + join(counted(needs)));
  if (!gives.empty()) parts.push_back("gives " + join(counted(gives)));
  if (!sets.empty()) parts.push_back("sets " + codes(sets));
  return join(parts, "; ");
}

// Contents are found by comparing places, so p must be filled in the same way as the places in the
// plan. Nested hotspot sets come before the elements that stand there.
std::string hotspotCell(const Plan& plan, const Place& p) {
  std::vector<std::string> out;
  for (const HotspotSet& s : plan.sets)
    if (s.at == p) out.push_back(s.role + " holder " + code(s.holderClass));
  for (const Element* e : plan.at(p)) out.push_back(e->role);
  return out.empty() ? "nothing" : join(out);
}

// Builds the whole page as one string from the plan and its walkthrough alone. The same input has
// to give the same text, since --check compares it exactly; anything that varies between runs,
// such as a time or a path, would break that check.
std::string houseDoc(const Plan& plan, const Walkthrough& w) {
  std::ostringstream o;
  o << "# The house plan\n\n"
    << "Generated from `content/plan/*.json` by `tools/house` (`house content/plan > "
       "docs/house.md`); a test\n"
    << "fails when this page and the plan drift apart, so change the plan and regenerate. The "
       "finishing\n"
    << "check (`tests/plan`) walks the same data.\n\n"
    << "The finishing check plays a new game on the plan: it opens every close-up whose hotspot "
       "is\n"
    << "armed, takes what lies there, uses held items on their targets and works each puzzle once "
       "its\n"
    << "flags are set and its items held, until nothing more can be done. It fails, naming the "
       "item,\n"
    << "hotspot or puzzle, when\n\n"
    << "- an item, a step of an element or the end screen can never be reached;\n"
    << "- a hotspot's disarm condition comes to hold while its close-up still holds something "
       "undone\n"
    << "  (a player who closed it then would be locked out);\n"
    << "- a close-up shuts for good while it still shows the clue to a puzzle not yet solved;\n"
    << "- a puzzle's mechanism cannot be worked (a sequence its buttons cannot spell, a wheel "
       "without\n"
    << "  the solution's face, a dial that never comes upright, a swap order out of reach).\n\n";

  o << "## Room views\n\n| Room view | State | Room | Outer hotspot set | Loose in the room |\n"
    << "|---|---|---|---|---|\n";
  for (const Room& r : plan.rooms) {
    // A room is identified by its label alone; the fields that belong to other kinds of place stay
    // empty or zero so that the comparison with s.at can succeed.
    Place p{Place::Kind::Room, r.label, "", 0, 0, ""};
    std::vector<std::string> sets, loose;
    for (const HotspotSet& s : plan.sets)
      if (s.at == p) {
        // A set can hand out items through its own actions, apart from any element. Each one is
        // appended to the set's entry with a leading comma, so the text continues the set's name.
        std::string own;
        for (const Action& a : s.actions)
          if (a.kind == Action::Kind::Take)
            own += ", with " + itemRef(plan, a.item) + " in its own state";
        sets.push_back(s.role + " " + code(s.className) + own);
      }
    for (const Element* e : plan.at(p)) loose.push_back(e->role);
    o << "| " << r.label << " | " << r.state << " | " << r.name << " | "
      << (sets.empty() ? "none" : join(sets)) << " | " << (loose.empty() ? "nothing" : join(loose))
      << " |\n";
  }

  o << "\n## Hotspot sets and their close-ups\n\n"
    << "A hotspot no longer opens once every flag of its disarm condition is set; one with an "
       "arming\n"
    << "condition opens only once all of that is set. Every close-up's contents are spent by the "
       "time it\n"
    << "shuts (the finishing check proves it).\n";
  for (const HotspotSet& s : plan.sets) {
    o << "\n### " << s.role << " `" << s.className << "`\n\n"
      << (s.inner() ? "Inner set, counter `TopCount1`, in the close-up "
                    : "Outer set, counter `TopCount`, in room view ")
      << s.at.text() << ", held by `" << s.holderClass << "`";
    if (!s.alsoHides.empty())
      o << "; also hides " << codes(s.alsoHides) << " while a close-up is open";
    o << ".\n\n| Hotspot | Disarm condition | Arming condition | The close-up holds "
         "|\n|---|---|---|---|\n";
    for (const Hotspot& h : s.hotspots) {
      // A close-up is identified by the set's name together with the hotspot number, so equal
      // numbers in different sets stay apart.
      Place p{Place::Kind::Hotspot, "", s.name, h.number, 0, ""};
      // A missing disarm condition is spelled out as "none", while a missing arming condition
      // leaves its cell blank.
      o << "| m" << h.number << " | " << (h.disarm.empty() ? "none" : codes(h.disarm, " and "))
        << " | " << (h.arm.empty() ? "" : codes(h.arm, " and ")) << " | " << hotspotCell(plan, p)
        << " |\n";
    }
  }

  struct Family {
    const char* key;
    const char* title;
  };
  // The array order is the order of the tables. An element is listed here only if its family
  // equals one of these keys, so a new family needs its own entry.
  const Family families[] = {{"target", "Item-use targets"},
                             {"pickup", "Pick-up spots"},
                             {"view", "State views and input-locking animations"},
                             {"puzzle", "Puzzles, clue pages and clue marks"}};
  o << "\n## Where every element stands\n";
  for (const Family& f : families) {
    o << "\n### " << f.title
      << "\n\n| Element | Class | Stands in | Takes and gives |\n|---|---|---|---|\n";
    for (const Element& e : plan.elements) {
      if (e.family != f.key) continue;
      std::string cell = trade(plan, e.actions);
      // For an element that reads flags, this replaces the cell from trade instead of adding to
      // it. The note is then appended to whichever text stands, with ". " between them only if
      // there is any.
      if (!e.reads.empty()) cell = "shows " + codes(e.reads);
      if (!e.note.empty()) cell += (cell.empty() ? "" : ". ") + e.note;
      // A panelState of zero counts as none and adds nothing to the class.
      std::string cls =
          code(e.className) + (e.panelState ? " state " + std::to_string(e.panelState) : "");
      o << "| " << e.role << " | " << cls << " | " << e.at.text() << " | " << cell << " |\n";
    }
  }
  o << "\nThe hotspot sets' own pick-ups: ";
  // These pick-ups belong to sets, not elements, so the tables above cannot show them; a sentence
  // lists them instead.
  std::vector<std::string> own;
  for (const HotspotSet& s : plan.sets)
    for (const Action& a : s.actions)
      if (a.kind == Action::Kind::Take)
        own.push_back(code(a.control) + " (" + itemRef(plan, a.item) + ") in the " + s.role);
  o << join(own, "; ") << ".\n";

  o << "\n## Clues\n\nWhat the player sees that gives each solution. Values are wheel states as "
       "the wheels'\n"
    << "faces show them, or the letter-digit pairs of a sequence in tapping order.\n\n"
    << "| Puzzle | Solution | Needs first | Where it shows, and what |\n|---|---|---|---|\n";
  // Clues are stored with the element that shows them and name the puzzle they serve, so each
  // puzzle searches the clues of every element, itself included.
  for (const Element& p : plan.elements) {
    std::vector<std::string> shown;
    for (const Element& c : plan.elements)
      for (const Clue& clue : c.clues)
        if (clue.forElement == p.id) {
          std::string values = clueValues(plan, clue);
          shown.push_back(c.role + " (" + c.at.text() + "): " + clue.shows +
                          (values.empty() ? "" : " — " + values));
        }
    // An element that no clue points to gets no row.
    if (shown.empty()) continue;
    std::string how, gates;
    for (const Action& a : p.actions) {
      if (a.kind == Action::Kind::Solve) {
        // With several Solve actions the last solution is the one kept, while the flags of all of
        // them gather in gates.
        how = solution(p, a.control);
        for (const std::string& f : a.after) gates += (gates.empty() ? "" : ", ") + code(f);
      }
    }
    // Without a solution text the row falls back on the items used. Its gates are then worked out
    // afresh, keeping only flags that must come from elsewhere: if one action waits for A and sets
    // B, and the next waits for B and sets C, only A is listed.
    if (how.empty()) {
      std::vector<std::string> uses;
      for (const Action& a : p.actions)
        if (a.kind == Action::Kind::Use) uses.push_back(itemRef(plan, a.item));
      if (!uses.empty()) how = "use " + join(counted(uses));
      std::vector<std::string> made, before;
      for (const Action& a : p.actions) made.insert(made.end(), a.sets.begin(), a.sets.end());
      // The counts over vectors drop repeats yet keep the order in which the flags are first
      // needed.
      for (const Action& a : p.actions)
        for (const std::string& f : a.after)
          if (!std::count(made.begin(), made.end(), f) &&
              !std::count(before.begin(), before.end(), f))
            before.push_back(f);
      gates = codes(before);
    }
    // The clues are joined with a break tag because a Markdown table row has to stay on one line.
    o << "| " << p.role << " | " << how << " | " << gates << " | " << join(shown, "<br>") << " |\n";
  }

  o << "\n## Mends\n\nWhere the plan departs from the original design because that design could "
       "not be finished.\n\n";
  // The element mends come from the plan; the closing entry on disarm conditions is fixed text, so
  // the section is never empty.
  for (const Element& e : plan.elements)
    if (!e.mend.empty()) o << "- **" << e.role << "**: " << e.mend << "\n";
  o << "- **Disarm conditions.** Read literally, a done flag in a condition would put the element "
       "that\n"
    << "  sets it in that close-up, and seven elements would need two close-ups that do not nest. "
       "The plan\n"
    << "  reads them as the game's progression needs: the taken flag of an item that lies in a "
       "pick-up\n"
    << "  puts that pick-up in the close-up; a done flag, or the taken flag of an item made "
       "elsewhere,\n"
    << "  names the moment after which the close-up's contents (usually that puzzle's clue) are "
       "spent.\n";

  o << "\n## Items\n\n| Id | Item | Taken flag | From | Used at | Examine state "
       "|\n|---|---|---|---|---|---|\n";
  for (const Item& i : plan.items) {
    // Items that are never handed out keep a row, so their ids remain visible in the table. The
    // row is written by hand and must keep the same six columns as the header.
    if (!i.handedOut()) {
      o << "| " << i.id << " | (icon only) | | never handed out | | |\n";
      continue;
    }
    std::vector<std::string> uses;
    for (const ItemUse& u : i.usedAt) uses.push_back(u.at + " (" + code(u.flag) + ")");
    // Being used up is reported separately from the ordinary uses, with the flag that triggers it
    // and the removal, and comes last in the cell.
    if (!i.usedUpBy.empty())
      uses.push_back("used up by " + i.usedUpBy + " when " + code(i.usedUpWhen) + " (" +
                     code(i.removal) + ")");
    o << "| " << i.id << " | " << i.name << " | " << codes(i.taken) << " | " << i.from << " | "
      << join(uses, "; ") << " | " << (i.examine ? std::to_string(i.examine) : "") << " |\n";
  }

  o << "\n## Walkthrough\n\nFound by the finishing check from a new game: " << w.taken.size()
    << " items taken, " << w.stepCount() << " steps over " << w.visits.size()
    << " visits, never more than " << w.mostHeld << " items in the bar at once"
    << (w.ended ? ", ending with the end screen" : "") << ".\n\n";
  int n = 0;
  for (const Visit& v : w.visits) {
    o << ++n << ". **" << join(v.path, " › ") << "**:";
    // The first step follows the bold path after a space, later ones after a semicolon.
    for (size_t k = 0; k < v.steps.size(); ++k) o << (k ? "; " : " ") << v.steps[k].text;
    o << ".\n";
  }
  // Faults become part of the page and do not change the exit status: a plan with faults still
  // prints, and --check passes if the file holds the same faults.
  if (!w.faults.empty()) {
    o << "\n## Faults\n\n";
    for (const std::string& f : w.faults) o << "- " << f << "\n";
  }
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  // The argument count is tested first, so argv[2] is read only when it exists. Wrong usage exits
  // with 2, apart from the 1 used for a mismatch or a plan error.
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--check")) {
    std::cerr << "usage: house PLAN_DIR [--check FILE]\n";
    return 2;
  }
  try {
    const Plan plan = loadPlan(argv[1]);
    // The page is complete before anything is printed, so a PlanError thrown while loading or
    // walking leaves standard output empty instead of half a page.
    const std::string page = houseDoc(plan, walk(plan));
    if (argc == 2) {
      std::cout << page;
      return 0;
    }
    // A file that cannot be opened reads as empty text, which never equals the page, so it is
    // reported as a mismatch and exits with 1.
    std::ifstream in(argv[3]);
    std::stringstream file;
    file << in.rdbuf();
    // The comparison is exact, down to spaces and the final newline.
    if (file.str() == page) return 0;
    std::cerr << argv[3] << " does not match the plan; regenerate it with: house " << argv[1]
              << " > " << argv[3] << "\n";
    return 1;
  } catch (const PlanError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
