/*
 * Runs automation scripts against a Session: a line loses its comment, is split into words, and
 * its first word picks the command. A dotted path is resolved to a Target, an element or a named
 * object's Fields plus a member name, which the commands then read, write or call. Element
 * attributes are tried before Fields, so an attribute hides a field of the same name. Paths are
 * resolved afresh for each command, because handlers and restarts can change the stage between
 * lines. Of the commands here, only `wait` advances the virtual clock.
 */
#include "tools/console/console.h"

#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace mg::console {

namespace {

// Runs of whitespace count as one break, so a blank line gives an empty list and a carriage return
// at the line's end never sticks to the last word.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Everything after the first `n` words, as written (a value may hold spaces).
std::string rest(const std::string& line, int n) {
  // Each turn skips the blanks before a word and then the word, leaving `pos` on the blank after
  // it. For "set Ads.text  a b" and n = 2 the result is "a b"; spaces inside the value are kept.
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  size_t b = line.find_first_not_of(" \t", pos);
  if (b == std::string::npos) return "";
  // Lines read from a file with CRLF endings still carry the carriage return; dropping it here
  // lets `expect` match such a value.
  size_t e = line.find_last_not_of(" \t\r");
  return line.substr(b, e - b + 1);
}

// A '#' opens a comment only at the start of the line or after a blank, so "a#b" stays whole.
// There is no quoting: "set Ads.text No #1" is cut to "set Ads.text No ".
std::string stripComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

// The whole word must be used up: "12ms" stops at 2 of 4 characters and is refused. std::stod
// throws on text without a number and on overflow, which becomes false; "nan" and "inf" parse but
// fail the finite test. `out` may have changed even when the answer is false.
bool number(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

}  // namespace

// For a named object `element` is null; for an element without a behaviour `fields` is null. Both
// pointers are borrowed from the stage or the session, so a Target must not outlive the command
// that resolved it.
struct Console::Target {
  Element* element = nullptr;  // the element named, or the owner of the member
  Fields* fields = nullptr;    // a named object's (or the element behaviour's) fields
  std::string member;          // empty when the path names the element itself
};

bool Console::resolve(const std::string& path, Target& t, std::string& error) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '.')) parts.push_back(part);
  // An empty path gives no parts at all, and ".x" gives an empty first one.
  if (parts.empty() || parts[0].empty()) {
    error = "empty path";
    return false;
  }
  Stage& stage = session_.stage();
  size_t i = 1;
  if (parts[0] == "Ads") {
    t.element = stage.root();
  } else if (parts[0][0] == '@') {
    t.element = stage.findClass(parts[0].substr(1));
    if (!t.element) {
      error = "no element of class '" + parts[0].substr(1) + "' on stage";
      return false;
    }
  } else if (Fields* f = session_.global(parts[0])) {
    // A named object has no children to walk, so exactly two parts are needed: "Sound.playing"
    // passes, "Sound" and "Sound.playing.x" do not.
    if (parts.size() != 2) {
      error = "'" + path + "': name one field of " + parts[0];
      return false;
    }
    t.fields = f;
    t.member = parts[1];
    return true;
  } else {
    error = "unknown object '" + parts[0] + "' (paths start at Ads, @Class, MyVar or Sound)";
    return false;
  }
  // Only the `Ads` branch can get here with null, when the stage has no root; the other branches
  // have already returned.
  if (!t.element) {
    error = "no document on stage";
    return false;
  }
  std::string walked = parts[0];
  // Goes down as long as a child answers to the name, so a child hides an attribute of the same
  // name. At most one part may be left over, as the member. In Ads.a.b.x with elements a and b,
  // the walk stops at i = 3 of 4 and x is the member; were b missing, it would stop at i = 2, and
  // 2 + 1 < 4 reports the error.
  for (; i < parts.size(); ++i) {
    Element* c = t.element->child(parts[i]);
    if (!c) break;
    t.element = c;
    walked += "." + parts[i];
  }
  if (i + 1 < parts.size()) {
    error = "no element '" + parts[i] + "' in '" + walked + "'";
    return false;
  }
  // Whether the member exists is not checked here; each command decides that for its own use.
  if (i < parts.size()) t.member = parts[i];
  if (t.element->behaviour()) t.fields = &t.element->behaviour()->fields;
  return true;
}

