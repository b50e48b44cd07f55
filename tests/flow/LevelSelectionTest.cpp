/*
 * Checks the level selection screen from the stored unlock flags to the load of the gameplay
 * scene. The store has to be filled before the scene opens, because the buttons are unlocked when
 * the screen starts. Pressing a level button writes the static LevelSelection::LevelNum and
 * enables Play, which starts a timed sequence that ends in the scene load. The tests follow that
 * sequence through object states and through the engine's trace, whose entries carry the times.
 */
#include <gtest/gtest.h>

#include <map>

#include "FlowFixture.h"
#include "gamebase/LevelHook.h"
#include "gamebase/StoreKeys.h"

namespace game::testing {
namespace {

// The fixture's list: entry i is the button of level index i + 1 ("Level" + (i + 2) as shown).
const char* const kEntries[] = {"Canvas/Levels/Level2", "Canvas/Levels/Level3", "Canvas/Levels/Level4"};

class LevelSelectionTest : public FlowTest {
 protected:
  bool usable(std::string_view path) const { return at(path).require<rc::Button>().interactable(); }
};

// Key "Level" + i unlocks entry i, which is the button of level index i + 1: with Level0 and
// Level2 stored as 1, entries 0 and 2 open and entry 1 stays locked. Only the value 1 counts, so
// 2, -1 and 0 leave the lock on.
TEST_F(LevelSelectionTest, StartUnlocksExactlyTheEntriesWhoseLevelIsStoredAsOne) {
  struct Case {
    std::map<std::string, int32_t> stored;
    std::vector<bool> unlocked;
  };
  const Case cases[] = {
      {{}, {false, false, false}},
      {{{"Level0", 1}}, {true, false, false}},
      {{{"Level0", 1}, {"Level2", 1}}, {true, false, true}},
      {{{"Level1", 2}, {"Level2", -1}, {"Level0", 0}}, {false, false, false}},
      {{{"Level3", 1}, {"Level10", 1}}, {false, false, false}},  // beyond the list
  };
  for (const Case& c : cases) {
    // A fresh store for each case keeps the keys of the case before from unlocking anything.
    engine.setStore(std::make_unique<rc::MemoryStore>());
    for (auto& [key, value] : c.stored) store().setInt(key, value);
    open("LevelSelection");
    for (size_t i = 0; i < c.unlocked.size(); ++i) {
      SCOPED_TRACE(std::string(kEntries[i]) + " with " + std::to_string(c.stored.size()) + " keys stored");
      EXPECT_EQ(usable(kEntries[i]), c.unlocked[i]);
      EXPECT_EQ(active(std::string(kEntries[i]) + "/Lock"), !c.unlocked[i]);
    }
    EXPECT_TRUE(usable("Canvas/Levels/Level1"));  // outside the list, as the scene made it
  }
}

TEST_F(LevelSelectionTest, ChoosingALevelStoresItsIndexAndMakesPlayUsable) {
  // Unlocks entry 1, the button Canvas/Levels/Level3, whose press below has to select index 2.
  store().setInt("Level1", 1);
  open("LevelSelection");
  EXPECT_FALSE(usable("Canvas/Play"));
  press("Canvas/Levels/Level3");
  EXPECT_EQ(LevelSelection::LevelNum, 2);
  EXPECT_TRUE(usable("Canvas/Play"));
  press("Canvas/Levels/Level1");
  EXPECT_EQ(LevelSelection::LevelNum, 0);

  script<LevelSelection>("Screen").SelectLevel(42);  // taken as it is
  EXPECT_EQ(LevelSelection::LevelNum, 42);
}

// Play: the advertisement overlay at once, the interstitial and the loading screen after 2 s,
// the gameplay scene after 4 s more, with advertising on or off.
class PlayTest : public LevelSelectionTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PlayTest, LoadsTheGameSixSecondsLaterWithTheInterstitialAtTwo) {
  store().setInt(keys::kRemoveAds, GetParam());
  open("LevelSelection");
  press("Canvas/Levels/Level1");
  // Marks the end of the trace so far, so that the changes made while opening the screen stay out
  // of the comparison below.
  const size_t from = trace.size();
  const double pressedAt = engine.time().unscaledTime();
  press("Canvas/Play");
  EXPECT_TRUE(active("Canvas/AdsLoading"));

  // Stops one frame short of the 2 s mark; the single step after it then pins the change to that
  // very frame. The 4 s wait is checked in the same way.
  run(2.0 - kDt);
  EXPECT_FALSE(exists("AdsManager"));
  EXPECT_FALSE(active("Canvas/Loading"));
  engine.step(kDt);
  EXPECT_TRUE(exists("AdsManager"));  // the service was reached for the interstitial
  EXPECT_FALSE(active("Canvas/AdsLoading"));
  EXPECT_TRUE(active("Canvas/Loading"));

  run(4.0 - kDt);
  EXPECT_EQ(engine.activeSceneName(), "LevelSelection");
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "Game");
  // The full list in order also shows that the loading screen is not hidden again before the scene
  // changes.
  EXPECT_EQ(changes(from, {"active", "scene"}),
            (std::vector<std::string>{"active Canvas/AdsLoading true", "active Canvas/AdsLoading false",
                                      "active Canvas/Loading true", "scene Game"}));
  EXPECT_NEAR(when("scene Game", "u") - pressedAt, 6.0, 1e-6);
  EXPECT_EQ(engine.faultCount(), 0u);
}

// Both settings have to give the same sequence and times, so removing advertisements does not
// shorten the wait.
INSTANTIATE_TEST_SUITE_P(RemoveAds, PlayTest, ::testing::Values(0, 1));

TEST_F(LevelSelectionTest, LeavingWhileLoadingEndsTheLoadingSequence) {
  open("LevelSelection");
  press("Canvas/Levels/Level1");
  press("Canvas/Play");
  // 3 s is past the loading screen's start at 2 s and before the load at 6 s, so Back is pressed
  // in the middle of the second wait.
  run(3.0);
  press("Canvas/Back");
  run(10.0);
  EXPECT_EQ(engine.activeSceneName(), "MainMenu");
  // No load of the gameplay scene is in the trace, for which the lookup gives -1.
  EXPECT_EQ(when("scene Game"), -1.0);
}

TEST_F(LevelSelectionTest, NavigationLoadsTheMenuScenes) {
  // Mode has to stay last, because the press after the loop uses a button of that scene.
  const std::pair<const char*, const char*> ways[] = {
      {"Canvas/Back", "MainMenu"},
      {"Canvas/Mode", "Mode"},
  };
  for (auto [button, scene] : ways) {
    open("LevelSelection");
    press(button);
    engine.step(kDt);
    EXPECT_EQ(engine.activeSceneName(), scene) << button;
  }
  press("Canvas/Levels");  // the "Mode" scene leads on to the selection screen
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "LevelSelection");
}

TEST_F(LevelSelectionTest, TheProgramsLevelOptionSetsTheSelectedLevel) {
  // Ends the test here if no selector is registered, since the next line calls it.
  ASSERT_TRUE(rc::levelSelector());
  rc::levelSelector()(7);
  EXPECT_EQ(LevelSelection::LevelNum, 7);
}

TEST_F(LevelSelectionTest, StartLetsTimeRunAgain) {
  engine.setTimeScale(0.0f);
  open("LevelSelection");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace game::testing
