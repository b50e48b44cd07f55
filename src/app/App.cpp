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
#include "platform/core/FrameStats.h"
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

int run(const Options& o, std::ostream& out, std::ostream& err) {
  const std::filesystem::path scenes = sceneFolder(o);
  std::optional<Scenario> scenario = scenarioOf(o, scenes);

  const bool headless = o.headless || o.scenario.has_value();
  std::unique_ptr<Frontend> frontend;
  if (headless) {
    frontend = std::make_unique<HeadlessFrontend>(kDefaultFixedDt);
  } else {
    if (!frontendFactory())
      throw StartError("this build has no window front end yet; run with --headless");
    frontend = frontendFactory()(FrontendOptions{o.fullscreen, o.screenshot.value_or("")});
  }

  SessionSetup setup;
  setup.scenes = scenes;
  setup.store = storeOf(o, scenario.has_value(), err);
  setup.trace = o.trace.value_or("");
  setup.log = [&err](const std::string& line) { err << line << '\n'; };
  GameSession session(setup);
  Engine& engine = session.engine();
  if (o.adLatency || o.adFill) {
    ads::HouseAdNetwork& network = ads::installAdNetwork(engine);
    ads::NetworkSettings s = network.settings();
    if (o.adLatency) s.latencyFrames = *o.adLatency;
    if (o.adFill) s.fill = *o.adFill;
    network.setSettings(s);
  }
  try {
    frontend->attach(engine);
  } catch (const std::exception& e) {
    throw StartError(std::string("cannot open the window: ") + e.what());
  }

  // The runner records from here, so the start (store keys, the first scene) is in its trace.
  std::unique_ptr<ScenarioRunner> runner;
  std::optional<int> level = o.level;
  std::optional<std::string> scene = o.scene;
  RunLimits limits{o.seconds, o.frames, o.fixedDt};
  if (scenario) {
    if (!level) level = scenario->level;
    if (!scene) scene = scenario->scene;
    if (!limits.fixedDt) limits.fixedDt = scenario->fixedDt;
    runner = std::make_unique<ScenarioRunner>(engine, std::move(*scenario));
    for (auto& [key, value] : runner->scenario().store) engine.store().setInt(key, value);
  }
  if (headless && !limits.fixedDt) limits.fixedDt = kDefaultFixedDt;
  if (level) session.selectLevel(*level);
  session.startScene(scene ? *scene : level ? std::string("Game") : session.defaultScene());

  FrameStats stats;
  RunResult result = runFrames(engine, *frontend, limits, runner.get(), o.frameStats ? &stats : nullptr);
  if (o.frameStats) {
    // Headless, a frame keeps up when it takes no longer than the time it advances.
    const double budget = headless ? limits.fixedDt.value_or(kDefaultFixedDt) : frontend->frameBudget();
    out << "roadcrew: " << FrameStats::describe(stats.summary(budget), budget) << '\n';
  }
  if (result.status != 0) {
    err << "roadcrew: " << result.failure << '\n';
    return result.status;
  }
  if (runner)
    out << fmt::format("roadcrew: {}: passed ({} steps, {} frames, {:.3f} s)\n", runner->scenario().name,
                       runner->scenario().steps.size(), result.frames, engine.time().unscaledTime());
  return 0;
}

}  // namespace

int runRoadcrew(const Options& options, std::ostream& out, std::ostream& err) {
  try {
    return run(options, out, err);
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

int runRoadcrew(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine cl = parseCommandLine(argc, argv);
  out << cl.out;
  err << cl.err;
  if (cl.exitStatus) return *cl.exitStatus;
  return runRoadcrew(cl.options, out, err);
}

}  // namespace rc
