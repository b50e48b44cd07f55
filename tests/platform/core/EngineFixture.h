#pragma once
// A bare engine for core tests: memory store, recording services, a trace kept in memory.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Script.h"

namespace rc::testing {

// Runs frames of `dt` until `seconds` of unscaled time have passed.
inline void runFor(Engine& engine, double seconds, double dt) {
  const double end = engine.time().unscaledTime() + seconds - 1e-9;
  while (engine.time().unscaledTime() < end) engine.step(dt);
}

// Runs frames of `dt` until `done` holds or `seconds` pass; returns whether it held.
inline bool runUntil(Engine& engine, const std::function<bool()>& done, double seconds, double dt) {
  const double end = engine.time().unscaledTime() + seconds - 1e-9;
  while (engine.time().unscaledTime() < end) {
    engine.step(dt);
    if (done()) return true;
  }
  return false;
}

// The object at `path`; a missing one ends the test with its path.
inline GameObject& objectAt(const Engine& engine, std::string_view path) {
  GameObject* o = engine.findPath(path);
  if (!o) throw std::runtime_error("the scene has no object " + std::string(path));
  return *o;
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    engine.trace().addSink([this](const Trace::Line& l) { trace.push_back(l); });
  }
  // Runs frames of `dt` until `seconds` of unscaled time have passed.
  void run(double seconds, double dt = 0.01) { runFor(engine, seconds, dt); }
  std::vector<Trace::Line> traceOf(const std::string& kind) const {
    std::vector<Trace::Line> out;
    for (auto& l : trace)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }

  Engine engine;
  std::vector<Trace::Line> trace;
};

}  // namespace rc::testing
