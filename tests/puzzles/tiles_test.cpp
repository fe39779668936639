// The tile picture: three pieces go in, then every tile is turned home.
#include <string>
#include <vector>

#include "tests/puzzles/puzzle_fixture.h"

namespace mg::puzzles_test {
namespace {

const std::string kHolder = "Ads.parlour.hotspots.holder";
const std::string kBox = kHolder + ".dor.m3.tile_picture";
const std::string kTiles = kBox + ".puzzle";

class TilePicture : public PuzzleGame {
 protected:
  std::vector<int> start() const { return house.element("tile-element")->tiles->start; }
  std::string tile(int k) const { return kTiles + ".d" + std::to_string(k); }
  // Into the parlour's close-up and the zoomed picture.
  void openZoomed() {
    run("call Ads.Up_btnFun\nwait 100");
    tap(kHolder + ".dor.m3");
    wait(500);
    tap(kBox + ".cc");
    wait(20);
  }
  // Turns tile k until it shows `state`.
  void turnTo(int k, int state) {
    for (int i = 0; i < 4 && num(tile(k) + ".state") != state; ++i) tap(tile(k));
    ASSERT_EQ(num(tile(k) + ".state"), state) << "tile " << k;
  }
};

TEST_F(TilePicture, PiecesGoInInAnyOrderAndOnlyTheThirdStartsThePuzzle) {
  struct Piece {
    int item, tile;
    const char* flag;
  };
  const Piece p31{31, 46, "piece1_hit"}, p41{41, 5, "piece2_hit"}, p56{56, 42, "piece3_hit"};
  for (const std::vector<Piece>& order :
       {std::vector<Piece>{p31, p41, p56}, std::vector<Piece>{p56, p31, p41},
        std::vector<Piece>{p41, p56, p31}}) {
    SCOPED_TRACE(order.front().item);
    newGame();
    run("call Ads.subtakeInv 6\nwait 1700");  // a lock fits no gap
    for (const Piece& p : order)
      run("call Ads.subtakeInv " + std::to_string(p.item) + "\nwait 1700");
    openZoomed();
    EXPECT_FALSE(get(kHolder + ".Down_btn.visible") == "true");
    for (const Piece& p : order) EXPECT_EQ(get(tile(p.tile) + ".alpha"), "0");
    // Nothing selected, or an item that fits no gap: nothing happens, the lock stays picked.
    tap(kTiles + ".w1");
    select(6);
    tap(kTiles + ".w1");
    EXPECT_TRUE(selected(6));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Piece& p = order[i];
      select(p.item);
      tap(kTiles + ".w1");
      EXPECT_TRUE(flag(p.flag));
      EXPECT_FALSE(session->stage().inputEnabled());  // the fade holds the lock
      wait(310);
      EXPECT_TRUE(session->stage().inputEnabled());
      EXPECT_EQ(get(tile(p.tile) + ".alpha"), "1");
      EXPECT_EQ(flag("piece_hit"), i == 2);
      EXPECT_EQ(num(kTiles + ".state"), i == 2 ? 2 : 1);
    }
    EXPECT_EQ(get("Ads.array"), "[6]");
  }
}

TEST_F(TilePicture, TheTapThatBringsTheLastTileHomeOpensThePicture) {
  // Tile 46 starts home, so it is turned all the way round; 5 and 23 start off home.
  for (int last : {46, 5, 23}) {
    SCOPED_TRACE(last);
    newGame();
    run("set MyVar.piece_hit true");
    openZoomed();
    for (int k = 1; k <= 46; ++k) ASSERT_EQ(num(tile(k) + ".state"), start()[k - 1]) << k;
    // The last tile first, one step short of home: no other tap may open the picture.
    turnTo(last, 4);
    for (int k = 1; k <= 46; ++k)
      if (k != last) turnTo(k, 1);
    EXPECT_FALSE(flag("puzzle"));
    tap(tile(last));
    EXPECT_TRUE(flag("puzzle"));
    EXPECT_FALSE(session->stage().inputEnabled());
    wait(190);
    EXPECT_EQ(num(kBox + ".state"), 2);
    wait(20);
    EXPECT_TRUE(session->stage().inputEnabled());
    EXPECT_EQ(num(kBox + ".state"), 4);
    EXPECT_EQ(get(kHolder + ".Down_btn.visible"), "true");
  }
  // The rewards, once each; the open box stays open on the next showing.
  run("press " + kBox + ".plus\nrelease\nwait 1700");
  EXPECT_TRUE(flag("plus_taken"));
  tap(kHolder + ".Down_btn");
  run("call Ads.Down_btnFun\nwait 100\ncall Ads.Up_btnFun\nwait 100");
  tap(kHolder + ".dor.m3");
  wait(500);
  EXPECT_EQ(num(kBox + ".state"), 4);
  EXPECT_EQ(get(kBox + ".plus.visible"), "false");
  EXPECT_EQ(get(kBox + ".clue.visible"), "true");
  run("press " + kBox + ".clue\nrelease\nwait 1700");
  EXPECT_TRUE(flag("clue_taken"));
  EXPECT_EQ(get("Ads.array"), "[39,3]");
}

TEST_F(TilePicture, TurnsWrapAndAreNotKeptWhenThePictureIsShownAgain) {
  run("set MyVar.piece_hit true");
  openZoomed();
  // Tile 3 starts at 4, the last state: one tap brings it home, four bring it round.
  for (int want : {1, 2, 3, 4, 1}) {
    tap(tile(3));
    EXPECT_EQ(num(tile(3) + ".state"), want);
  }
  tap(tile(1));
  tap(tile(2));
  // Its own Down button closes the zoom and gives the close-up its Down button back.
  tap(kBox + ".Down_btn");
  EXPECT_EQ(num(kBox + ".state"), 1);
  EXPECT_EQ(get(kHolder + ".Down_btn.visible"), "true");
  tap(kBox + ".cc");
  for (int k = 1; k <= 46; ++k) EXPECT_EQ(num(tile(k) + ".state"), start()[k - 1]) << k;
  EXPECT_FALSE(flag("puzzle"));
}

}  // namespace
}  // namespace mg::puzzles_test
