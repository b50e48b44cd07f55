// The loader (road fill) and the dump truck that hands its level over to it.
#include "MissionFixture.h"
#include "missions/Player2.h"
#include "missions/Player4.h"

namespace game::testing {
namespace {

class Player2Test : public MissionTest {
 protected:
  Player2& loader() { return script<Player2>("Loader"); }
};

// Ten seconds pass with the drag still at 100, so no timer ends this stop. Only buttonup() brings
// it back to 0.5, and the same call enables the bucket's controller and hides the arrow.
TEST_F(Player2Test, TheLoadingStopHoldsUntilTheUpControl) {
  contact("Loader", "Markers/Bucket");
  EXPECT_FALSE(active("Markers/Bucket"));
  EXPECT_TRUE(active("Arrow"));
  run(10.0);
  EXPECT_EQ(body("Loader").drag(), 100.0f);
  loader().buttonup();
  EXPECT_FALSE(active("Arrow"));
  EXPECT_TRUE(animator("Loader/Bucket").enabled());
  EXPECT_TRUE(animator("Loader/Bucket").getBool("up"));
  EXPECT_FALSE(animator("Loader/Bucket").getBool("Door"));
  EXPECT_EQ(body("Loader").drag(), 0.5f);
}

// Four contacts meet three pieces. The fourth runs past the list after its marker and dust are
// dealt with, so it costs one fault and leaves the count at 3.
TEST_F(Player2Test, RoadContactsShowPiecesInOrderUntilTheListEnds) {
  for (int k = 0; k < 4; ++k) contact("Loader", "Markers/Road" + std::to_string(k));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(active("Roads/Piece" + std::to_string(k))) << k;
  EXPECT_FALSE(active("Markers/Road3"));  // consumed, with the dust shown, past the list's end
  EXPECT_TRUE(active("Dust"));
  EXPECT_EQ(Player2::i, 3);
  EXPECT_EQ(engine.faultCount(), 1u);
}

TEST_F(Player2Test, RaitSwapsPairsAndStopsWhereAListEnds) {
  contact("Loader", "Markers/Rait0");
  EXPECT_TRUE(active("Rait/Piece0"));
  EXPECT_FALSE(active("Bajri/Piece0"));
  contact("Loader", "Markers/Rait1");
  contact("Loader", "Markers/Rait2");  // roadrait has 3, bajri 2: the piece shows, x stays
  EXPECT_TRUE(active("Rait/Piece2"));
  EXPECT_EQ(Player2::x, 2);
  // As x stayed at 2, this contact meets the same end of the shorter list: the marker goes, and
  // the index does not move.
  contact("Loader", "Markers/Rait3");
  EXPECT_FALSE(active("Markers/Rait3"));
  EXPECT_EQ(Player2::x, 2);
}

// The second finish comes at 0.5 s, while the first still waits. If it started a wait of its own,
// a second completion would appear at 1.5 s, and the run goes on to 3.5 s to catch it.
TEST_F(Player2Test, TheFinishFreezesAtOnceAndCompletesOnceASecondLater) {
  const double t0 = now();
  contact("Loader", "Markers/Comp");
  EXPECT_TRUE(body("Loader").isKinematic());
  run(0.5);
  contact("Loader", "Markers/Comp2");
  run(3.0);
  EXPECT_NEAR(when("active", "UI/Complete", true), t0 + 1.0, 1e-6);
  EXPECT_EQ(count("active", "UI/Complete", true), 1u);
}

// Two sequences overlap. The first starts at t0 and ends at 2.0 s; the second starts at 1.5 s and
// would end at 3.5 s. The earlier one is not cancelled by the button presses in between, so the
// controller goes off at 2.0 s.
TEST_F(Player2Test, TheFirstDoorSequenceToEndDisablesTheController) {
  const double t0 = now();
  loader().buttondown();
  run(1.0);
  loader().buttonup();  // enables it again; the waiting sequence disables it at t0 + 2
  run(0.5);
  loader().buttondown();
  run(3.0);
  EXPECT_NEAR(when("enabled", "Loader/Bucket", false), t0 + 2.0, 1e-6);
  EXPECT_FALSE(animator("Loader/Bucket").enabled());
}

// The take-over sets fixed states instead of toggling them, so a repeated call must leave the same
// picture. The fade is switched on once, before the first call, to show that it is cleared.
TEST_F(Player2Test, LevelFiveTakesTheLevelOverTwiceTheSame) {
  at("UI/Fade").setActive(true);
  for (int k = 0; k < 2; ++k) {
    loader().level5();
    EXPECT_FALSE(active("UI/Fade"));
    EXPECT_TRUE(active("Anim1"));
    EXPECT_FALSE(active("DumpTruck"));
    EXPECT_TRUE(active("UI/B0"));
    EXPECT_TRUE(active("UI/B1"));
    EXPECT_FALSE(active("UI/B2"));
    EXPECT_FALSE(active("UI/B3"));
  }
}

class Player4Test : public MissionTest {
 protected:
  // Touches the road markers from `from` up to, but not including, `to`. The second after each
  // contact lets the slow-down end and the piece appear before the next contact, so lay(0, 17)
  // takes 17 s and uses Road0 to Road16.
  void lay(int from, int to) {
    for (int k = from; k < to; ++k) {
      contact("DumpTruck", "Markers/Road" + std::to_string(k));
      run(1.0);
    }
  }
};

TEST_F(Player4Test, TheWorkStopMakesBothButtonsUsable) {
  EXPECT_FALSE(usable("UI/B0"));
  EXPECT_FALSE(usable("UI/B1"));
  contact("DumpTruck", "Markers/Dg");
  EXPECT_TRUE(usable("UI/B0"));
  EXPECT_TRUE(usable("UI/B1"));
  EXPECT_EQ(body("DumpTruck").drag(), 100.0f);
  EXPECT_TRUE(active("Arrows/A0"));
  // The two controls work in sequence: bodyup() moves the guidance from A0 to A1, and doordown()
  // ends it and drops the drag from 100 to 0.01, which lets the truck roll.
  auto& truck = script<Player4>("DumpTruck");
  truck.bodyup();
  EXPECT_FALSE(active("Arrows/A0"));
  EXPECT_TRUE(active("Arrows/A1"));
  truck.doordown();
  EXPECT_FALSE(active("Arrows/A1"));
  EXPECT_EQ(body("DumpTruck").drag(), 0.01f);
}

TEST_F(Player4Test, LoweringTheBodyAndRaisingTheDoorSendTheTruckOn) {
  auto& truck = script<Player4>("DumpTruck");
  contact("DumpTruck", "Markers/Dg");
  truck.bodyup();
  truck.doordown();
  // Set by hand to stand in for the end of the road. doordown() has already lowered the drag to
  // 0.01, so without a new 100 the release in doorup() could not be seen.
  at("Arrows/A3").setActive(true);
  body("DumpTruck").setDrag(100);
  truck.bodydown();
  EXPECT_FALSE(active("Arrows/A3"));
  EXPECT_TRUE(active("Arrows/A4"));
  EXPECT_TRUE(animator("DumpTruck/Body").getBool("Body"));
  EXPECT_FALSE(active("Arrow"));
  truck.doorup();
  EXPECT_FALSE(active("Arrows/A4"));
  EXPECT_TRUE(animator("DumpTruck/Door").getBool("Door"));
  EXPECT_EQ(body("DumpTruck").drag(), 0.01f);
  EXPECT_TRUE(active("Arrow"));
}

// Checked on both sides of the 1.5 s wait: nothing at 1.4 s, complete at 1.6 s. The truck itself
// is held from the moment of contact.
TEST_F(Player4Test, TheFinishHoldsTheTruckAndCompletesTheLevelAfterASecondAndAHalf) {
  const double t0 = now();
  contact("DumpTruck", "Markers/Comp");
  EXPECT_TRUE(body("DumpTruck").isKinematic());
  EXPECT_TRUE(active("Markers/Comp"));  // the finish is not consumed
  run(1.4);
  EXPECT_FALSE(completed());
  run(0.2);
  EXPECT_TRUE(completed());
  EXPECT_NEAR(when("active", "UI/Complete", true), t0 + 1.5, 1e-6);
}

// Each contact waits its own second. The first wait restores the drag at 1.0 s even though the
// second runs until 1.5 s, and each takes the next piece only when it ends, so the pieces stay in
// order.
TEST_F(Player4Test, ARoadSlowsForASecondThenLaysTheNextPiece) {
  const double t0 = now();
  contact("DumpTruck", "Markers/Road0");
  EXPECT_TRUE(active("Arrows/A2"));
  EXPECT_EQ(body("DumpTruck").drag(), 10.0f);
  run(0.5);
  contact("DumpTruck", "Markers/Road1");  // less than a second later: consecutive pieces
  run(1.5);
  EXPECT_NEAR(when("drag", "DumpTruck", 0.01f), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "Roads/Piece0", true), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "Roads/Piece1", true), t0 + 1.5, 1e-6);
  EXPECT_EQ(Player4::i, 2);
}

