// The game's scene folder through the real loader, with every script and system the program
// has: each listed scene loads and starts without a fault, and the menu screens are wired so
// that play goes where a player expects.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "flow/LevelSelection.h"
#include "garage/Garage.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneSource.h"
#include "platform/core/SettingsStore.h"

namespace game {
namespace {

class ScenesTest : public ::testing::Test {
 protected:
  ScenesTest() { open(); }

  // A fresh session on a fresh store; the class-wide fields back at their process start.
  void open() {
    LevelSelection::resetClassState();
    Garage::resetClassState();
    session.reset();
    log.clear();
    rc::SessionSetup setup;
    setup.scenes = RC_SCENES;
    setup.log = [this](const std::string& line) { log.push_back(line); };
    session = std::make_unique<rc::GameSession>(setup);
  }
  rc::Engine& engine() { return session->engine(); }
  void load(const std::string& name) {
    std::string why;
    ASSERT_TRUE(engine().loadSceneNow(name, &why)) << why;
    engine().step(0.02);
  }
  rc::GameObject& at(std::string_view path) {
    rc::GameObject* o = engine().findPath(path);
    if (!o) throw std::runtime_error(engine().activeSceneName() + " has no object " + std::string(path));
    return *o;
  }
  bool interactable(std::string_view path) { return at(path).require<rc::Button>().interactable(); }
  void press(std::string_view path) { ASSERT_TRUE(engine().press(at(path).require<rc::Button>())) << path; }
  std::string logText() const {
    std::string s;
    for (auto& l : log) s += l + "\n";
    return s;
  }

