#pragma once
// The base of the game scripts' tests (flow, missions, ads, garage): an engine at a fixed frame
// time with its trace kept in memory, and lookups that fail the test with a message instead of
// handing back something empty.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/SettingsStore.h"

namespace game::testing {

class GameTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.01;

  GameTest() {
    engine.trace().addSink([this](const rc::Trace::Line& l) { trace.push_back(l); });
  }

  // Loads the scene at once and runs its first frame, in which its scripts start.
  void open(const std::string& scene, double dt = kDt) {
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow(scene, &error)) << error;
    engine.step(dt);
  }
  // Frames of `dt` until `seconds` of unscaled time have passed.
  void run(double seconds, double dt = kDt) { rc::testing::runFor(engine, seconds, dt); }
  double now() const { return engine.time().time(); }

  rc::GameObject& at(std::string_view path) const { return rc::testing::objectAt(engine, path); }
  bool exists(std::string_view path) const { return engine.findPath(path) != nullptr; }
  bool active(std::string_view path) const { return at(path).activeSelf(); }
  template <class T>
  T& script(std::string_view path) const {
    return at(path).require<T>();
  }
  std::string text(std::string_view path) const { return at(path).require<rc::Text>().text(); }
  // A player's press; the button must be live and usable.
  void press(std::string_view path) { ASSERT_TRUE(engine.press(at(path).require<rc::Button>())) << path; }
  rc::SettingsStore& store() { return engine.store(); }

  // Scaled time of the first trace line of `kind` on `object` with `value`, from line `from` on;
  // the test fails with the line it looked for when there is none.
  double when(std::string_view kind, std::string_view object, const nlohmann::json& value, size_t from = 0) const {
    for (size_t k = from; k < trace.size(); ++k)
      if (matches(trace[k], kind, object, value)) return trace[k]["t"].get<double>();
    throw std::runtime_error("no trace line " + std::string(kind) + " " + std::string(object) + " " + value.dump() +
                             " from line " + std::to_string(from) + " of " + std::to_string(trace.size()));
  }
  std::vector<rc::Trace::Line> linesOf(std::string_view kind) const {
    std::vector<rc::Trace::Line> out;
    for (const auto& l : trace)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  size_t count(std::string_view kind, std::string_view object, const nlohmann::json& value) const {
    size_t n = 0;
    for (const auto& l : trace) n += matches(l, kind, object, value);
    return n;
  }

  std::vector<rc::Trace::Line> trace;  // before the engine, which may trace while it goes
  rc::Engine engine;

 private:
  static bool matches(const rc::Trace::Line& l, std::string_view kind, std::string_view object,
                      const nlohmann::json& value) {
    return l["kind"] == kind && l.value("object", "") == object && l.contains("value") && l["value"] == value;
  }
};

}  // namespace game::testing
