/*
 * Turns parsed options into one run and its outcome into an exit status. The scene folder,
 * scenario and store are settled first and the output paths checked against the settings files,
 * before a front end or session exists. The constructor then builds the front end, the session and
 * any scenario runner, and last the frame loop that borrows them. runRoadcrew steps that loop
 * until it is over and calls finish(), all inside exitStatusOf, so a failure during setup or a
 * frame also becomes a status.
 */
#include "app/App.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Paths.h"
#include "app/Scenario.h"
#include "platform/adsdk/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/FrameStats.h"
#include "platform/core/SettingsStore.h"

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
  // The level is dereferenced unchecked, so autoplay must come with a level.
  auto file = playbookFile(scenes, *o.level);
  std::error_code ec;
  // With the error code overload an unreadable path counts as no playbook and gives a StartError,
  // not a filesystem exception, which would end with status 1.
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

// The store file and the files SQLite keeps beside it.
std::vector<std::filesystem::path> storeFiles(const std::string& store) {
  if (store == kMemoryStore) return {};
  std::vector<std::filesystem::path> files;
  // The empty suffix yields the store itself: "a.db" gives a.db, a.db-wal, a.db-shm and
  // a.db-journal.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) files.emplace_back(store + suffix);
  return files;
}

// The player's own store too, when this run plays on another: only an existing file can be it.
std::vector<std::filesystem::path> keptFiles(const Options& o, const std::string& store) {
  std::vector<std::filesystem::path> files = storeFiles(store);
  std::error_code ec;
  const auto exists = [&ec](const std::optional<std::string>& file) {
    return file && std::filesystem::exists(*file, ec);
  };
  // The reason is dropped: without a default store there is simply nothing more to protect.
  std::string why;
  if (exists(o.trace) || exists(o.screenshot))
    if (auto player = defaultStoreFile(why); player && player->string() != store)
      for (auto& file : storeFiles(player->string())) files.push_back(std::move(file));
  return files;
}

// The trace and the screenshot never go over the settings.
void checkOutputs(const Options& o, const std::vector<std::filesystem::path>& store) {
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {{"--trace", &o.trace},
                                                                                {"--screenshot", &o.screenshot}};
  for (const auto& [option, file] : outputs) {
    if (!*file) continue;
    for (const auto& kept : store)
      if (sameFile(**file, kept))
        throw StartError(std::string(option) + " names the settings file " + kept.string() + "; choose another file");
  }
  if (o.screenshot)
    if (std::string what = notRegularFile(*o.screenshot); !what.empty())
      throw StartError("--screenshot " + *o.screenshot + " " + what + "; it would not be replaced");
}

}  // namespace