// The seventeenth piece is the last in the list and swaps arrow A2 for A3. A further contact shows
// A2 again and restores the drag, but the count stays at 17.
TEST_F(Player4Test, TheSeventeenthPieceMovesTheGuidanceOnAndAnEighteenthOnlyShowsTheArrow) {
  lay(0, 17);
  EXPECT_FALSE(active("Arrows/A2"));
  EXPECT_TRUE(active("Arrows/A3"));
  contact("DumpTruck", "Markers/Road17");
  run(1.0);
  EXPECT_TRUE(active("Arrows/A2"));
  EXPECT_EQ(body("DumpTruck").drag(), 0.01f);  // set before the step stops at the list's end
  EXPECT_EQ(Player4::i, 17);
}

// The first heap raises the mass to 15000. The seventeenth puts it at 2000 and brakes the truck
// with a drag of 100. Half a second after each contact, the last included, gives its step time to
// finish before the next one or the checks.
TEST_F(Player4Test, HeapsLoadTheTruckAndTheSeventeenthHoldsIt) {
  contact("DumpTruck", "Markers/R1_0");
  EXPECT_EQ(body("DumpTruck").mass(), 15000.0f);
  EXPECT_TRUE(active("Dust"));
  for (int k = 1; k < 17; ++k) {
    run(0.5);
    contact("DumpTruck", "Markers/R1_" + std::to_string(k));
  }
  run(0.5);
  EXPECT_EQ(Player4::z, 17);
  EXPECT_EQ(body("DumpTruck").mass(), 2000.0f);
  EXPECT_EQ(body("DumpTruck").drag(), 100.0f);
  EXPECT_FALSE(active("Dust"));
  EXPECT_TRUE(active("Arrows/A3"));
}