// False means the name is no attribute, which lets the caller go on to the Fields. `scale` reports
// scaleX alone, even when scaleY differs.
static bool attribute(const Element& e, const std::string& name, Value& out) {
  if (name == "state")
    out = Value(e.state());
  else if (name == "label")
    out = Value(e.label());
  else if (name == "visible")
    out = Value(e.visible);
  else if (name == "x")
    out = Value(e.x);
  else if (name == "y")
    out = Value(e.y);
  else if (name == "alpha")
    out = Value(e.alpha);
  else if (name == "rotation")
    out = Value(e.rotation());
  else if (name == "scale" || name == "scaleX")
    out = Value(e.scaleX);
  else if (name == "scaleY")
    out = Value(e.scaleY);
  else if (name == "text")
    out = Value(e.text);
  else if (name == "class")
    out = Value(e.className());
  else if (name == "playing")
    out = Value(e.playing());
  else if (name == "buttonMode")
    out = Value(e.buttonMode);
  else if (name == "onStage")
    out = Value(e.onStage());
  else if (name == "mouseEnabled")
    out = Value(e.mouseEnabled);
  else
    return false;
  return true;
}

// Takes fewer names than `attribute`: label, class, playing, buttonMode, onStage and mouseEnabled
// can be read but not written. The value must have passed attributeRefusal first, since the
// conversions here check nothing.
static bool setAttribute(Element& e, const std::string& name, const Value& v) {
  if (name == "state")
    e.gotoAndStop(static_cast<int>(v.asInt()));
  else if (name == "visible")
    e.visible = v.asBool();
  else if (name == "x")
    e.x = v.asReal();
  else if (name == "y")
    e.y = v.asReal();
  else if (name == "alpha")
    e.alpha = v.asReal();
  else if (name == "rotation")
    e.setRotation(v.asReal());
  else if (name == "scale")
    e.scaleX = e.scaleY = v.asReal();
  else if (name == "scaleX")
    e.scaleX = v.asReal();
  else if (name == "scaleY")
    e.scaleY = v.asReal();
  else if (name == "text")
    e.text = v.asText();
  else
    return false;
  return true;
}

// Element attributes take numbers (state a whole one), `visible` true or false, `text` anything.
static std::string attributeRefusal(const std::string& name, const Value& v) {
  auto no = [&](const char* want) {
    return "'" + name + "' wants " + want + ", not '" + formatBrief(v) + "'";
  };
  // The upper bound keeps the cast to int in setAttribute from overflowing.
  if (name == "state")
    return v.isInt() && v.asInt() >= 1 && v.asInt() <= INT_MAX ? "" : no("a state number");
  if (name == "visible") return v.isBool() ? "" : no("true or false");
  if (name == "text") return v.isList() ? no("a text") : "";
  bool number = v.isInt() || (v.isReal() && std::isfinite(v.asReal()));
  static const char* numeric[] = {"x", "y", "alpha", "rotation", "scale", "scaleX", "scaleY"};
  for (const char* n : numeric)
    if (name == n && !number) return no("a number");
  // A name that is no writable attribute also gets the empty answer, so `set` can go on to the
  // Fields and their own refusal.
  return "";
}

bool Console::read(const std::string& path, std::string& value, std::string& error) {
  Target t;
  if (!resolve(path, t, error)) return false;
  if (t.member.empty()) {
    error = "'" + path + "' is an element; name one of its attributes (state, x, visible, ...)";
    return false;
  }
  Value v;
  // Attributes and fields are both written by `format`, so `get` and `expect` see the same text
  // for a value.
  if (t.element && attribute(*t.element, t.member, v)) {
    value = format(v);
    return true;
  }
  if (t.fields) {
    if (auto f = t.fields->get(t.member)) {
      value = format(*f);
      return true;
    }
  }
  error = "'" + path + "': no attribute or field '" + t.member + "'";
  return false;
}

bool aimAt(const Stage& stage, Element& e, Point& p) {
  Rect r = e.hitBounds();
  p = r.centre();
  auto reaches = [&](Point q) {
    // The topmost element at the point is often a child of `e`, so the climb through the parents
    // counts a hit on any descendant as a hit on `e`.
    for (Element* h = stage.hitTest(q); h; h = h->parent())
      if (h == &e) return true;
    return false;
  };
  if (reaches(p)) return true;
  // Tries 7 by 7 inner points at eighths of the bounds, leaving out the edges, and takes the first
  // that reaches. With r.x = 100 and r.w = 80 the columns run from 110 to 170.
  for (int gy = 1; gy < 8; ++gy)
    for (int gx = 1; gx < 8; ++gx) {
      Point q{r.x + r.w * gx / 8, r.y + r.h * gy / 8};
      if (reaches(q)) {
        p = q;
        return true;
      }
    }
  // `p` still holds the centre here, and `tap` sends its events there even so.
  return false;
}

