// The callbacks the game hands out: held by value like std::function, whether their captures are
// plain bytes kept inside or a string kept on the heap.
#include "runtime/callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace mg {
namespace {

TEST(Callback, CopiesAreIndependentAndAMoveLeavesTheSourceEmpty) {
  // A counter in its capture (kept inside) and a string (kept on the heap).
  Callback<int()> counter = [n = 0]() mutable { return ++n; };
  Callback<std::string(const std::string&)> greet =
      [hello = std::string(40, 'h')](const std::string& who) { return hello + who; };
  EXPECT_EQ(counter(), 1);
  Callback<int()> copy = counter;
  EXPECT_EQ(copy(), 2);
  EXPECT_EQ(counter(), 2);  // the copy counted on its own

  Callback<std::string(const std::string&)> greetCopy = greet;
  greet = nullptr;  // the copy keeps a string of its own
  EXPECT_FALSE(greet);
  EXPECT_EQ(greetCopy("!"), std::string(40, 'h') + "!");

  Callback<int()> moved = std::move(counter);
  EXPECT_FALSE(counter);  // NOLINT(bugprone-use-after-move): what a move leaves is the point
  EXPECT_EQ(moved(), 3);
  copy = moved;
  moved = [big = std::string(40, 'b')] { return static_cast<int>(big.size()); };
  EXPECT_EQ(moved(), 40);
  EXPECT_EQ(copy(), 4);
}

TEST(Callback, EmptyAsStdFunctionIsAndThrowsTheSameWhenCalled) {
  struct Case {
    const char* what;
    Callback<void()> callback;
  };
  void (*none)() = nullptr;
  Case cases[] = {{"made empty", {}},
                  {"from nullptr", nullptr},
                  {"from a null function pointer", none},
                  {"from an empty std::function", std::function<void()>()},
                  {"from an empty callback of its kind", Callback<void()>()}};
  for (Case& c : cases) {
    EXPECT_FALSE(c.callback) << c.what;
    EXPECT_THROW(c.callback(), std::bad_function_call) << c.what;
  }
}

TEST(Callback, PassesArgumentsOnAndDropsAResultItsSignatureHasNoRoomFor) {
  int sum = 0;
  Callback<void(std::unique_ptr<int>)> take = [&sum](std::unique_ptr<int> p) { sum += *p; };
  take(std::make_unique<int>(5));
  Callback<void(int)> returns = [&sum](int k) { return sum += k; };
  returns(2);
  Callback<int(int, int)> plain = [](int a, int b) { return a * b; };
  EXPECT_EQ(sum, 7);
  EXPECT_EQ(plain(6, 7), 42);
}

}  // namespace
}  // namespace mg
