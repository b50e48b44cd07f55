#pragma once
// Runs scenarios over the fixture scene folder (tests/app/fixtures) in this process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Scenario.h"
#include "platform/core/Engine.h"

namespace rc::testing {

inline const std::string kFixtures = RC_TEST_DIR "/app/fixtures";

class ScenarioTest : public ::testing::Test {
 protected:
  ScenarioTest() { Probe::reset(); }

  // Starts `scene`, runs the scenario at `dt` and returns the result; the trace is kept in `lines`.
  RunResult run(const std::string& scenarioJson, const std::string& scene = "MainMenu", RunLimits limits = {},
                double dt = 1.0 / 60.0) {
    SessionSetup setup;
    setup.scenes = kFixtures;
    setup.log = [this](const std::string& line) { log.push_back(line); };
    session = std::make_unique<GameSession>(setup);
    Engine& engine = session->engine();
    engine.trace().addSink([this](const Trace::Line& l) { lines.push_back(l); });
    runner = std::make_unique<ScenarioRunner>(engine, parseScenarioText(scenarioJson, "test.json"));
    session->startScene(scene);
    HeadlessFrontend frontend(dt);
    if (!limits.fixedDt) limits.fixedDt = dt;
    return runFrames(engine, frontend, limits, runner.get());
  }

  // The trace lines of `kind` for `object`.
  std::vector<Trace::Line> linesOf(const std::string& kind, const std::string& object) const {
    std::vector<Trace::Line> out;
    for (auto& l : lines)
      if (l["kind"] == kind && l.value("object", "") == object) out.push_back(l);
    return out;
  }

  std::unique_ptr<GameSession> session;
  std::unique_ptr<ScenarioRunner> runner;
  std::vector<Trace::Line> lines;
  std::vector<std::string> log;
};

}  // namespace rc::testing
