#pragma once
// The mission scripts on the fixture scene tests/missions/fixtures/Missions.json, at a fixed
// 0.01 s frame, with contacts raised by hand and the trace kept in memory. The level controller
// there sets up no level (the selected level is out of range), so only the missions act.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ADSPLAY.h"
#include "flow/LevelSelection.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineFixture.h"
#include "platform/scene/SceneFiles.h"
#include "platform/store/SettingsStore.h"

namespace game::testing {

class MissionTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.01;

  MissionTest() {
    LevelSelection::resetClassState();
    LevelSelection::LevelNum = 99;
    ADSPLAY::resetClassState();
    rc::installAnimation(engine);
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/missions/fixtures"));
    engine.trace().addSink([this](const rc::Trace::Line& l) { trace.push_back(l); });
    load();
  }

  // Loads the mission scene (again) and runs the frame in which its scripts start.
  void load() {
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("Missions", &error)) << error;
    engine.step(kDt);
  }
  // Loads it the way a retry does: asked for during a frame, done at its end.
  void reload() {
    engine.loadScene("Missions");
    engine.step(kDt);
    engine.step(kDt);
  }
  void run(double seconds) { rc::testing::runFor(engine, seconds, kDt); }
  double now() const { return engine.time().time(); }

  rc::GameObject& at(std::string_view path) const { return rc::testing::objectAt(engine, path); }
  bool active(std::string_view path) const { return at(path).activeSelf(); }
  rc::RigidBody& body(std::string_view path) const { return at(path).require<rc::RigidBody>(); }
  rc::Animator& animator(std::string_view path) const { return at(path).require<rc::Animator>(); }
  bool usable(std::string_view path) const { return at(path).require<rc::Button>().interactable(); }
  template <class T>
  T& script(std::string_view path) const {
    return at(path).require<T>();
  }
  void contact(std::string_view vehicle, std::string_view marker) { engine.deliverContact(at(vehicle), at(marker)); }

  bool completed() const { return active("UI/Complete") && engine.time().timeScale() == 0.0f; }
  // Scaled time of the first trace line of `kind` on `object` with `value`, from line `from` on.
  std::optional<double> when(std::string_view kind, std::string_view object, const nlohmann::json& value,
                             size_t from = 0) const {
    for (size_t k = from; k < trace.size(); ++k) {
      const auto& l = trace[k];
      if (l["kind"] == kind && l.value("object", "") == object && l.contains("value") && l["value"] == value)
        return l["t"].get<double>();
    }
    return std::nullopt;
  }
  size_t count(std::string_view kind, std::string_view object, const nlohmann::json& value) const {
    size_t n = 0;
    for (const auto& l : trace)
      if (l["kind"] == kind && l.value("object", "") == object && l.contains("value") && l["value"] == value) ++n;
    return n;
  }

  rc::Engine engine;
  std::vector<rc::Trace::Line> trace;
};

}  // namespace game::testing
