/*
 * Starts the scene "Game" for chosen levels and checks, from the trace and the objects, what the
 * script on Controller switches, times, stores and loads. A test picks the level with
 * startLevel(), presses buttons or calls the script, lets frames pass with run() or engine.step(),
 * and compares the trace after a noted position with an exact, ordered list.
 * LevelSelection::LevelNum carries the level from scene to scene, and the store keeps completions
 * and choices. Waits are measured in scaled time, which stands still after a completion while
 * unscaled time goes on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <glm/geometric.hpp>

#include "FlowFixture.h"
#include "flow/Game.h"
#include "gamebase/StoreKeys.h"
#include "platform/vehicle/ControlMode.h"

namespace game::testing {
namespace {

// Shares its name with the base of FlowTest; inside this unnamed namespace, and so in the TEST_F
// lines below, the name means this class.
class GameTest : public FlowTest {
 protected:
  // Looks the script up again on each call, so that it is the one of the scene now loaded, also
  // after a reload.
  Game& game() const { return script<Game>("Controller"); }
  // Loads "Game" for `level` and returns the trace position before its start.
  size_t startLevel(int32_t level) {
    // The scene's start reads this static, so it has to be set before the scene opens.
    LevelSelection::LevelNum = level;
    const size_t from = trace.size();
    open("Game");
    return from;
  }
};

TEST(StoreKeys, ComposedKeysArePrefixAndDecimalIndex) {
  const std::pair<int32_t, const char*> cases[] = {{0, "Level0"}, {3, "Level3"}, {10, "Level10"}};
  for (auto [n, key] : cases) EXPECT_EQ(keys::level(n), key);
  EXPECT_EQ(keys::vehicle(0), "Vehicle0");
  EXPECT_EQ(keys::vehicle(12), "Vehicle12");
}

// The level table: what the scene start switches, in order, for each level index.
TEST_F(GameTest, EachLevelSetsUpItsRowOfTheLevelTable) {
  struct Row {
    int32_t level;
    std::vector<std::string> actions;  // after the object group and the placement of the vehicles
    size_t sequences;                  // started and still waiting after the first frame
  };
  // The order within a row is compared too: level 10 switches its vehicle on before its road, the
  // other way round from level 9. Rows may share objects: levels 4, 5 and 6 all use R4, and level
  // 10 takes V0 again. The rows with a sequence are those whose cameras change later.
  const Row rows[] = {
      {0, {"Roads/R0 true", "Players/V0 true", "Canvas/Controls false"}, 1},
      {1, {"Roads/R1 true", "Players/V5 true"}, 0},
      {2, {"Extras/Trucmate true", "Roads/R2 true", "Players/V4 true", "Canvas/Actions/B2 true", "Canvas/Actions/B3 true"}, 0},
      {3, {"Roads/R3 true", "Canvas/ControlsL1 true", "Players/V1 true", "Canvas/Actions/B0 true", "Canvas/Actions/B1 true"}, 0},
      {4, {"Roads/R4 true", "Players/V2 true"}, 0},
      {5, {"Roads/R4 true", "Players/V3 true", "Canvas/Driving false", "Canvas/Level6 true"}, 1},
      {6, {"Extras/Rait true", "Roads/R4 true", "Players/V4 true", "Canvas/Handles/H0 true", "Canvas/Handles/H1 true"}, 0},
      {7, {"Roads/R5 true", "Players/V6 true"}, 0},
      {8, {"Roads/R5 true", "Players/V7 true"}, 0},
      {9, {"Roads/R6 true", "Players/V8 true"}, 0},
      {10, {"Players/V0 true", "Roads/R7 true"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("LevelNum " + std::to_string(row.level));
    const std::string marker = "Positions/P" + std::to_string(row.level);
    const size_t from = startLevel(row.level);

    // The number on the screen is the index plus one, so level 0 shows 1.
    std::vector<std::string> expected = {"text Canvas/Levelno " + std::to_string(row.level + 1),
                                         "active Levels/L" + std::to_string(row.level) + " true"};
    // All nine vehicles are moved to the level's marker, although the row switches on only one of
    // them.
    for (int k = 0; k <= 8; ++k) expected.push_back("placed Players/V" + std::to_string(k) + " " + marker);
    for (const std::string& a : row.actions) expected.push_back("active " + a);
    std::vector<std::string> seen = changes(from, {"active", "placed", "text"});
    std::erase_if(seen, [](const std::string& s) { return s.rfind("text Levels/", 0) == 0; });  // the level-1 HUD
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(engine.waitingSequences(), row.sequences);

    for (int k = 0; k <= 8; ++k) {
      // The trace only says that a vehicle was placed, so its pose is compared as well. The
      // absolute value is needed because a quaternion and its negative are the same rotation: a
      // dot product of -1 is a perfect match.
      const rc::GameObject& v = at("Players/V" + std::to_string(k));
      EXPECT_LT(glm::distance(v.position(), at(marker).position()), 1e-4f);
      EXPECT_LT(1.0f - std::abs(glm::dot(v.rotation(), at(marker).rotation())), 1e-5f);
    }
    EXPECT_TRUE(exists("AdsManager"));
    EXPECT_EQ(engine.faultCount(), 0u);
  }
}

TEST_F(GameTest, ALevelOutsideTheTableSetsUpNothingAndThePanelsStillWork) {
  // -1 and 11 lie just outside the table. For INT32_MAX, index plus one does not fit in int32_t,
  // so the range has to be checked before the number for the screen is worked out.
  for (int32_t level : {-1, 11, INT32_MAX}) {
    SCOPED_TRACE("LevelNum " + std::to_string(level));
    const size_t from = startLevel(level);
    EXPECT_EQ(changes(from, {"active", "placed", "text", "fault"}), std::vector<std::string>{});
    EXPECT_EQ(changes(from, {"log"}),
              std::vector<std::string>{"log Game: no level index " + std::to_string(level) +
                                       " (levels are 0 to 10); nothing set up"});
    // The label keeps the text it has in the scene, as no level number was written.
    EXPECT_EQ(text("Canvas/Levelno"), "?");

    press("Canvas/Pause");
    EXPECT_TRUE(active("Canvas/Panels/Settings"));
    press("Canvas/Panels/Settings/Resume");
    game().fail();
    press("Canvas/Panels/Fail/Home");
    engine.step(kDt);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
  }
}

// The introduction camera shows from 0.5 s to 6 s after the start; the controls come at the end.
TEST_F(GameTest, LevelZeroIntroductionSwapsTheCamerasAtHalfASecondAndSixSeconds) {
  startLevel(0);
  const double start = engine.time().time();
  // Seven seconds take the sequence past its last switch at 6 s, so none is left waiting at the
  // end.
  run(7.0);
  EXPECT_NEAR(when("active Cameras/Driving false") - start, 0.5, 1e-6);
  EXPECT_NEAR(when("active Cameras/Intro true") - start, 0.5, 1e-6);
  EXPECT_NEAR(when("active Cameras/Intro false") - start, 6.0, 1e-6);
  EXPECT_NEAR(when("active Cameras/Driving true") - start, 6.0, 1e-6);
  EXPECT_NEAR(when("active Crowd/Cheering true") - start, 6.0, 1e-6);
  EXPECT_NEAR(when("active Crowd/Waiting false") - start, 6.0, 1e-6);
  // Counts over the whole trace, because when() finds only the first match and would miss the
  // controls being switched on twice.
  const auto controls = changes(0, {"active"});
  EXPECT_EQ(std::count(controls.begin(), controls.end(), "active Canvas/ControlsL1 true"), 1);
  EXPECT_NEAR(when("active Canvas/ControlsL1 true") - start, 6.0, 1e-6);
  EXPECT_EQ(engine.waitingSequences(), 0u);
}

TEST_F(GameTest, LevelFiveSwitchesTheScreenLayersAtOnceAndTheDrivingCameraOffHalfASecondLater) {
  startLevel(5);
  const double start = engine.time().time();
  EXPECT_FALSE(active("Canvas/Driving"));
  EXPECT_TRUE(active("Canvas/Level6"));
  // The start itself leaves this camera on; only the sequence turns it off, after its wait of 0.5
  // s.
  EXPECT_TRUE(active("Cameras/Driving"));
  run(1.0);
  EXPECT_NEAR(when("active Cameras/Driving false") - start, 0.5, 1e-6);
}

TEST_F(GameTest, HandOverShowsTheFadeAtOnceForOneSecondAndSwapsToTheCrane) {
  startLevel(3);
  const size_t from = trace.size();
  const double at0 = engine.time().time();
  game().L3p1();
  // The whole swap happens within the call, before any frame runs; only the end of the fade waits.
  EXPECT_EQ(changes(from, {"active"}),
            (std::vector<std::string>{"active Canvas/Fade true", "active Handover/Tractor false", "active Handover/Crane true",
                                      "active Handover/Truck true", "active Handover/Before false",
                                      "active Handover/After true"}));
  run(1.5);
  EXPECT_NEAR(when("active Canvas/Fade false") - at0, 1.0, 1e-6);
}

// A fault (here an `anim` list too short) ends the handler there; what was started goes on.
TEST_F(GameTest, AFaultInTheHandOverStopsItAtTheFaultyStep) {
  startLevel(3);
  // With an empty list the handler fails when it asks for anim[0], after it has switched the truck
  // on and started the fade.
  game().anim = rc::ObjectList({}, "anim");
  // guard() turns the failure into a counted and logged fault under the script and handler name
  // given here, so the test and the engine go on.
  engine.guard(game(), "L3p1", [&] { game().L3p1(); });
  EXPECT_EQ(engine.faultCount(), 1u);
  EXPECT_EQ(engine.log().lines().back(), "fault in Game.L3p1 on Controller: anim[0] is outside the list of 0 entries");
  EXPECT_TRUE(active("Handover/Truck"));
  EXPECT_TRUE(active("Canvas/Fade"));
  run(1.1);
  // The fade's sequence was already under way and ends after its 1 s, whatever happened to the
  // handler.
  EXPECT_FALSE(active("Canvas/Fade"));
}

// After the panel, the play's time goes under its own key (no time has passed here: the
// shortest time, 1 ms); the last level also sums the bests and asks the menu to say so.
TEST_F(GameTest, CompleteStopsTimeStoresTheLevelAndShowsTheCompletionPanel) {
  // The order of the levels matters, because the store keeps its values from one round to the
  // next. Each play leaves a best time of 1 ms, so when level 10 sums them up it finds three, and
  // GameTime is 3.
  for (int32_t level : {0, 4, 10}) {
    SCOPED_TRACE("LevelNum " + std::to_string(level));
    startLevel(level);
    const size_t from = trace.size();
    press("Canvas/Finish");
    std::vector<std::string> expected{"timescale 0.0", "store " + keys::level(level) + "=1",
                                      "active Canvas/Panels/Complete true", "store " + keys::bestTime(level) + "=1"};
    if (level == 10) expected.insert(expected.end(), {"store GameTime=3", "store FinishNotice=1"});
    EXPECT_EQ(changes(from, {"timescale", "store", "active"}), expected);
    press("Canvas/Finish");
    // The first press stores two keys, or four at level 10, and the second adds just the level's
    // flag again: 2 + 1 = 3 and 4 + 1 = 5.
    EXPECT_EQ(changes(from, {"store"}).size(), level == 10 ? 5u : 3u) << "a second call stores the level, and times nothing again";
  }
}

TEST_F(GameTest, FailShowsItsPanelAndLeavesTimeRunning) {
  startLevel(2);
  game().fail();
  EXPECT_TRUE(active("Canvas/Panels/Fail"));
  // Unlike complete(), fail() does not stop time.
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  game().complete();  // both may come in one level; neither hides the other
  EXPECT_TRUE(active("Canvas/Panels/Fail"));
  EXPECT_TRUE(active("Canvas/Panels/Complete"));
}

// complete freezes a waiting sequence; the settings panel lets time run again with the
// completion panel still up, and the sequence ends after the rest of its wait.
TEST_F(GameTest, CompleteFreezesTheIntroductionUntilTheSettingsPanelRestartsTime) {
  startLevel(0);
  const double start = engine.time().time();
  run(1.0);
  game().complete();
  // Taken in unscaled time, the clock that keeps running while the scaled one is stopped.
  const double stoppedAt = engine.time().unscaledTime();
  // Ten seconds pass with scaled time standing at 1.0 s, so the introduction, due to end at 6 s,
  // stays on.
  run(10.0);
  EXPECT_TRUE(active("Cameras/Intro"));
  EXPECT_NEAR(engine.time().time() - start, 1.0, 1e-6);

  press("Canvas/Pause");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(active("Canvas/Panels/Complete"));
  EXPECT_TRUE(active("Canvas/Panels/Settings"));
  // Five seconds of the wait were left, so six are enough to see its end.
  run(6.0);
  EXPECT_NEAR(when("active Cameras/Intro false") - start, 6.0, 1e-6);
  // Ten seconds frozen plus the remaining five make 15 s of unscaled time since the completion.
  EXPECT_NEAR(when("active Cameras/Intro false", "u") - stoppedAt, 15.0, 1e-6);

  press("Canvas/Panels/Settings/Resume");
  EXPECT_FALSE(active("Canvas/Panels/Settings"));
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(GameTest, NextAtNineGoesToLevelTenAndAtTenReturnsToTheMenu) {
  startLevel(9);
  game().complete();
  press("Canvas/Panels/Complete/Next");
  // The button has already moved the level on, while the scene is still the old one until the
  // frame ends.
  EXPECT_EQ(LevelSelection::LevelNum, 10);
  size_t from = trace.size();
  engine.step(kDt);  // the reload happens at the end of the frame, the start in the next
  engine.step(kDt);
  EXPECT_EQ(changes(from, {"scene"}), std::vector<std::string>{"scene Game"});
  EXPECT_EQ(engine.activeSceneIndex(), 3);
  EXPECT_EQ(text("Canvas/Levelno"), "11");
  EXPECT_TRUE(active("Players/V0"));
  EXPECT_TRUE(active("Roads/R7"));
  EXPECT_EQ(engine.time().timeScale(), 1.0f);

  game().complete();
  press("Canvas/Panels/Complete/Next");
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "MainMenu");
  // Going back to the menu leaves the level number at 10 instead of counting on to 11, which the
  // table does not have.
  EXPECT_EQ(LevelSelection::LevelNum, 10);

  open("Game");  // entering again without choosing replays level 10
  EXPECT_EQ(text("Canvas/Levelno"), "11");
}

TEST_F(GameTest, RetryAfterCompleteReplaysTheLevelWithTimeRunningAndKeepsTheFlag) {
  startLevel(4);
  run(0.5);
  press("Canvas/Finish");
  EXPECT_EQ(store().getInt("Level4"), 1);
  const size_t from = trace.size();
  press("Canvas/Panels/Complete/Retry");
  engine.step(kDt);
  engine.step(kDt);
  // The scene line comes first, so it is the new scene's start that sets time running, not the
  // button. No store line appears, so a retry neither clears nor rewrites the completion.
  EXPECT_EQ(changes(from, {"scene", "timescale", "store"}), (std::vector<std::string>{"scene Game", "timescale 1.0"}));
  EXPECT_EQ(LevelSelection::LevelNum, 4);
  EXPECT_EQ(text("Canvas/Levelno"), "5");
  EXPECT_FALSE(active("Canvas/Panels/Complete"));
  EXPECT_EQ(store().getInt("Level4"), 1);
}

// Every scene that can follow a completed level starts with time running again.
TEST_F(GameTest, EveryWayOutOfACompletedLevelStartsWithTimeRunning) {
  const std::pair<const char*, const char*> ways[] = {
      {"Canvas/Panels/Complete/Next", "Game"},
      {"Canvas/Panels/Complete/Retry", "Game"},
      {"Canvas/Panels/Complete/Home", "MainMenu"},
      {"Canvas/Panels/Complete/Levels", "LevelSelection"},
  };
  for (auto [button, scene] : ways) {
    SCOPED_TRACE(button);
    startLevel(1);
    press("Canvas/Finish");
    // Confirms that time really is stopped before the button is pressed; otherwise the check for
    // 1.0 at the end would prove nothing.
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    press(button);
    // The first step ends with the scene change, and the second runs the new scene's start.
    engine.step(kDt);
    engine.step(kDt);
    EXPECT_EQ(engine.activeSceneName(), scene);
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
  }
}

TEST_F(GameTest, DrivingControlChoiceIsStoredTracedAndHoldsForLaterLevels) {
  startLevel(1);
  EXPECT_EQ(rc::controlMode(engine), rc::ControlMode::TouchButtons);
  const size_t from = trace.size();
  press("Canvas/Steering");
  // The same choice twice: both presses are stored, but only the first changes the control and is
  // traced as such.
  press("Canvas/Steering");
  // The stored number is not the enum's value. The wheel is stored as 0 and is 2 in ControlMode;
  // the touch buttons are stored as 1 and are 0 there.
  EXPECT_EQ(store().getInt(keys::kMyControl), 0);
  EXPECT_EQ(static_cast<int>(rc::controlMode(engine)), 2);

  // Moves to the next level without completing this one; the wheel must still be chosen after the
  // new scene has started.
  game().next();
  engine.step(kDt);
  engine.step(kDt);
  EXPECT_EQ(rc::controlMode(engine), rc::ControlMode::SteeringWheel);
  press("Canvas/Touch");
  EXPECT_EQ(store().getInt(keys::kMyControl), 1);
  EXPECT_EQ(static_cast<int>(rc::controlMode(engine)), 0);
  // A choice that changes nothing is stored again but traces no change of control.
  EXPECT_EQ(changes(from, {"store", "control"}),
            (std::vector<std::string>{"store MyControl=0", "control wheel", "store MyControl=0", "store MyControl=1",
                                      "control buttons"}));
}

}  // namespace
}  // namespace game::testing
