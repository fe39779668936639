#pragma once
// The automation console: one command a line, on the virtual clock.
//
//   wait MS | tap PATH | press PATH | release | down X Y | move X Y | up X Y
//   get PATH | expect PATH VALUE | set PATH VALUE | call PATH [ARGS...]
//   background | foreground | network on|off | restart | screenshot FILE | tree [PATH]
//
// PATH starts at `Ads`, at `@Class` (its first instance on stage) or at a named object
// (`MyVar`, `Sound`). Queries print `PATH=value` on `out`.

#include <functional>
#include <iosfwd>
#include <string>

#include "tools/console/session.h"

namespace mg::console {

enum class Outcome { Ok = 0, ExpectFailed = 1, ScriptError = 2 };

// The longest `wait`: one virtual hour, stepped tick by tick (about 1.5 s on the title screen
// in a release build). Longer waits are several lines.
constexpr double kMaxWaitMs = 3'600'000;
// How deeply a `set` value's lists may nest; the game's own lists are flat.
constexpr int kMaxListDepth = 8;

// Where a tap on `e` lands on it: its centre if the pointer reaches it there, else a spot of a
// grid over its hit area. False when it is hidden, covered or out of reach.
bool aimAt(const Stage& stage, Element& e, Point& p);

class Console {
 public:
  explicit Console(Session& session) : session_(session) {}

  // Writes a PNG of the current frame; set by the renderer when there is one.
  std::function<bool(const std::string& file, std::string& error)> screenshot;

  // Runs a whole script; stops at the first failure, with the message on `err`.
  Outcome run(std::istream& in, std::ostream& out, std::ostream& err);
  // Runs one line; `error` says what went wrong.
  Outcome line(const std::string& text, std::ostream& out, std::string& error);

 private:
  struct Target;
  bool resolve(const std::string& path, Target& t, std::string& error);
  bool read(const std::string& path, std::string& value, std::string& error);
  void tree(const Element& e, int depth, std::ostream& out);

  Session& session_;
};

}  // namespace mg::console