TEST_F(Player4Test, TheHandOverPlacesTheLoaderAndCallsLevelFiveTwoSecondsLater) {
  // Hidden first, so that the loader being active right after the contact is the hand-over's
  // doing.
  at("Loader").setActive(false);
  const double t0 = now();
  contact("DumpTruck", "Markers/Riat");
  EXPECT_TRUE(active("Loader"));
  EXPECT_LT(glm::distance(at("Loader").position(), at("Mark").position()), 1e-5f);
  EXPECT_TRUE(active("UI/Fade"));
  EXPECT_EQ(body("DumpTruck").drag(), 100.0f);
  run(2.5);
  EXPECT_NEAR(when("active", "Anim1", true), t0 + 2.0, 1e-6);
  EXPECT_NEAR(when("active", "UI/Fade", false), t0 + 2.0, 1e-6);
  EXPECT_FALSE(active("DumpTruck"));  // level5 hides the truck it was given as `player`
}

TEST_F(Player4Test, TagsAreComparedExactly) {
  contact("DumpTruck", "Markers/Rait0");  // "Rait" is the loader's tag, not "Riat"
  EXPECT_TRUE(active("Markers/Rait0"));
  EXPECT_FALSE(active("UI/Fade"));
  // No frame runs between this contact and the check, so the completion cannot depend on a wait.
  contact("DumpTruck", "Markers/L3End");
  EXPECT_TRUE(completed());  // at once, marker kept
  EXPECT_TRUE(active("Markers/L3End"));
}

// A full first play leaves the piece counter at 17, the end of the list. Had the reload kept it,
// the second round would lay nothing, so both the first and the last piece are checked.
TEST_F(Player4Test, AReplayPlaysLikeTheFirstPlay) {
  lay(0, 17);
  EXPECT_TRUE(active("Arrows/A3"));
  reload();
  EXPECT_EQ(Player4::i, 0);
  EXPECT_FALSE(usable("UI/B0"));
  lay(0, 17);
  EXPECT_TRUE(active("Roads/Piece0"));
  EXPECT_TRUE(active("Roads/Piece16"));
  EXPECT_TRUE(active("Arrows/A3"));
}

}  // namespace
}  // namespace game::testing
