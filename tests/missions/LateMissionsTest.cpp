// Tractor pieces, crane, fork lift, bulldozer and concrete mixer.
#include "MissionFixture.h"
#include "missions/Concreate.h"
#include "missions/bildoser.h"
#include "missions/crane.h"
#include "missions/lifter.h"
#include "missions/tractor.h"

namespace game::testing {
namespace {

class TractorTest : public MissionTest {};

// Every contact starts its own half-second wait, so two of them overlap here: Road0 at t0 lays its
// piece at 0.5 s, and Road1 at 0.2 s lays its piece at 0.7 s. The second contact neither restarts
// nor shortens the first wait.
TEST_F(TractorTest, PiecesFollowHalfASecondAfterEachRoadInListOrder) {
  const double t0 = now();
  contact("Tractor", "Markers/Road0");
  EXPECT_TRUE(active("Dust"));
  EXPECT_FALSE(active("Markers/Road0"));
  run(0.2);
  contact("Tractor", "Markers/Road1");
  run(1.0);
  EXPECT_NEAR(when("active", "Rait/Piece0", true), t0 + 0.5, 1e-6);
  EXPECT_NEAR(when("active", "Rait/Piece1", true), t0 + 0.7, 1e-6);
  for (int k = 2; k < 5; ++k) contact("Tractor", "Markers/Road" + std::to_string(k));
  run(1.0);
  EXPECT_EQ(tractor::i, 3);  // the list holds 3: later steps stop before the increment
  // The counter is shared by the class, not held by the object, so the reload has to set it back.
  // One contact afterwards must give 1; a value carried over from the first play would give 3
  // again.
  reload();
  contact("Tractor", "Markers/Road0");
  run(0.5);
  EXPECT_EQ(tractor::i, 1);
}

class CraneTest : public MissionTest {
 protected:
  // The loads stand on the ground when the crane part begins (the tractors laid them).
  void SetUp() override {
    for (int k = 0; k < 3; ++k) at("Rait/Piece" + std::to_string(k)).setActive(true);
  }
  crane& c() { return script<crane>("Crane"); }
  // Works one load through all six motions. The 2.5 s run in the middle lets the pick-up's wait
  // end before the load is lowered. The call returns right after down(), so a time read next is
  // the moment of that lowering.
  void cycle() {
    c().up();
    c().right();
    c().HandleUp();
    run(2.5);
    c().left();
    c().Handledown();
    c().down();
  }
};

TEST_F(CraneTest, AtStartOnlyTheFirstButtonIsUsable) {
  EXPECT_TRUE(usable("UI/Crane0"));
  for (int k = 1; k < 6; ++k) EXPECT_FALSE(usable("UI/Crane" + std::to_string(k))) << k;
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

// The usable set grows by one button per press, in the order 5, 1, 2, 3, 4, and down() cuts it
// back to button 0. The table lists the whole set after each press.
TEST_F(CraneTest, EachPressMakesTheNextMotionUsableAndDownLeavesOnlyUp) {
  struct Step {
    void (crane::*press)();
    std::vector<int> usableAfter;
  };
  const std::vector<Step> steps = {{&crane::up, {0, 5}},
                                   {&crane::right, {0, 1, 5}},
                                   {&crane::HandleUp, {0, 1, 2, 5}},
                                   {&crane::left, {0, 1, 2, 3, 5}},
                                   {&crane::Handledown, {0, 1, 2, 3, 4, 5}},
                                   {&crane::down, {0}}};
  for (size_t s = 0; s < steps.size(); ++s) {
    (c().*steps[s].press)();
    for (int k = 0; k < 6; ++k) {
      // All six buttons are compared after each step, so one that becomes usable too early fails
      // as well as one that stays locked.
      bool expected = std::count(steps[s].usableAfter.begin(), steps[s].usableAfter.end(), k) > 0;
      EXPECT_EQ(usable("UI/Crane" + std::to_string(k)), expected) << "step " << s << " button " << k;
    }
  }
}

// The index x is -1 until an up, so the pick-up has no load to act on. The run goes past its 2.5 s
// wait, where the step ends in a single counted fault and leaves the piece and the bucket as they
// were.
TEST_F(CraneTest, APickUpBeforeAnyUpChangesNothing) {
  c().HandleUp();
  run(3.0);
  EXPECT_TRUE(active("Rait/Piece0"));
  EXPECT_FALSE(active("Buckets/B0"));
  EXPECT_EQ(engine.faultCount(), 1u);
}

TEST_F(CraneTest, TwoCyclesLoadBothAndSwitchToTheNextVehicle) {
  // Hidden by hand, so that finding the tractor active at the end proves that the switch showed
  // it.
  at("Tractor").setActive(false);
  const double t0 = now();
  c().up();
  c().HandleUp();
  run(2.5);
  EXPECT_NEAR(when("active", "Rait/Piece0", false), t0 + 2.5, 1e-6);  // x read when the wait ends
  EXPECT_TRUE(active("Buckets/B0"));
  c().down();
  EXPECT_TRUE(active("Buckets/B5"));
  run(4.0);
  EXPECT_FALSE(active("Buckets/B5"));
  EXPECT_TRUE(active("Buckets/B1"));
  EXPECT_TRUE(active("Buckets/B2"));
  EXPECT_TRUE(active("Crane"));  // no switch after the first lowering

  // The first cycle above left out right() and left(); the loading does not depend on them. This
  // one uses every motion.
  cycle();
  // The time of the second lowering. The fade comes 4.0 s after it and the crane goes at 4.5 s, so
  // the 5 s run covers both and also sees the fade cleared again.
  const double t1 = now();
  run(5.0);
  EXPECT_FALSE(active("Rait/Piece1"));
  EXPECT_TRUE(active("Buckets/B3"));
  EXPECT_NEAR(when("active", "UI/Fade", true), t1 + 4.0, 1e-6);
  EXPECT_NEAR(when("active", "Crane", false), t1 + 4.5, 1e-6);
  EXPECT_TRUE(active("Tractor"));
  EXPECT_LT(glm::distance(at("Tractor").position(), at("Mark").position()), 1e-5f);
  EXPECT_FALSE(active("UI/Fade"));
  EXPECT_FALSE(active("UI/B2"));
  EXPECT_TRUE(active("UI/B3"));
  EXPECT_TRUE(active("Rccam"));
  EXPECT_TRUE(active("Bajri/Piece0"));
}

// Both counters start at -1, and two lowerings bring z to 1. After the reload they must be -1
// again, or the second play would not reach its switch at the same lowering as the first.
TEST_F(CraneTest, AThirdLoweringDoesNothingAndAReplayStartsAfresh) {
  at("Tractor").setActive(false);
  cycle();
  run(4.0);
  cycle();
  run(5.0);
  EXPECT_EQ(crane::z, 1);
  reload();
  EXPECT_EQ(crane::x, -1);
  EXPECT_EQ(crane::z, -1);
  // The reload builds the scene anew, so the tractor has to be hidden again for the last check to
  // mean something.
  at("Tractor").setActive(false);
  cycle();
  run(4.0);
  EXPECT_TRUE(active("Buckets/B1"));
  cycle();
  run(5.0);
  EXPECT_TRUE(active("Tractor"));
  EXPECT_FALSE(active("Crane"));
}

TEST_F(CraneTest, AFinishContactCompletesInAnyPhase) {
  contact("Crane", "Markers/Comp");
  EXPECT_TRUE(completed());
}

class LifterTest : public MissionTest {};

// The contact sets the drag to 100 at once and a wait puts it back to 0.5 one second later. The
// second pick-up comes at 1.5 s, after that release, and takes the next barrel in the list.
TEST_F(LifterTest, APickUpBrakesForASecondAndHidesTheBarrelAtTheCount) {
  const double t0 = now();
  contact("ForkLift", "Markers/Barr0");
  EXPECT_EQ(body("ForkLift").drag(), 100.0f);
  EXPECT_FALSE(active("Barrels/Barrel0"));
  EXPECT_TRUE(active("Buckets/B1"));
  EXPECT_TRUE(active("Dust"));
  run(1.5);
  EXPECT_NEAR(when("drag", "ForkLift", 0.5f), t0 + 1.0, 1e-6);
  contact("ForkLift", "Markers/Barr1");
  EXPECT_FALSE(active("Barrels/Barrel1"));
  EXPECT_EQ(lifter::i, 2);
}

// Five contacts meet a list of four. The fifth still hides its marker, then stops with one fault
// before the count can pass 4.
TEST_F(LifterTest, APickUpPastTheListOnlyConsumesAndShowsTheCube) {
  for (int k = 0; k < 5; ++k) contact("ForkLift", "Markers/Barr" + std::to_string(k));
  EXPECT_EQ(lifter::i, 4);
  EXPECT_FALSE(active("Markers/Barr4"));
  EXPECT_EQ(engine.faultCount(), 1u);
}

TEST_F(LifterTest, DeliveriesUnloadInNineSecondsAndTheSecondHandsOverToTheMixer) {
  const double t0 = now();
  contact("ForkLift", "Markers/Conc0");
  EXPECT_TRUE(body("ForkLift").isKinematic());
  EXPECT_LT(glm::distance(at("ForkLift").position(), at("Mark").position()), 1e-5f);
  run(9.5);
  EXPECT_NEAR(when("enabled", "ForkLift/Barrel", true), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "Arrow", true), t0 + 2.0, 1e-6);
  EXPECT_NEAR(when("kinematic", "ForkLift", false), t0 + 7.0, 1e-6);
  EXPECT_NEAR(when("enabled", "ForkLift/Barrel", false), t0 + 9.0, 1e-6);
  EXPECT_NEAR(when("active", "Barrels/Barrel2", true), t0 + 9.0, 1e-6);
  EXPECT_FALSE(active("Mixer"));

  // The trace length before the second delivery. It is handed to when() so that lines left by the
  // first delivery are not taken for the second one's.
  const size_t mark = trace.size();
  const double t1 = now();
  contact("ForkLift", "Markers/Conc1");
  run(10.5);
  EXPECT_NEAR(when("active", "Barrels/Barrel3", true, mark), t1 + 9.0, 1e-6);
  EXPECT_NEAR(when("active", "ForkLift", false, mark), t1 + 9.0, 1e-6);
  EXPECT_NEAR(when("active", "Mixer", true, mark), t1 + 9.0, 1e-6);
  EXPECT_LT(glm::distance(at("Mixer").position(), at("Levels/Level3").position()), 1e-5f);
  EXPECT_NEAR(when("active", "UI/Fade", false, mark), t1 + 10.0, 1e-6);  // the mixer's Pom
}

// The first wait of 9.5 s outlasts the unloading of 9 s. The second, 10.5 s, also leaves room for
// the mixer's own second after the hand-over.
TEST_F(LifterTest, AReplayHandsOverAgain) {
  for (int play = 0; play < 2; ++play) {
    if (play == 1) reload();
    contact("ForkLift", "Markers/Conc0");
    run(9.5);
    contact("ForkLift", "Markers/Conc1");
    run(10.5);
    EXPECT_TRUE(active("Mixer")) << "play " << play;
    EXPECT_FALSE(active("ForkLift")) << "play " << play;
  }
}

class BildoserTest : public MissionTest {};

TEST_F(BildoserTest, RemovalsFollowInListOrderAndTheFinishCompletesAfterSevenAndAHalfSeconds) {
  const double t0 = now();
  contact("Dozer", "Markers/R1_0");
  EXPECT_FALSE(active("Markers/R1_0"));
  run(0.2);
  contact("Dozer", "Markers/R1_1");
  // The pieces are switched on at 0.2 s, ahead of the first removal at 0.5 s, so that there is
  // something to remove.
  at("Roads/Piece0").setActive(true);
  at("Roads/Piece1").setActive(true);
  run(1.0);
  EXPECT_NEAR(when("active", "Roads/Piece0", false), t0 + 0.5, 1e-6);
  EXPECT_NEAR(when("active", "Roads/Piece1", false), t0 + 0.7, 1e-6);

  const double t1 = now();
  contact("Dozer", "Markers/Comp");
  EXPECT_FALSE(active("Rccam"));
  EXPECT_TRUE(active("Cam1"));
  run(3.0);
  // A second finish 3 s after the first would complete at 10.5 s if it counted. The run reaches 13
  // s, so the single completion shows that it was ignored.
  contact("Dozer", "Markers/Comp2");
  run(10.0);
  EXPECT_NEAR(when("active", "UI/Complete", true), t1 + 7.5, 1e-6);
  EXPECT_EQ(count("active", "UI/Complete", true), 1u);
}

class ConcreateTest : public MissionTest {
 protected:
  // Runs after the base constructor has loaded the scene. The mixer is inactive there, and the
  // extra frame lets its script start before a test touches it.
  ConcreateTest() {
    at("Mixer").setActive(true);
    engine.step(kDt);
  }
};

TEST_F(ConcreateTest, AStopHoldsTheMixerForTwoAndAHalfSecondsWhileThePieceShows) {
  const double t0 = now();
  contact("Mixer", "Markers/R1_0");
  EXPECT_TRUE(body("Mixer").isKinematic());
  EXPECT_TRUE(active("Buckets/B3"));
  run(3.0);
  EXPECT_NEAR(when("active", "Buckets/B4", true), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "Rait/Piece0", true), t0 + 2.5, 1e-6);
  EXPECT_NEAR(when("kinematic", "Mixer", false), t0 + 2.5, 1e-6);
}

// The list holds two pieces. The third stop makes the mixer kinematic, but its sequence ends at
// the missing piece, before the release at 2.5 s, so the mixer is still held after 3 s.
TEST_F(ConcreateTest, AStopPastTheListKeepsTheMixerHeld) {
  for (int k = 0; k < 3; ++k) {
    contact("Mixer", "Markers/R1_" + std::to_string(k));
    run(3.0);
  }
  EXPECT_EQ(Concreate::i, 2);
  EXPECT_TRUE(body("Mixer").isKinematic());
}

TEST_F(ConcreateTest, TheHandOverClearsTheOverlayAndTheFinishCompletesOnce) {
  at("UI/Fade").setActive(true);
  script<Concreate>("Mixer").Pom();
  run(1.0);
  EXPECT_FALSE(active("UI/Fade"));
  EXPECT_FALSE(active("ForkLift"));
  const double t0 = now();
  contact("Mixer", "Markers/Comp");
  // The finish first lets the mixer go and holds it only later, which is why the same property is
  // checked again, with the opposite value, after the waits.
  EXPECT_FALSE(body("Mixer").isKinematic());
  run(0.5);
  // Half a second later, inside the first finish's one-second wait. A second completion would show
  // at 1.5 s, well within the run.
  contact("Mixer", "Markers/Comp2");
  run(3.0);
  EXPECT_NEAR(when("active", "UI/Complete", true), t0 + 1.0, 1e-6);
  EXPECT_EQ(count("active", "UI/Complete", true), 1u);
  EXPECT_TRUE(body("Mixer").isKinematic());
}

}  // namespace
}  // namespace game::testing