void Console::tree(const Element& e, int depth, std::ostream& out) {
  out << std::string(depth * 2, ' ') << (e.name.empty() ? "-" : e.name) << " (" << e.className()
      << ") state=" << e.state();
  if (!e.label().empty()) out << " label=" << e.label();
  out << " visible=" << (e.visible ? "true" : "false") << " x=" << formatReal(e.x)
      << " y=" << formatReal(e.y);
  if (!e.text.empty()) out << " text=" << e.text;
  out << "\n";
  for (const auto& c : e.children()) tree(*c, depth + 1, out);
}

// `error` must come in empty: `wait` and the pointer commands test it to see whether `need` has
// already written a message. Blank and comment-only lines are Ok. Only an `expect` with a
// differing value gives ExpectFailed; other failures are ScriptError.
Outcome Console::line(const std::string& raw, std::ostream& out, std::string& error) {
  std::string text = stripComment(raw);
  auto w = words(text);
  if (w.empty()) return Outcome::Ok;
  const std::string& cmd = w[0];
  Stage& stage = session_.stage();
  // `n` counts the command word too, so "wait 500" needs 2. Callers test it first in their
  // conditions, which keeps w[1] and w[2] from being read when they are absent.
  auto need = [&](size_t n, const char* usage) {
    if (w.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
  };

  if (cmd == "wait") {
    double ms = 0;
    if (!need(2, "wait MS") || !number(w[1], ms) || ms < 0 || ms > kMaxWaitMs) {
      if (error.empty())
        error = "wait wants a number of milliseconds from 0 to " + formatReal(kMaxWaitMs) +
                " (one hour; wait again for longer)";
      return Outcome::ScriptError;
    }
    session_.clock().advanceMs(ms);
    return Outcome::Ok;
  }
  if (cmd == "tap" || cmd == "press") {
    if (!need(2, "tap|press PATH")) return Outcome::ScriptError;
    Target t;
    if (!resolve(w[1], t, error)) return Outcome::ScriptError;
    if (!t.member.empty() || !t.element) {
      error = "'" + w[1] + "' is not an element";
      return Outcome::ScriptError;
    }
    Point p;
    // An element out of reach, or locked input below, is noted in the log but does not fail the
    // script; the events are sent all the same.
    bool reachable = aimAt(stage, *t.element, p);
    if (!reachable) session_.log().line("console: " + w[1] + " is hidden, covered or out of reach");
    // Handlers run by these events may take the element off the stage; this reference keeps it
    // alive through both.
    auto keep = t.element->shared_from_this();
    if (!stage.inputEnabled()) session_.log().line("console: input is locked");
    stage.pointerDown(p);
    // `press` leaves the pointer down until a later `release` or `up`.
    if (cmd == "tap") stage.pointerUp(p);
    return Outcome::Ok;
  }
  if (cmd == "release") {
    if (!need(1, "release")) return Outcome::ScriptError;
    stage.pointerUp(stage.pointer());
    return Outcome::Ok;
  }
  if (cmd == "down" || cmd == "move" || cmd == "up") {
    double x = 0, y = 0;
    if (!need(3, "down|move|up X Y") || !number(w[1], x) || !number(w[2], y)) {
      if (error.empty()) error = cmd + " wants two numbers";
      return Outcome::ScriptError;
    }
    if (cmd == "down")
      stage.pointerDown({x, y});
    else if (cmd == "move")
      stage.pointerMove({x, y});
    else
      stage.pointerUp({x, y});
    return Outcome::Ok;
  }
  if (cmd == "get") {
    if (!need(2, "get PATH")) return Outcome::ScriptError;
    std::string v;
    if (!read(w[1], v, error)) return Outcome::ScriptError;
    out << w[1] << "=" << v << "\n";
    return Outcome::Ok;
  }
  if (cmd == "expect") {
    if (w.size() < 2) {
      error = "usage: expect PATH VALUE";
      return Outcome::ScriptError;
    }
    // Taken from the line's text rather than its words, so inner spaces count. With no VALUE this
    // is empty, and the line then expects an empty value.
    std::string want = rest(text, 2);
    std::string v;
    if (!read(w[1], v, error)) return Outcome::ScriptError;
    // Compared as text, not as numbers, so VALUE must be spelt as `get` prints it.
    if (v != want) {
      error = "expected " + w[1] + "=" + want + ", got " + w[1] + "=" + v;
      return Outcome::ExpectFailed;
    }
    return Outcome::Ok;
  }
  if (cmd == "set") {
    if (w.size() < 3) {
      error = "usage: set PATH VALUE";
      return Outcome::ScriptError;
    }
    Target t;
    if (!resolve(w[1], t, error)) return Outcome::ScriptError;
    const std::string word = rest(text, 2);
    // Measured on the text, before parseValue builds any lists from it.
    if (listDepth(word) > kMaxListDepth) {
      error = "lists nest at most " + std::to_string(kMaxListDepth) + " deep";
      return Outcome::ScriptError;
    }
    Value v = parseValue(word);
    if (t.member.empty()) {
      error = "'" + w[1] + "' is an element; name an attribute to set";
      return Outcome::ScriptError;
    }
    if (t.element) {
      error = attributeRefusal(t.member, v);
      if (!error.empty()) return Outcome::ScriptError;
      // A read-only attribute such as `label` passes the refusal but is not set here, and falls
      // through to the behaviour's fields.
      if (setAttribute(*t.element, t.member, v)) return Outcome::Ok;
    }
    if (t.fields) {
      error = t.fields->refusal(t.member, v);
      if (!error.empty()) return Outcome::ScriptError;
      if (t.fields->set(t.member, v)) return Outcome::Ok;
    }
    error = "'" + w[1] + "' cannot be set";
    return Outcome::ScriptError;
  }
  if (cmd == "call") {
    if (w.size() < 2) {
      error = "usage: call PATH [ARGS...]";
      return Outcome::ScriptError;
    }
    Target t;
    if (!resolve(w[1], t, error)) return Outcome::ScriptError;
    ValueList args;
    // Arguments are split at blanks, unlike the value of `set`, so one argument cannot hold a
    // space.
    for (size_t i = 2; i < w.size(); ++i) {
      if (listDepth(w[i]) > kMaxListDepth) {
        error = "lists nest at most " + std::to_string(kMaxListDepth) + " deep";
        return Outcome::ScriptError;
      }
      args.push_back(parseValue(w[i]));
    }
    if (t.member.empty() || !t.fields || !t.fields->hasOp(t.member)) {
      error = "'" + w[1] + "' is not an operation";
      return Outcome::ScriptError;
    }
    // An operation may remove the element that owns the very fields it runs from. A named object
    // has no element to hold.
    auto keep = t.element ? t.element->shared_from_this() : nullptr;
    t.fields->call(t.member, args);
    return Outcome::Ok;
  }
  if (cmd == "background" || cmd == "foreground") {
    if (!need(1, "background|foreground")) return Outcome::ScriptError;
    if (cmd == "background")
      session_.lifecycle().deactivate();
    else
      session_.lifecycle().activate();
    return Outcome::Ok;
  }
  if (cmd == "network") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) {
      error = "usage: network on|off";
      return Outcome::ScriptError;
    }
    session_.network().setOnline(w[1] == "on");
    return Outcome::Ok;
  }
  if (cmd == "back") {
    if (!need(1, "back")) return Outcome::ScriptError;
    session_.lifecycle().key(Key::Back);
    return Outcome::Ok;
  }
  if (cmd == "restart") {
    if (!need(1, "restart")) return Outcome::ScriptError;
    // The `stage` reference taken at the top belongs to the game that ends here, so nothing may
    // use it after this call.
    session_.restart();
    return Outcome::Ok;
  }
  if (cmd == "screenshot") {
    if (!need(2, "screenshot FILE")) return Outcome::ScriptError;
    // Calling an empty std::function would throw, so its absence is reported as a script error
    // instead.
    if (!screenshot) {
      error = "screenshots need the renderer, which this build lacks";
      return Outcome::ScriptError;
    }
    if (!screenshot(w[1], error)) return Outcome::ScriptError;
    return Outcome::Ok;
  }
  if (cmd == "tree") {
    if (w.size() > 2) {
      error = "usage: tree [PATH]";
      return Outcome::ScriptError;
    }
    Element* e = stage.root();
    if (w.size() == 2) {
      Target t;
      if (!resolve(w[1], t, error)) return Outcome::ScriptError;
      if (!t.member.empty()) {
        error = "'" + w[1] + "' is not an element";
        return Outcome::ScriptError;
      }
      e = t.element;
    }
    // With no document on stage a bare `tree` prints nothing and is still Ok.
    if (e) tree(*e, 0, out);
    return Outcome::Ok;
  }
  error = "unknown command '" + cmd + "'";
  return Outcome::ScriptError;
}

Outcome Console::run(std::istream& in, std::ostream& out, std::ostream& err) {
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    // Fresh for each line, as `line` relies on an empty one.
    std::string error;
    Outcome o = line(text, out, error);
    // Flushed before any message goes to `err`, so what the line printed is out before its failure
    // is reported.
    out.flush();
    if (o != Outcome::Ok) {
      err << "line " << lineNo << ": " << error << "\n  (" << text << ")\n";
      return o;
    }
  }
  return Outcome::Ok;
}

}  // namespace mg::console
