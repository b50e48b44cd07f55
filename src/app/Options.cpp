#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <sstream>

#ifndef RC_VERSION
#define RC_VERSION "dev"
#endif

namespace rc {
namespace {

const char* const kUsage =
    "Usage: roadcrew [--headless] [--scene NAME] [--level N] [--store PATH] [--seconds S | --frames N]\n"
    "                [--fixed-dt SECONDS] [--scenario FILE | --autoplay] [--trace FILE] [--screenshot FILE]\n"
    "                [--fullscreen] [--scenes DIR] [--ad-latency FRAMES] [--ad-fill SHARE] [--frame-stats]\n"
    "                (roadcrew --help explains them)\n";

// A checked number, so that "nan", "1e999", "2.5" for a count and negative values are refused
// with a reason.
CLI::Validator number(double min, bool minInclusive, double max, const std::string& what, bool whole = false) {
  return CLI::Validator(
      [=](std::string& s) -> std::string {
        double v = 0.0;
        try {
          size_t used = 0;
          v = std::stod(s, &used);
          if (used != s.size()) return "'" + s + "' is not a number";
        } catch (const std::exception&) {
          return "'" + s + "' is not a number";
        }
        if (whole && (s.find_first_not_of("+-0123456789") != std::string::npos))
          return "'" + s + "' is not a whole number";
        if (!std::isfinite(v) || v < min || (!minInclusive && v == min) || v > max) return what;
        return {};
      },
      "");
}

CLI::Validator nonEmpty() {
  return CLI::Validator([](std::string& s) -> std::string { return s.empty() ? "must not be empty" : ""; }, "");
}

}  // namespace

std::string versionLine() { return std::string("roadcrew ") + RC_VERSION; }

CommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parseCommandLine(args);
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  Options& o = cl.options;
  CLI::App app{"Road Crew: drive construction vehicles through eleven levels of road work.", "roadcrew"};
  app.set_version_flag("--version", versionLine(), "Print the version and exit");
  // A repeated option takes its last value, so a wrapper's defaults can be overridden.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string scene, store, scenario, trace, screenshot, scenes;
  int level = 0, adLatency = 0;
  double adFill = 0.0;
  double seconds = 0.0, fixedDt = 0.0;
  int64_t frames = 0;

  auto* headlessOpt = app.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
  auto* sceneOpt = app.add_option("--scene", scene, "Start in this scene (default: MainMenu)")
                       ->type_name("NAME")->check(nonEmpty());
  auto* levelOpt = app.add_option("--level", level, "Select level index N (0-10: level 1 is 0); without --scene, start in Game")
                       ->type_name("N")
                       ->check(number(0, true, kLevelCount - 1,
                                      "must be a level index from 0 to " + std::to_string(kLevelCount - 1), true));
  auto* storeOpt = app.add_option("--store", store,
                                  "Settings file (default: settings.db in the user's data folder; "
                                  ":memory: keeps nothing)")
                       ->type_name("PATH")->check(nonEmpty());
  auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds of game time (unscaled)")
                         ->type_name("S")->check(number(0, true, 1e9, "must be 0 or more seconds"));
  auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")
                        ->type_name("N")
                        ->check(number(0, true, 1e15, "must be 0 or more frames", true));
  auto* dtOpt = app.add_option("--fixed-dt", fixedDt, "Frame time in seconds (headless default 1/60)")
                    ->type_name("SECONDS")
                    ->check(number(0, false, kMaxFixedDt, "must be more than 0 and at most 0.1 seconds"));
  auto* scenarioOpt = app.add_option("--scenario", scenario, "Run this scenario file (always headless)")
                          ->type_name("FILE")->check(nonEmpty());
  auto* autoplayOpt = app.add_flag("--autoplay", o.autoplay, "Let the level's playbook play it (needs --level)");
  auto* traceOpt = app.add_option("--trace", trace, "Write every observable change to FILE, one JSON line each")
                       ->type_name("FILE")->check(nonEmpty());
  auto* shotOpt = app.add_option("--screenshot", screenshot, "Save the last frame as an image (windowed only)")
                      ->type_name("FILE")->check(nonEmpty());
  auto* fullOpt = app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  app.add_flag("--frame-stats", o.frameStats, "At exit, print frame-time percentiles and the frames over the display's budget");
  auto* scenesOpt = app.add_option("--scenes", scenes, "Scene folder (default: the one installed with the game)")
                        ->type_name("DIR")->check(nonEmpty());

  auto* adLatencyOpt = app.add_option("--ad-latency", adLatency, "Frames the offline ad network takes to load an advertisement (default 30)")
                           ->type_name("FRAMES")
                           ->check(number(1, true, 1e6, "must be a whole number of frames from 1 to 1000000", true));
  auto* adFillOpt = app.add_option("--ad-fill", adFill, "Share of ad loads that get an advertisement, 0 to 1 (default 1)")
                        ->type_name("SHARE")
                        ->check(number(0, true, 1, "must be a share from 0 to 1"));

  secondsOpt->excludes(framesOpt);
  scenarioOpt->excludes(autoplayOpt);
  autoplayOpt->needs(levelOpt);
  headlessOpt->excludes(shotOpt)->excludes(fullOpt);
  scenarioOpt->excludes(shotOpt)->excludes(fullOpt);

  try {
    std::vector<const char*> argv{"roadcrew"};
    for (auto& a : args) argv.push_back(a.c_str());
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    cl.exitStatus = 0;
    cl.out = app.help();
    return cl;
  } catch (const CLI::CallForVersion& e) {
    cl.exitStatus = 0;
    cl.out = std::string(e.what()) + "\n";
    return cl;
  } catch (const CLI::ParseError& e) {
    cl.exitStatus = 2;
    std::string why = e.what();
    if (auto nl = why.find('\n'); nl != std::string::npos) why.resize(nl);
    cl.err = "roadcrew: " + why + "\n" + kUsage;
    return cl;
  }

  auto take = [](CLI::Option* opt, auto& target, const auto& value) {
    if (opt->count() > 0) target = value;
  };
  take(sceneOpt, o.scene, scene);
  take(levelOpt, o.level, level);
  take(storeOpt, o.store, store);
  take(secondsOpt, o.seconds, seconds);
  take(framesOpt, o.frames, frames);
  take(dtOpt, o.fixedDt, fixedDt);
  take(scenarioOpt, o.scenario, scenario);
  take(traceOpt, o.trace, trace);
  take(shotOpt, o.screenshot, screenshot);
  take(scenesOpt, o.scenes, scenes);
  take(adLatencyOpt, o.adLatency, adLatency);
  take(adFillOpt, o.adFill, adFill);
  // Scenarios run headless at a fixed frame time; a playbook may also be watched in the window.
  if (o.scenario) o.headless = true;
  return cl;
}

}  // namespace rc
