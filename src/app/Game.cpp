/*
 * Builds one run of the game and carries it from start-up to its result. A session wires log,
 * trace, store, scenes and systems into an engine, after which the caller may select a level and
 * starts a scene. The frame loop then repeats pump, step, scenario and present on that engine
 * until it finds a reason to end, and the text of that reason doubles as the loop's over flag.
 * Start-up problems leave as StartError, while a failed scenario comes back as a status and a
 * message in the result.
 */
#include "app/Game.h"

#include <algorithm>
#include <chrono>

#include "app/Frontend.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "gamebase/LevelHook.h"
#include "gamebase/StoreKeys.h"
#include "platform/adsdk/HouseAds.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/BindingDesk.h"
#include "platform/scene/SceneFiles.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/Vehicles.h"
#ifdef __EMSCRIPTEN__
#include "platform/store/IdbStore.h"
#else
#include "platform/store/SqliteStore.h"
#endif

namespace rc {

void installSystems(Engine& engine) {
  // Engine systems. Each engine folder offers an installX(Engine&) in its public header: add its
  // call here and its library to rc_app's DEPS in src/app/CMakeLists.txt. Systems of the same
  // frame phase run in this order (vehicles before physics in the fixed steps).
  installUi(engine);
  installAnimation(engine);
  installVehicles(engine);
  ads::installAdNetwork(engine);
  installBindingDesk(engine);
}

namespace {

// The steering choice last made, when there is one; a fresh store keeps the touch buttons.
void restoreControlMode(Engine& engine) {
  const SettingsStore& store = engine.store();
  if (!store.hasKey(game::keys::kMyControl)) return;
  switch (const int32_t v = store.getInt(game::keys::kMyControl)) {
    case 0: setControlMode(engine, ControlMode::SteeringWheel); break;
    case 1: setControlMode(engine, ControlMode::TouchButtons); break;
    default:
      engine.log().write(std::string("settings: ") + game::keys::kMyControl + " holds " + std::to_string(v) +
                         ", neither 0 (wheel) nor 1 (buttons); using buttons");
  }
}

}  // namespace

GameSession::GameSession(const SessionSetup& setup) : log_(setup.log), engine_(std::make_unique<Engine>()) {
  Engine& e = *engine_;
  e.log().keepLines(false);
  if (log_)
    e.log().addSink([this](const std::string& line) {
      // Drops lines that begin with the prefix startScene set. This sink reads mutedLine_ and
      // log_, which are declared before engine_ and so outlive an engine that logs while it is
      // destroyed.
      if (!mutedLine_.empty() && line.rfind(mutedLine_, 0) == 0) return;
      log_(line);
    });
  if (!setup.trace.empty() && !e.trace().toFile(setup.trace, [&e](const std::string& line) { e.log().write(line); }))
    throw StartError("cannot write the trace file " + setup.trace);
#ifdef __EMSCRIPTEN__
  using PersistedStore = IdbStore;
#else
  using PersistedStore = SqliteStore;
#endif
  if (setup.store != kMemoryStore)
    e.setStore(PersistedStore::open(setup.store, [&e](const std::string& line) { e.log().write(line); }));
  try {
    e.setSceneSource(openSceneFolder(setup.scenes));
  } catch (const std::exception& ex) {
    throw StartError(ex.what());
  }
  installSystems(e);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Engine type to
// delete it.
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
  // An empty build list also gives MainMenu, which keeps front() from being called on it.
  if (list.empty() || std::find(list.begin(), list.end(), "MainMenu") != list.end()) return "MainMenu";
  return list.front();
}

void GameSession::startScene(const std::string& name) {
  restoreControlMode(*engine_);
  // The load failure leaves as the StartError below, so logging it too would show it twice. Other
  // lines still pass during the load.
  mutedLine_ = "cannot load scene " + name + ": ";
  std::string why;
  bool ok = engine_->loadSceneNow(name, &why);
  mutedLine_.clear();
  if (!ok) throw StartError("cannot load scene " + name + ": " + why);
}

bool GameSession::finish() {
  // Flushed into a variable first: chained with &&, a failure of one flush would skip the other.
  const bool traced = engine_->trace().flushFile();
  return engine_->store().flush() == 0 && traced;
}

// ---------------------------------------------------------------- the frame loop

FrameLoop::FrameLoop(Engine& engine, Frontend& frontend, const RunLimits& limits, ScenarioRunner* scenario,
                     FrameStats* stats)
    : engine_(engine),
      frontend_(frontend),
      limits_(limits),
      scenario_(scenario),
      stats_(stats),
      start_(engine.time().unscaledTime()) {
  // The scenario advances once before any frame, and the end is checked at once, so a limit of 0
  // frames steps nothing.
  if (scenario_) scenario_->advance();
  why_ = ending();
}

// The reason the run ends now, or empty while it goes on.
std::string FrameLoop::ending() const {
  // The first match gives the reason, so a scenario that finishes on the same frame as a limit
  // counts as over.
  if (scenario_ && scenario_->over()) return "the scenario is over";
  if (engine_.quitRequested()) return "the game quit";
  if (limits_.frames && result_.frames >= *limits_.frames)
    return "the run reached its --frames limit of " + std::to_string(*limits_.frames);
  if (limits_.seconds && Time::reached(engine_.time().unscaledTime() - start_, *limits_.seconds))
    return "the run reached its --seconds limit";
  return {};
}

void FrameLoop::frame() {
  // The clock is a call into JavaScript in the browser: read only when the stats want it.
  const auto began = stats_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  if (!frontend_.pump(engine_)) {
    // Returning before the step leaves this frame uncounted and not presented.
    why_ = "the window was closed";
    return;
  }
  const double dt = frontend_.frameTime();
  engine_.step(limits_.fixedDt.value_or(dt));
  ++result_.frames;
  if (scenario_) scenario_->advance();
  // Decided before present, which must know whether this is the last frame. With a limit of 2, the
  // second frame finds 2 >= 2 and is shown as the last.
  why_ = ending();
  frontend_.present(engine_, !why_.empty());
  if (stats_)
    stats_->add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() - frontend_.lastWait());
}

RunResult FrameLoop::finish() {
  if (scenario_) {
    // Must come before failed(), since stopping an unfinished scenario can make it fail.
    scenario_->stop(why_);
    if (scenario_->failed()) {
      result_.status = 1;
      result_.failure = scenario_->failure();
    }
  }
  return result_;
}

RunResult runFrames(Engine& engine, Frontend& frontend, const RunLimits& limits, ScenarioRunner* scenario,
                    FrameStats* stats) {
  FrameLoop loop(engine, frontend, limits, scenario, stats);
  while (!loop.over()) loop.frame();
  return loop.finish();
}

}  // namespace rc
