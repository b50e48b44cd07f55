#pragma once
// The mission scripts on the fixture scene tests/missions/fixtures/Missions.json, at a fixed
// 0.01 s frame, with contacts raised by hand and the trace kept in memory. The level controller
// there sets up no level (the selected level is out of range), so only the missions act.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "GameTest.h"
#include "ads/ADSPLAY.h"
#include "flow/LevelSelection.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"

namespace game::testing {

class MissionTest : public GameTest {
 protected:
  MissionTest() {
    LevelSelection::resetClassState();
    LevelSelection::LevelNum = 99;
    ADSPLAY::resetClassState();
    rc::installAnimation(engine);
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/missions/fixtures"));
    load();
  }

  // Loads the mission scene (again) and runs the frame in which its scripts start.
  void load() { open("Missions"); }
  // Loads it the way a retry does: asked for during a frame, done at its end.
  void reload() {
    engine.loadScene("Missions");
    engine.step(kDt);
    engine.step(kDt);
  }

  rc::RigidBody& body(std::string_view path) const { return at(path).require<rc::RigidBody>(); }
  rc::Animator& animator(std::string_view path) const { return at(path).require<rc::Animator>(); }
  bool usable(std::string_view path) const { return at(path).require<rc::Button>().interactable(); }
  void contact(std::string_view vehicle, std::string_view marker) { engine.deliverContact(at(vehicle), at(marker)); }

  bool completed() const { return active("UI/Complete") && engine.time().timeScale() == 0.0f; }
};

}  // namespace game::testing
