/*
 * Drives the fixture scene the way a player would: it presses buttons by path, steps the engine
 * and reads labels, active flags and the settings store. One test follows a purse of 150 coins
 * through a purchase, a refused purchase and the start of a level; the other leaves by Back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "GameTest.h"
#include "garage/Garage.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/Services.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"

namespace game {
namespace {

// The garage scene file of the fixtures, worked only through its buttons.
class GarageSceneTest : public testing::GameTest {
 protected:
  GarageSceneTest() {
    // The garage keeps class-wide state that outlives a scene, so each test has to clear it before
    // loading.
    Garage::resetClassState();
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/garage/fixtures"));
  }
};

TEST_F(GarageSceneTest, BrowseBuyAndSelectThroughTheButtons) {
  engine.store().setInt("TotalCash", 150);
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("Garage", &error)) << error;
  engine.step(0.01);
  EXPECT_EQ(text("Canvas/Coins"), "150");
  EXPECT_EQ(text("Canvas/Price"), "0");
  EXPECT_TRUE(active("Cars/Car0"));
  EXPECT_FALSE(active("Canvas/Left"));

  press("Canvas/Right");
  EXPECT_EQ(text("Canvas/Price"), "100");
  EXPECT_TRUE(active("Canvas/Left"));
  EXPECT_TRUE(active("Canvas/Lock"));
  press("Canvas/Buy");
  EXPECT_EQ(text("Canvas/Coins"), "50");
  EXPECT_EQ(engine.store().getInt("Vehicle1"), 1);
  EXPECT_TRUE(active("Canvas/Select"));

  press("Canvas/Right");
  press("Canvas/Buy");
  EXPECT_TRUE(active("Canvas/LowPanel"));
  EXPECT_EQ(engine.store().getInt("TotalCash"), 50);
  press("Canvas/LowPanel/Ok");
  EXPECT_FALSE(active("Canvas/LowPanel"));

  // The title types itself: 9 units at 0.1 s, the tractor taking the last two.
  run(0.6);
  EXPECT_EQ(text("Canvas/Title"), "GARAGE ");
  // The eighth unit is only the first half of the tractor's surrogate pair, so the label stands
  // still for this tick and the ninth unit brings the whole character.
  run(0.1);
  EXPECT_EQ(text("Canvas/Title"), "GARAGE ");
  run(0.1);
  EXPECT_EQ(text("Canvas/Title"), "GARAGE \xF0\x9F\x9A\x9C");
  EXPECT_EQ(dynamic_cast<rc::RecordingAudio&>(engine.audio()).played.size(), 9u);

  // Left returns to the vehicle bought above. The scene change shows only after a further step.
  press("Canvas/Left");
  press("Canvas/Select");
  engine.step(0.01);
  EXPECT_EQ(engine.activeSceneName(), "LevelS");
  EXPECT_EQ(engine.faultCount(), 0u);
}

TEST_F(GarageSceneTest, BackLeavesForTheMainMenu) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("Garage", &error)) << error;
  engine.step(0.01);
  press("Canvas/Back");
  engine.step(0.01);
  EXPECT_EQ(engine.activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace game