Run::Run(const Options& o, std::ostream& out, std::ostream& err) : out_(out), err_(err) {
  const std::filesystem::path scenes = sceneFolder(o);
  // Read before the store is chosen, because having a scenario is what selects the throwaway
  // store.
  std::optional<Scenario> scenario = scenarioOf(o, scenes);
  const std::string store = storeOf(o, scenario.has_value(), err);
  checkOutputs(o, keptFiles(o, store));

  // A scenario file forces a headless run; a playbook from autoplay does not, so it can be watched
  // in the window.
  const bool headless = o.headless || o.scenario.has_value();
  if (headless) {
    frontend_ = std::make_unique<HeadlessFrontend>(kDefaultFixedDt);
  } else {
    if (!frontendFactory())
      throw StartError("this build has no window front end yet; run with --headless");
    frontend_ = frontendFactory()(FrontendOptions{o.fullscreen, o.screenshot.value_or(""), storeFiles(store)});
  }

  SessionSetup setup;
  setup.scenes = scenes;
  setup.store = store;
  setup.trace = o.trace.value_or("");
  // Holds `err` by reference, so the stream must outlive the session.
  setup.log = [&err](const std::string& line) { err << line << '\n'; };
  session_ = std::make_unique<GameSession>(setup);
  Engine& engine = session_->engine();
  // Starts from the network's current settings, so an option that was not given keeps its value
  // there. This comes before the first scene starts, so its scripts already meet the changed
  // network.
  if (o.adLatency || o.adFill || o.adInterstitialGap) {
    ads::HouseAdNetwork& network = ads::installAdNetwork(engine);
    ads::NetworkSettings s = network.settings();
    if (o.adLatency) s.latencyFrames = *o.adLatency;
    if (o.adFill) s.fill = *o.adFill;
    if (o.adInterstitialGap) s.interstitialGap = *o.adInterstitialGap;
    network.setSettings(s);
  }
  try {
    frontend_->attach(engine);
  } catch (const std::exception& e) {
    // Rethrown as StartError so that a window that cannot open ends with status 2 instead of 1.
    throw StartError(std::string("cannot open the window: ") + e.what());
  }

  // The runner records from here, so the start (store keys, the first scene) is in its trace.
  std::optional<int> level = o.level;
  std::optional<std::string> scene = o.scene;
  RunLimits limits{o.seconds, o.frames, o.fixedDt};
  // The command line wins over the scenario for level, scene and frame time. These are read before
  // the scenario is moved into the runner; afterwards only runner_->scenario() holds it. Its store
  // values are written before the first scene starts, so scripts that read them on starting see
  // them.
  if (scenario) {
    if (!level) level = scenario->level;
    if (!scene) scene = scenario->scene;
    if (!limits.fixedDt) limits.fixedDt = scenario->fixedDt;
    runner_ = std::make_unique<ScenarioRunner>(engine, std::move(*scenario));
    for (auto& [key, value] : runner_->scenario().store) engine.store().setInt(key, value);
  }
  // Must follow the scenario's own value, which would otherwise never apply headless. A windowed
  // run with neither value stays without one and follows the front end's clock.
  if (headless && !limits.fixedDt) limits.fixedDt = kDefaultFixedDt;
  fixedFrameTime_ = limits.fixedDt.has_value();
  if (level) session_->selectLevel(*level);
  // A named scene wins even when a level is selected; a level alone opens "Game", and neither
  // opens the session's default.
  session_->startScene(scene ? *scene : level ? std::string("Game") : session_->defaultScene());
  if (o.frameStats) {
    stats_ = std::make_unique<FrameStats>();
    // Headless, a frame keeps up when it takes no longer than the time it advances.
    statsBudget_ = headless ? limits.fixedDt.value_or(kDefaultFixedDt) : frontend_->frameBudget();
  }
  loop_ = std::make_unique<FrameLoop>(engine, *frontend_, limits, runner_.get(), stats_.get());
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
Run::~Run() = default;

Engine& Run::engine() { return session_->engine(); }

int Run::finish() {
  RunResult result = loop_->finish();
  // The session is finished before the verdict is looked at, so this happens for a failed run too.
  // A failed run's own status then wins over lost output: status 1 with kept false returns 1,
  // while status 0 with kept false returns kExitOutputLost.
  const bool kept = session_->finish();
  if (stats_) out_ << "roadcrew: " << FrameStats::describe(stats_->summary(statsBudget_), statsBudget_) << '\n';
  if (result.status != 0) {
    err_ << "roadcrew: " << result.failure << '\n';
    return result.status;
  }
  if (runner_)
    out_ << fmt::format("roadcrew: {}: passed ({} steps, {} frames, {:.3f} s)\n", runner_->scenario().name,
                        runner_->scenario().steps.size(), result.frames, session_->engine().time().unscaledTime());
  return kept ? 0 : kExitOutputLost;
}

// The specific handlers must stand before std::exception, which would otherwise catch them first
// and return 1. StartError and ScenarioError fall through to the final 2.
int exitStatusOf(std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const OutputLost& e) {
    err << "roadcrew: " << e.what() << '\n';
    return kExitOutputLost;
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
    // Built inside the body so that what the constructor throws is also turned into a status.
    Run run(options, out, err);
    while (!run.loop().over()) run.loop().frame();
    return run.finish();
  });
}

int runRoadcrew(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine cl = parseCommandLine(argc, argv);
  out << cl.out;
  err << cl.err;
  // Tests presence, not value: a status of 0 also ends here without starting a run.
  if (cl.exitStatus) return *cl.exitStatus;
  return runRoadcrew(cl.options, out, err);
}

}  // namespace rc
