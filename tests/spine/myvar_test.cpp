/*
 * Checks the table that lists the MyVar fields and the object that holds their values. The table
 * tests fix its order, its size and the kinds of the fields that stand out; the object tests walk
 * the same table or pick names from it, set values by name and read them back. A value is fitted
 * to its field's kind, a number outside the field's range reads as the start value, and an unknown
 * name reads as empty. The log lines count as part of the result.
 */
#include "game/state/myvar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "platform/headless/headless.h"

namespace mg::game {
namespace {

TEST(MyVarTable, SavedFieldsComeFirstInWritingOrder) {
  const auto& table = myVarTable();
  std::set<std::string> names;
  std::size_t saved = 0;
  bool seenUnsaved = false;
  for (const auto& f : table) {
    // insert reports false for a name already in the set, so a doubled entry is caught by name.
    EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
    if (f.saved) {
      // Saved fields must form one unbroken run at the front: once an unsaved one has been seen, a
      // later saved one fails.
      EXPECT_FALSE(seenUnsaved) << f.name << " is saved but follows a never-saved field";
      ++saved;
    } else {
      seenUnsaved = true;
    }
  }
  EXPECT_EQ(saved, 217u);
  EXPECT_EQ(table.size(), 217u + 17u);
  // The head and the tail of the writing order, where a slip would show first.
  const char* head[] = {"lastFrame", "TopCount", "TopCount1", "HitClip", "stone_taken"};
  for (std::size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(table[i].name, head[i]);
  const char* tail[] = {"IconCount", "IconCount1", "IconCount2", "IconCount3"};
  // The 217 saved fields take indexes 0 to 216, so the last four start at 213; the 17 unsaved ones
  // follow from 217.
  for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(table[213 + i].name, tail[i]);
}

// poision_hit and poison_hit are two separate saved fields; merging the spellings would lose a
// key.
TEST(MyVarTable, KindsOfTheFieldsThatAreNotFlags) {
  struct Case {
    const char* name;
    MyVarField::Kind kind;
    bool saved;
  } cases[] = {
      {"lastFrame", MyVarField::Int, true},       {"TopCount", MyVarField::Int, true},
      {"TopCount1", MyVarField::Int, true},       {"HitClip", MyVarField::Flag, true},
      {"IconCount", MyVarField::Real, true},      {"IconCount3", MyVarField::Real, true},
      {"pframe", MyVarField::Text, false},        {"ZoomCount", MyVarField::Text, false},
      {"total", MyVarField::Int, false},          {"ClueCount", MyVarField::Int, false},
      {"screenDismiss", MyVarField::Flag, false}, {"poision_hit", MyVarField::Flag, true},
      {"poison_hit", MyVarField::Flag, true},     {"wheeldone", MyVarField::Flag, true},
  };
  for (const auto& c : cases) {
    auto it = std::find_if(myVarTable().begin(), myVarTable().end(),
                           [&](const MyVarField& f) { return f.name == c.name; });
    ASSERT_NE(it, myVarTable().end()) << c.name;
    EXPECT_EQ(it->kind, c.kind) << c.name;
    EXPECT_EQ(it->saved, c.saved) << c.name;
  }
}

TEST(MyVar, StartsAtTheStartValuesAndResetsToThem) {
  headless::StreamLog log(nullptr);
  MyVar fresh(nullptr, &log);
  MyVar used(nullptr, &log);
  // Moves every field of one object off its start value, so a field that the reset passes over
  // shows up in the comparison below.
  for (const auto& f : myVarTable()) {
    switch (f.kind) {
      case MyVarField::Flag:
        EXPECT_FALSE(fresh.flag(f.name)) << f.name;
        used.setFlag(f.name, true);
        break;
      case MyVarField::Int:
      case MyVarField::Real:
        EXPECT_EQ(fresh.num(f.name), f.name == "total" ? 63 : 0) << f.name;
        used.setNum(f.name, 5);
        break;
      case MyVarField::Text:
        EXPECT_EQ(fresh.text(f.name), "") << f.name;
        used.setText(f.name, "f1");
        break;
    }
  }
  used.reset_fun();
  for (const auto& f : myVarTable()) EXPECT_EQ(used.get(f.name), fresh.get(f.name)) << f.name;
  // An unknown name would leave a line, so this also shows that the names in the table can be
  // looked up.
  EXPECT_TRUE(log.lines.empty());
}

TEST(MyVar, ValuesTakeTheKindOfTheirField) {
  MyVar mv;
  // The field decides the kind, not the value put in: 6.0 in an Int field reads as 6, 2 in a Real
  // one as 2.0, and 1 in a Flag as true.
  mv.put("lastFrame", Value(6.0));
  EXPECT_EQ(mv.get("lastFrame"), Value(6));
  mv.put("IconCount", Value(2));
  EXPECT_EQ(mv.get("IconCount"), Value(2.0));
  mv.put("key_taken", Value(1));
  EXPECT_EQ(mv.get("key_taken"), Value(true));
  mv.put("pframe", Value("main"));
  EXPECT_EQ(mv.get("pframe"), Value("main"));
  // The console reaches the same values by name.
  EXPECT_EQ(mv.fields.get("pframe"), Value("main"));
  EXPECT_TRUE(mv.fields.set("hint7", Value(true)));
  EXPECT_TRUE(mv.flag("hint7"));
  EXPECT_EQ(mv.fields.fieldNames().size(), myVarTable().size());
}

TEST(MyVar, ANumberOutOfItsRangeReadsAsTheStartValueWithOneLine) {
  const double inf = std::numeric_limits<double>::infinity();
  // lastFrame takes 0 and 6 but not 1, so its range has a gap. total falls back to 63, not 0,
  // because that is its start value.
  struct Case {
    const char* name;
    Value put;
    Value reads;
    bool logged;
  } cases[] = {
      {"lastFrame", Value(6), Value(6), false},        {"lastFrame", Value(0), Value(0), false},
      {"lastFrame", Value(1), Value(0), true},         {"lastFrame", Value(9), Value(0), true},
      {"lastFrame", Value(INT64_MAX), Value(0), true}, {"lastFrame", Value(-1e300), Value(0), true},
      {"TopCount", Value(13), Value(13), false},       {"TopCount", Value(-1), Value(0), true},
      {"TopCount1", Value(1e300), Value(0), true},     {"total", Value(INT64_MAX), Value(63), true},
      {"IconCount", Value(3.0), Value(3.0), false},    {"IconCount", Value(-inf), Value(0.0), true},
      {"IconCount2", Value(1e9), Value(0.0), true},
  };
  // A new object and log for each row keep the line count to this one put.
  for (const auto& c : cases) {
    headless::StreamLog log(nullptr);
    MyVar mv(nullptr, &log);
    mv.put(c.name, c.put);
    EXPECT_EQ(mv.get(c.name), c.reads) << c.name << " " << format(c.put);
    ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.name << " " << format(c.put);
    if (c.logged) {
      EXPECT_EQ(log.lines[0], "MyVar: " + std::string(c.name) + " " + formatBrief(c.put) +
                                  " is out of range; it reads as " + format(c.reads));
    }
  }
}

TEST(MyVar, AnUnknownNameLogsOnceAndReadsEmpty) {
  headless::StreamLog log(nullptr);
  MyVar mv(nullptr, &log);
  EXPECT_FALSE(mv.flag("key_takne"));
  // Differs from TopCount in the case of one letter, which is enough to make it unknown.
  EXPECT_EQ(mv.num("Topcount"), 0);
  EXPECT_EQ(mv.text("frame"), "");
  mv.setFlag("keytaken", true);
  EXPECT_FALSE(mv.flag("keytaken"));
  // Five calls, five lines: flag, num, text, then the set and the read of keytaken. Repeating a
  // bad name logs again.
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], "MyVar has no field 'key_takne'");
  EXPECT_EQ(log.lines[1], "MyVar has no field 'Topcount'");
  EXPECT_EQ(log.lines[3], "MyVar has no field 'keytaken'");
}

}  // namespace
}  // namespace mg::game
