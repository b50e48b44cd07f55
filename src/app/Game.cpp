#include "app/Game.h"

#include <algorithm>
#include <chrono>

#include "app/Frontend.h"
#include "app/LevelHook.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "platform/adsdk/HouseAds.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/scene/SceneFiles.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/Vehicles.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/SqliteStore.h"

namespace rc {

void installSystems(Engine& engine) {
  // Engine systems. Each engine folder offers an installX(Engine&) in its public header: add its
  // call here and its library to rc_app's DEPS in src/app/CMakeLists.txt. Systems of the same
  // frame phase run in this order (vehicles before physics in the fixed steps).
  installUi(engine);
  installAnimation(engine);
  installVehicles(engine);
  ads::installAdNetwork(engine);
}

GameSession::GameSession(const SessionSetup& setup) : log_(setup.log), engine_(std::make_unique<Engine>()) {
  Engine& e = *engine_;
  e.log().keepLines(false);
  if (log_)
    e.log().addSink([this](const std::string& line) {
      if (!mutedLine_.empty() && line.rfind(mutedLine_, 0) == 0) return;
      log_(line);
    });
  if (!setup.trace.empty() && !e.trace().toFile(setup.trace))
    throw StartError("cannot write the trace file " + setup.trace);
  if (setup.store != kMemoryStore)
    e.setStore(SqliteStore::open(setup.store, [&e](const std::string& line) { e.log().write(line); }));
  try {
    e.setSceneSource(openSceneFolder(setup.scenes));
  } catch (const std::exception& ex) {
    throw StartError(ex.what());
  }
  installSystems(e);
}

GameSession::~GameSession() = default;

void GameSession::selectLevel(int level) {
  if (level < 0 || level >= kLevelCount)
    throw StartError("no level index " + std::to_string(level) + " (indices are 0 to " + std::to_string(kLevelCount - 1) + ")");
  if (!levelSelector())
    throw StartError("cannot select a level: no level-selection script has registered its hook in this build");
  levelSelector()(level);
}

std::string GameSession::defaultScene() const {
  const auto& list = engine_->sceneSource()->buildList();
  if (list.empty() || std::find(list.begin(), list.end(), "MainMenu") != list.end()) return "MainMenu";
  return list.front();
}

void GameSession::startScene(const std::string& name) {
  mutedLine_ = "cannot load scene " + name + ": ";
  std::string why;
  bool ok = engine_->loadSceneNow(name, &why);
  mutedLine_.clear();
  if (!ok) throw StartError("cannot load scene " + name + ": " + why);
}

// ---------------------------------------------------------------- the frame loop

RunResult runFrames(Engine& engine, Frontend& frontend, const RunLimits& limits, ScenarioRunner* scenario,
                    FrameStats* stats) {
  RunResult result;
  const double start = engine.time().unscaledTime();
  // The reason the run ends now, or empty while it goes on.
  auto ending = [&]() -> std::string {
    if (scenario && scenario->over()) return "the scenario is over";
    if (engine.quitRequested()) return "the game quit";
    if (limits.frames && result.frames >= *limits.frames)
      return "the run reached its --frames limit of " + std::to_string(*limits.frames);
    if (limits.seconds && Time::reached(engine.time().unscaledTime() - start, *limits.seconds))
      return "the run reached its --seconds limit";
    return {};
  };

  if (scenario) scenario->advance();
  std::string why = ending();
  while (why.empty()) {
    const auto began = std::chrono::steady_clock::now();
    if (!frontend.pump(engine)) {
      why = "the window was closed";
      break;
    }
    const double dt = frontend.frameTime();
    engine.step(limits.fixedDt.value_or(dt));
    ++result.frames;
    if (scenario) scenario->advance();
    why = ending();
    frontend.present(engine, !why.empty());
    if (stats)
      stats->add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() - frontend.lastWait());
  }
  if (scenario) {
    scenario->stop(why);
    if (scenario->failed()) {
      result.status = 1;
      result.failure = scenario->failure();
    }
  }
  return result;
}

}  // namespace rc
