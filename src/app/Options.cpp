/*
 * Turns the argument list into an Options value, or into an exit status with the text to print.
 * Shortened long options are first expanded to full names, then CLI11 parses and checks the
 * values, mostly into plain local variables, and those the user gave are copied into optionals.
 * Requests for help or the version and bad arguments return early with exitStatus set, so the
 * options count only while it is empty. The help text is laid out by a formatter that reads the
 * same option definitions the parser uses.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#ifndef RC_VERSION
#define RC_VERSION "dev"
#endif

namespace rc {
namespace {

const char* const kUsage =
    "Usage: roadcrew [--headless] [--scene NAME] [--level N] [--store PATH] [--seconds S | --frames N]\n"
    "                [--fixed-dt SECONDS] [--scenario FILE | --autoplay] [--trace FILE] [--screenshot FILE]\n"
    "                [--fullscreen] [--scenes DIR] [--ad-latency FRAMES] [--ad-fill SHARE]\n"
    "                [--ad-interstitial-gap SECONDS] [--frame-stats]\n"
    "                (roadcrew --help explains them)\n";

// A checked number, so that "nan", "1e999", "2.5" for a count and negative values are refused
// with a reason. A number past a double's range is out of range, not "not a number".
CLI::Validator number(double min, double max, const std::string& what, bool whole = false) {
  return CLI::Validator(
      [=](std::string& s) -> std::string {
        const char* begin = s.c_str();
        char* end = nullptr;
        // strtod reads "1e999" to the end and returns infinity, so it passes the syntax test and
        // is refused by the range test below with its message. "nan" takes the same path, as it is
        // not finite either.
        const double v = std::strtod(begin, &end);
        // An end pointer that did not move means no digits were found, and one that stops early
        // means trailing text, as in "5s".
        if (s.empty() || end == begin || *end != '\0') return "'" + s + "' is not a number";
        // Whole numbers are judged by their characters, so "2.0" and "1e3" are refused although
        // their values are whole.
        if (whole && (s.find_first_not_of("+-0123456789") != std::string::npos))
          return "'" + s + "' is not a whole number";
        if (!std::isfinite(v) || v < min || v > max) return what;
        return {};
      },
      "");
}

CLI::Validator nonEmpty() {
  return CLI::Validator([](std::string& s) -> std::string { return s.empty() ? "must not be empty" : ""; }, "");
}

std::string exitStatusHelp() {
  return "Exit status: 0 success; 1 a scenario expectation failed or timed out;\n"
         "2 a bad argument or a bad scene file;\n" +
         std::to_string(kExitOutputLost) + " the trace, the screenshot or changed settings could not be written.";
}

// Help in the usual layout of command-line tools: "-h, --help" and "--scene=NAME" in the option
// column, the description beside it wrapped to 80 columns, and what an option needs or cannot
// go with at the end of its description ("; needs --level").
class HelpFormatter final : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override {
    std::ostringstream out;
    out << "Usage: " << name << " [OPTION]...\n" << app->get_description() << "\n\n";
    for (const CLI::Option* opt : app->get_options()) out << entry(*opt);
    out << "\nLong options may be shortened to any prefix that names only one of them.\n\n"
        << exitStatusHelp() << "\n";
    return out.str();
  }

 private:
  static constexpr size_t kColumn = 30, kWidth = 80;

  // Options without a short name get four blanks in its place, so the long names line up: "-h,
  // --help" and "--scene=NAME" both start their long part in the same column. A flag has type size
  // 0 and gets no "=" part.
  static std::string names(const CLI::Option& opt) {
    std::string shorts, longs;
    for (const std::string& s : opt.get_snames()) shorts += "-" + s + ", ";
    for (const std::string& l : opt.get_lnames()) longs += (longs.empty() ? "--" : ", --") + l;
    if (opt.get_type_size() != 0 && !opt.get_type_name().empty()) longs += "=" + opt.get_type_name();
    return "  " + (shorts.empty() ? std::string("    ") : shorts) + longs;
  }

  // The notes come from the needs and excludes set on the options, so a changed rule shows up in
  // the help without a change to its text.
  static std::string description(const CLI::Option& opt) {
    std::string text = opt.get_description();
    std::vector<std::string> notes;
    for (const CLI::Option* n : opt.get_needs()) notes.push_back("needs " + n->get_name());
    std::string excluded;
    for (const CLI::Option* e : opt.get_excludes()) excluded += (excluded.empty() ? "" : " or ") + e->get_name();
    if (!excluded.empty()) notes.push_back("not with " + excluded);
    for (const std::string& n : notes) text += "; " + n;
    return text;
  }

  static std::string entry(const CLI::Option& opt) {
    std::string line = names(opt);
    std::string out;
    // Keeps at least two blanks between the names and the description. "--scene=NAME" with its
    // indent takes 18 characters and is padded to 30, while "--ad-interstitial-gap=SECONDS" takes
    // 35 and gets a line of its own.
    if (line.size() + 2 > kColumn) {
      out = line + "\n";
      line.clear();
    }
    line.resize(kColumn, ' ');
    // Words wrap at the width, each line starting at the column.
    std::istringstream words(description(opt));
    std::string word;
    bool first = true;
    size_t used = line.size();
    while (words >> word) {
      // The 1 counts the blank before the word: at 74 used, a word of 5 fills the line to 80
      // exactly, and one of 6 wraps. The first word on a line is never wrapped, so a word wider
      // than the column is printed as it is and no line stays empty.
      if (!first && used + 1 + word.size() > kWidth) {
        out += line + "\n";
        line = std::string(kColumn, ' ');
        used = line.size();
        first = true;
      }
      if (!first) {
        line += ' ';
        ++used;
      }
      line += word;
      used += word.size();
      first = false;
    }
    return out + line + "\n";
  }
};

// Long options may be shortened to an unambiguous prefix, as with most command-line tools.
// Returns an error line for a prefix of several options; unknown names are left for the parser.
std::string expandPrefixes(const CLI::App& app, std::vector<std::string>& args) {
  std::vector<std::string> longs;
  for (const CLI::Option* opt : app.get_options())
    for (const std::string& l : opt->get_lnames()) longs.push_back(l);
  for (std::string& arg : args) {
    // By convention a bare "--" ends the options, and whatever follows is left as typed.
    if (arg == "--") break;
    if (arg.size() <= 2 || arg.rfind("--", 0) != 0) continue;
    // Only the part before "=" is compared, and the rest is put back unchanged: "--scr=a.png" has
    // its "=" at 5, gives the name "scr" and becomes "--screenshot=a.png".
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // An exact name wins over longer ones. Without this test "--scene" would be ambiguous, since
    // it is also a prefix of "--scenes".
    if (std::find(longs.begin(), longs.end(), name) != longs.end()) continue;
    std::vector<std::string> matches;
    for (const std::string& l : longs)
      if (l.rfind(name, 0) == 0) matches.push_back(l);
    if (matches.size() == 1) {
      arg = "--" + matches[0] + (eq == std::string::npos ? "" : arg.substr(eq));
    } else if (matches.size() > 1) {
      std::string why = "option '--" + name + "' is ambiguous; possibilities:";
      for (const std::string& m : matches) why += " '--" + m + "'";
      return why;
    }
  }
  return {};
}

}  // namespace

std::string versionLine() { return std::string("roadcrew ") + RC_VERSION; }

CommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parseCommandLine(args);
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  Options& o = cl.options;
  CLI::App app{"Road Crew: drive construction vehicles through eleven levels of road work.", "roadcrew"};
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", versionLine(), "Print the version and exit");
  // A repeated option takes its last value, so a wrapper's defaults can be overridden.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // Parse targets for the options that are optionals in Options. Their starting values never reach
  // the caller, since take copies only what was given; that keeps "--seconds 0" distinct from no
  // --seconds at all.
  std::string scene, store, scenario, trace, screenshot, scenes;
  int level = 0, adLatency = 0;
  double adFill = 0.0, adGap = 0.0;
  double seconds = 0.0, fixedDt = 0.0;
  int64_t frames = 0;

  auto* headlessOpt = app.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
  auto* sceneOpt = app.add_option("--scene", scene, "Start in this scene (default: MainMenu)")
                       ->type_name("NAME")->check(nonEmpty());
  auto* levelOpt = app.add_option("--level", level, "Select level index N (0-10: level 1 is 0); without --scene, start in Game")
                       ->type_name("N")
                       ->check(number(0, kLevelCount - 1,
                                      "must be a level index from 0 to " + std::to_string(kLevelCount - 1), true));
  auto* storeOpt = app.add_option("--store", store,
                                  "Settings file (default: settings.db in the user's data folder; "
                                  ":memory: keeps nothing)")
                       ->type_name("PATH")->check(nonEmpty());
  auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds of game time (unscaled)")
                         ->type_name("S")->check(number(0, 1e9, "must be from 0 to 1000000000 seconds"));
  // The upper limit of 1e15 lies below 2^53, so the check, which works in double, still represents
  // each whole number in the range exactly.
  auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")
                        ->type_name("N")
                        ->check(number(0, 1e15, "must be a whole number of frames from 0 to 1000000000000000", true));
  auto* dtOpt = app.add_option("--fixed-dt", fixedDt, "Frame time in seconds (headless default 1/60)")
                    ->type_name("SECONDS")
                    ->check(number(kMinFixedDt, kMaxFixedDt, kFixedDtRange));
  auto* scenarioOpt = app.add_option("--scenario", scenario, "Run this scenario file (always headless)")
                          ->type_name("FILE")->check(nonEmpty());
  auto* autoplayOpt = app.add_flag("--autoplay", o.autoplay, "Let the level's playbook play it");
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
                           ->check(number(1, 1e6, "must be a whole number of frames from 1 to 1000000", true));
  auto* adFillOpt = app.add_option("--ad-fill", adFill, "Share of ad loads that get an advertisement, 0 to 1 (default 1)")
                        ->type_name("SHARE")
                        ->check(number(0, 1, "must be a share from 0 to 1"));
  auto* adGapOpt = app.add_option("--ad-interstitial-gap", adGap,
                                  "Seconds of play after an interstitial is shown during which the offline ad "
                                  "network fills no other interstitial; 0: no cap (default 120)")
                       ->type_name("SECONDS")
                       ->check(number(0, 1e9, "must be from 0 to 1000000000 seconds"));

  // excludes works in both directions, so stating it on one option is enough and the help shows it
  // on both.
  secondsOpt->excludes(framesOpt);
  scenarioOpt->excludes(autoplayOpt);
  // needs works in one direction: --autoplay requires --level, but --level may stand alone.
  autoplayOpt->needs(levelOpt);
  headlessOpt->excludes(shotOpt)->excludes(fullOpt);
  // Stated apart from the rules for --headless, because a scenario turns headless on only after
  // the parse, too late for the parser to see the conflict.
  scenarioOpt->excludes(shotOpt)->excludes(fullOpt);

  // A copy, since the expansion edits its strings and args is const.
  std::vector<std::string> expanded = args;
  if (const std::string why = expandPrefixes(app, expanded); !why.empty()) {
    cl.exitStatus = 2;
    cl.err = "roadcrew: " + why + "\n" + kUsage;
    return cl;
  }
  try {
    // The pointers refer to the strings in expanded, which must stay unchanged until parse
    // returns. The parser skips the first entry as the program name.
    std::vector<const char*> argv{"roadcrew"};
    for (auto& a : expanded) argv.push_back(a.c_str());
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // The help and version requests are themselves kinds of ParseError, so their handlers must
    // stand before the general one, or they would end as errors with status 2.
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
    // Keeps the first line of the message only, as err promises one line before the usage.
    if (auto nl = why.find('\n'); nl != std::string::npos) why.resize(nl);
    cl.err = "roadcrew: " + why + "\n" + kUsage;
    return cl;
  }

  // count() tells whether the option was on the command line; when it was not, the optional stays
  // empty and the caller can apply its own default.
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
  take(adGapOpt, o.adInterstitialGap, adGap);
  // Scenarios run headless at a fixed frame time; a playbook may also be watched in the window.
  if (o.scenario) o.headless = true;
  return cl;
}

}  // namespace rc
