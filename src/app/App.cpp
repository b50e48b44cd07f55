#include "app/App.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Paths.h"
#include "app/Scenario.h"
#include "platform/adsdk/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace rc {
namespace {

std::filesystem::path sceneFolder(const Options& o) {
  if (o.scenes) return *o.scenes;
  if (auto found = defaultSceneFolder()) return *found;
  std::string looked;
  for (auto& c : sceneFolderCandidates()) looked += (looked.empty() ? "" : ", ") + c.string();
  throw StartError("no scene folder found (looked in " + (looked.empty() ? std::string("nothing") : looked) +
                   "); give one with --scenes DIR");
}

std::optional<Scenario> scenarioOf(const Options& o, const std::filesystem::path& scenes) {
  if (o.scenario) return readScenario(*o.scenario);
  if (!o.autoplay) return std::nullopt;
  auto file = playbookFile(scenes, *o.level);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw StartError("no playbook for level " + std::to_string(*o.level) + " (" + file.string() + ")");
  return readScenario(file);
}

// A scenario plays on a throwaway store unless --store names one, so a playbook never marks
// levels completed in the player's own settings.
std::string storeOf(const Options& o, bool scenario, std::ostream& err) {
  if (o.store) return *o.store;
  if (scenario) return kMemoryStore;
  std::string why;
  if (auto file = defaultStoreFile(why)) return file->string();
  err << "roadcrew: no user data folder (" << why << "); settings last for this run only\n";
  return kMemoryStore;
}

}  // namespace

Run::Run(const Options& o, std::ostream& out, std::ostream& err) : out_(out), err_(err) {
  const std::filesystem::path scenes = sceneFolder(o);
  std::optional<Scenario> scenario = scenarioOf(o, scenes);

  const bool headless = o.headless || o.scenario.has_value();
  if (headless) {
    frontend_ = std::make_unique<HeadlessFrontend>(kDefaultFixedDt);
  } else {
    if (!frontendFactory())
      throw StartError("this build has no window front end yet; run with --headless");
    frontend_ = frontendFactory()(FrontendOptions{o.fullscreen, o.screenshot.value_or("")});
  }

  SessionSetup setup;
  setup.scenes = scenes;
  setup.store = storeOf(o, scenario.has_value(), err);
  setup.trace = o.trace.value_or("");
  setup.log = [&err](const std::string& line) { err << line << '\n'; };
  session_ = std::make_unique<GameSession>(setup);
  Engine& engine = session_->engine();
  if (o.adLatency || o.adFill) {
    ads::HouseAdNetwork& network = ads::installAdNetwork(engine);
    ads::NetworkSettings s = network.settings();
    if (o.adLatency) s.latencyFrames = *o.adLatency;
    if (o.adFill) s.fill = *o.adFill;
    network.setSettings(s);
  }
  try {
    frontend_->attach(engine);
  } catch (const std::exception& e) {
    throw StartError(std::string("cannot open the window: ") + e.what());
  }

  // The runner records from here, so the start (store keys, the first scene) is in its trace.
  std::optional<int> level = o.level;
  std::optional<std::string> scene = o.scene;
  RunLimits limits{o.seconds, o.frames, o.fixedDt};
  if (scenario) {
    if (!level) level = scenario->level;
    if (!scene) scene = scenario->scene;
    if (!limits.fixedDt) limits.fixedDt = scenario->fixedDt;
    runner_ = std::make_unique<ScenarioRunner>(engine, std::move(*scenario));
    for (auto& [key, value] : runner_->scenario().store) engine.store().setInt(key, value);
  }
  if (headless && !limits.fixedDt) limits.fixedDt = kDefaultFixedDt;
  fixedFrameTime_ = limits.fixedDt.has_value();
  if (level) session_->selectLevel(*level);
  session_->startScene(scene ? *scene : level ? std::string("Game") : session_->defaultScene());
  loop_ = std::make_unique<FrameLoop>(engine, *frontend_, limits, runner_.get());
}

Run::~Run() = default;

Engine& Run::engine() { return session_->engine(); }

int Run::finish() {
  RunResult result = loop_->finish();
  if (result.status != 0) {
    err_ << "roadcrew: " << result.failure << '\n';
    return result.status;
  }
  if (runner_)
    out_ << fmt::format("roadcrew: {}: passed ({} steps, {} frames, {:.3f} s)\n", runner_->scenario().name,
                        runner_->scenario().steps.size(), result.frames, session_->engine().time().unscaledTime());
  return 0;
}

int exitStatusOf(std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const StartError& e) {
    err << "roadcrew: " << e.what() << '\n';
  } catch (const ScenarioError& e) {
    err << "roadcrew: " << e.what() << '\n';
  } catch (const std::exception& e) {
    err << "roadcrew: stopped: " << e.what() << '\n';
    return 1;
  }
  return 2;
}

int runRoadcrew(const Options& options, std::ostream& out, std::ostream& err) {
  return exitStatusOf(err, [&] {
    Run run(options, out, err);
    while (!run.loop().over()) run.loop().frame();
    return run.finish();
  });
}

int runRoadcrew(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine cl = parseCommandLine(argc, argv);
  out << cl.out;
  err << cl.err;
  if (cl.exitStatus) return *cl.exitStatus;
  return runRoadcrew(cl.options, out, err);
}

}  // namespace rc