  std::unique_ptr<rc::GameSession> session;
  std::vector<std::string> log;
};

TEST_F(ScenesTest, EveryListedSceneLoadsAndRunsASecondWithoutAFault) {
  const std::vector<std::string> names = engine().sceneSource()->buildList();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const size_t faults = engine().faultCount();
    std::string why;
    if (!engine().loadSceneNow(name, &why)) {
      ADD_FAILURE() << why;
      continue;
    }
    for (int i = 0; i < 50; ++i) engine().step(0.02);
    EXPECT_EQ(engine().faultCount(), faults) << logText();
    EXPECT_EQ(engine().activeSceneName(), name) << "the scene left for another by itself";
  }
}

TEST_F(ScenesTest, MenusLeadFromTheMainMenuThroughTheGarageToLevelSelection) {
  load("MainMenu");
  // A press, the load at the end of that frame, and the new scene's start in the next.
  auto go = [this](std::string_view button, const std::string& scene) {
    press(button);
    engine().step(0.02);
    engine().step(0.02);
    ASSERT_EQ(engine().activeSceneName(), scene) << "after " << button;
  };
  go("Canvas/Play", "Mode");
  go("Canvas/Shop/Back", "MainMenu");
  go("Canvas/Play", "Mode");
  go("Canvas/Shop/Select", "LevelS");
  go("Canvas/Back", "Mode");
  EXPECT_EQ(engine().faultCount(), 0u) << logText();
}

// Completing level index i (store "Level" + i) opens the button showing level i + 2, which
// selects index i + 1; level 1 is open from the start. Every other button stays locked. The
// screen opens on the last open level, chosen for real: PLAY plays it.
TEST_F(ScenesTest, EachCompletedLevelOpensTheButtonOfTheNextOne) {
  LevelSelection::LevelNum = 5;
  load("LevelSelection");
  EXPECT_TRUE(interactable("Canvas/Levels/Level1"));
  EXPECT_TRUE(interactable("Canvas/Play"));
  EXPECT_EQ(LevelSelection::LevelNum, 0);
  for (int shown = 2; shown <= 11; ++shown) {
    const std::string button = "Canvas/Levels/Level" + std::to_string(shown);
    EXPECT_FALSE(interactable(button)) << button;
    EXPECT_TRUE(at(button).child(0).activeSelf()) << button << ": its lock is its first child";
  }
  press("Canvas/Levels/Level1");
  EXPECT_EQ(LevelSelection::LevelNum, 0);
  EXPECT_TRUE(interactable("Canvas/Play"));

  for (int completed = 0; completed <= 9; ++completed) {
    SCOPED_TRACE("Level" + std::to_string(completed) + " completed");
    open();
    engine().store().setInt("Level" + std::to_string(completed), 1);
    load("LevelS");
    EXPECT_EQ(LevelSelection::LevelNum, completed + 1) << "the open level is chosen on arrival";
    for (int shown = 2; shown <= 11; ++shown) {
      const std::string button = "Canvas/Levels/Level" + std::to_string(shown);
      const bool open = shown == completed + 2;
      EXPECT_EQ(interactable(button), open) << button;
      EXPECT_EQ(at(button).child(0).activeSelf(), !open) << button;
    }
    press("Canvas/Levels/Level1");
    press("Canvas/Levels/Level" + std::to_string(completed + 2));
    EXPECT_EQ(LevelSelection::LevelNum, completed + 1);
  }
}

// Before the screen's first frame no level is chosen yet: PLAY says so instead of starting.
TEST_F(ScenesTest, PlayWithNoLevelChosenSaysWhy) {
  std::string why;
  ASSERT_TRUE(engine().loadSceneNow("LevelSelection", &why)) << why;
  EXPECT_FALSE(engine().press(at("Canvas/Play").require<rc::Button>()));
  EXPECT_TRUE(at("Canvas/Card/Toast").activeSelf());
  EXPECT_EQ(at("Canvas/Card/Toast/Message").require<rc::Text>().text(), "Choose a level first");
  EXPECT_FALSE(at("Canvas/AdsLoading").activeSelf());
  EXPECT_EQ(engine().faultCount(), 0u) << logText();
}

// Only the frame of the level pressed last shows; the choice itself still goes to LevelNum.
TEST_F(ScenesTest, TheChosenLevelButtonWearsTheOnlyVisibleFrame) {
  engine().store().setInt("Level0", 1);
  load("LevelSelection");
  auto framed = [this] {
    std::vector<int> shown;
    for (int level = 1; level <= 11; ++level)
      if (at("Canvas/Levels/Level" + std::to_string(level) + "/Mark").live()) shown.push_back(level);
    return shown;
  };
  EXPECT_EQ(framed(), std::vector<int>{2}) << "the level chosen on arrival";
  press("Canvas/Levels/Level1");
  EXPECT_EQ(framed(), std::vector<int>{1});
  press("Canvas/Levels/Level2");
  EXPECT_EQ(framed(), std::vector<int>{2});
  press("Canvas/Levels/Level1");
  EXPECT_EQ(framed(), std::vector<int>{1});
  EXPECT_EQ(LevelSelection::LevelNum, 0);
  EXPECT_TRUE(interactable("Canvas/Play"));
  EXPECT_EQ(engine().faultCount(), 0u) << logText();
}

// The right arrow hides itself at index 3 whatever the number of vehicles, so the garage shows
// exactly as many as the arrows can reach, each with a price.
TEST_F(ScenesTest, GarageArrowsReachEveryVehicleAndAPoorBuyShowsTheShortage) {
  load("Mode");
  const Garage& garage = at("Garage").require<Garage>();
  ASSERT_EQ(garage.Vehicle.size(), 4);
  ASSERT_EQ(garage.VehiclePrice.size(), 4u);
  EXPECT_FALSE(at("Canvas/Shop/Left").activeSelf());
  for (int index = 1; index <= 3; ++index) {
    press("Canvas/Shop/Right");
    EXPECT_EQ(Garage::_index, index);
    EXPECT_TRUE(at("Canvas/Shop/Buy").activeSelf()) << "vehicle " << index << " is for sale";
    EXPECT_EQ(at("Canvas/Shop/Buy/Price").require<rc::Text>().text(), std::to_string(garage.VehiclePrice[index]));
  }
  EXPECT_FALSE(at("Canvas/Shop/Right").activeSelf());
  EXPECT_TRUE(at("Vehicles/Bulldozer").activeSelf());

  press("Canvas/Shop/Buy");
  EXPECT_TRUE(at("Canvas/Shortage").activeSelf());
  press("Canvas/Shortage/Card/Ok");
  EXPECT_FALSE(at("Canvas/Shortage").activeSelf());
  EXPECT_EQ(engine().faultCount(), 0u) << logText();
}

}  // namespace
}  // namespace game
