/*
 * Feeds argument lists to parseCommandLine, with no game started, and checks the CommandLine it
 * returns: an exit status with text for one of the two streams when the program should stop, or
 * filled options when it should run. The bad cases share one loop, which fixes the shape of an
 * error: the reason on the first line, then the usage. The help text is split back into one entry
 * per option, so that its wording can be checked wherever lines wrap.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/Options.h"

namespace rc::testing {
namespace {

struct BadCase {
  std::vector<std::string> args;
  std::string reason;  // part of the first line
};

TEST(OptionsTest, BadArgumentsGiveStatusTwoOneLineAndTheUsage) {
  // Some range cases sit at the edges of a double: 1e999 is too large for one and 4.9e-324 is at
  // the very bottom, yet both get the range message and not "is not a number". --sc fits --scene,
  // --scenes, --scenario and --screenshot, so it is ambiguous.
  const std::vector<BadCase> cases = {
      {{"--level", "-1"}, "--level: must be a level index from 0 to 10"},
      {{"--level", "11"}, "--level: must be a level index from 0 to 10"},
      {{"--level", "2.5"}, "--level"},
      {{"--level", "two"}, "--level"},
      {{"--level"}, "--level"},
      {{"--seconds", "1", "--frames", "60"}, "excludes"},
      {{"--seconds", "-1"}, "--seconds: must be from 0 to 1000000000 seconds"},
      {{"--seconds", "1e10"}, "--seconds: must be from 0 to 1000000000 seconds"},
      {{"--seconds", "1e999"}, "--seconds: must be from 0 to 1000000000 seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--frames", "-3"}, "--frames: must be a whole number of frames from 0 to 1000000000000000"},
      {{"--frames", "1.5"}, "--frames: '1.5' is not a whole number"},
      {{"--level", "1e1"}, "--level: '1e1' is not a whole number"},
      {{"--fixed-dt", "0"}, "--fixed-dt: must be from 0.0001 to 0.1 seconds"},
      {{"--fixed-dt", "0.5"}, "--fixed-dt: must be from 0.0001 to 0.1 seconds"},
      {{"--fixed-dt", "1e-300"}, "--fixed-dt: must be from 0.0001 to 0.1 seconds"},
      {{"--fixed-dt", "4.9e-324"}, "--fixed-dt: must be from 0.0001 to 0.1 seconds"},
      {{"--fixed-dt", "1/60"}, "--fixed-dt: '1/60' is not a number"},
      {{"--autoplay"}, "--autoplay requires --level"},
      {{"--autoplay", "--level", "1", "--scenario", "a.json"}, "excludes"},
      {{"--headless", "--screenshot", "a.png"}, "excludes"},
      {{"--headless", "--fullscreen"}, "excludes"},
      {{"--scenario", "s.json", "--screenshot", "a.png"}, "excludes"},
      {{"--scene", ""}, "--scene: must not be empty"},
      {{"--store", ""}, "--store: must not be empty"},
      {{"--ad-latency", "0"}, "--ad-latency: must be a whole number of frames from 1"},
      {{"--ad-latency", "2.5"}, "--ad-latency: '2.5' is not a whole number"},
      {{"--ad-fill", "1.5"}, "--ad-fill: must be a share from 0 to 1"},
      {{"--ad-fill", "-0.1"}, "--ad-fill: must be a share from 0 to 1"},
      {{"--ad-interstitial-gap", "-1"}, "--ad-interstitial-gap: must be from 0 to 1000000000 seconds"},
      {{"--ad", "1"}, "option '--ad' is ambiguous; possibilities: '--ad-latency' '--ad-fill'"},
      {{"--sc=x"}, "option '--sc' is ambiguous"},
      {{"--bogus"}, "--bogus"},
      {{"Game"}, "Game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine cl = parseCommandLine(c.args);
    // Stops at the first wrong status, since the text checks below only make sense for a refused
    // command line.
    ASSERT_EQ(cl.exitStatus, 2);
    EXPECT_TRUE(cl.out.empty());
    const std::string first = cl.err.substr(0, cl.err.find('\n'));
    EXPECT_EQ(first.rfind("roadcrew: ", 0), 0u) << first;
    // Some reasons are only fragments, such as the option's name, which leaves the rest of the
    // wording free.
    EXPECT_NE(first.find(c.reason), std::string::npos) << first;
    // The leading newline proves that the usage starts a line of its own after the reason.
    EXPECT_NE(cl.err.find("\nUsage: roadcrew "), std::string::npos) << cl.err;
  }
}

TEST(OptionsTest, HelpAndVersionStopWithStatusZero) {
  CommandLine help = parseCommandLine({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* option : {"--headless", "--scene", "--level", "--store", "--seconds", "--frames", "--fixed-dt",
                             "--scenario", "--autoplay", "--trace", "--screenshot", "--fullscreen", "--scenes",
                             "--ad-latency", "--ad-fill", "--ad-interstitial-gap"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_NE(help.out.find("3 the trace, the screenshot or changed settings could not be written"), std::string::npos)
      << help.out;
  // What an option needs or excludes is part of its description, and every line fits 80 columns.
  EXPECT_EQ(help.out.find("Excludes"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("Needs"), std::string::npos) << help.out;
  std::istringstream lines(help.out);
  std::map<std::string, std::string> entries;  // the line of each option, with what wraps onto it
  std::string line, last;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("      --", 0) == 0 || line.rfind("  -h, --help", 0) == 0) {
      // Cuts from "--" to the next space, so the key keeps its value name, as in "--scene=NAME".
      // Searching from "--" steps over the space after "-h,".
      last = line.substr(line.find("--"), line.find(' ', line.find("--")) - line.find("--"));
      entries[last] = line;
    } else if (line.rfind(std::string(30, ' '), 0) == 0 && !last.empty()) {
      // Descriptions start after 30 characters, so a line with 30 leading spaces continues the
      // last option. It is joined with one space, which lets a phrase be found even if it was
      // broken across lines.
      entries[last] += " " + line.substr(line.find_first_not_of(' '));
    }
  }
  // substr(30) drops the option column. A missing entry is an empty string here, and substr then
  // throws, which fails the test too.
  EXPECT_EQ(entries["--scene=NAME"].substr(30), "Start in this scene (default: MainMenu)");
  EXPECT_NE(entries["--autoplay"].find("playbook play it; needs --level; not with --scenario"), std::string::npos)
      << entries["--autoplay"];
  EXPECT_NE(entries["--headless"].find("; not with --screenshot or --fullscreen"), std::string::npos)
      << entries["--headless"];
  EXPECT_NE(entries["--frames=N"].find("Stop after N frames; not with --seconds"), std::string::npos) << entries["--frames=N"];

  CommandLine version = parseCommandLine({"--version", "--headless"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, versionLine() + "\n");
  EXPECT_EQ(versionLine().rfind("roadcrew ", 0), 0u);
}

TEST(OptionsTest, LongOptionsMayBeShortenedToAPrefixOfOneOfThem) {
  // Both forms are used, with = and with a separate value. --ad-f and --ad-i are just long enough
  // to tell apart options that --ad would leave ambiguous.
  CommandLine cl = parseCommandLine({"--head", "--lev=3", "--ad-f", "0.5", "--ad-i=60", "--scene", "Game",
                                     "--scenes=dir"});
  ASSERT_FALSE(cl.exitStatus) << cl.err;
  EXPECT_TRUE(cl.options.headless);
  EXPECT_EQ(cl.options.level, 3);
  EXPECT_EQ(cl.options.adFill, 0.5);
  EXPECT_EQ(cl.options.adInterstitialGap, 60.0);
  EXPECT_EQ(cl.options.scene, "Game") << "a whole name is never taken as a prefix of a longer one";
  EXPECT_EQ(cl.options.scenes, "dir");
  EXPECT_EQ(parseCommandLine({"--vers"}).out, versionLine() + "\n");
}

TEST(OptionsTest, GoodArgumentsAreKept) {
  CommandLine none = parseCommandLine(std::vector<std::string>{});
  EXPECT_FALSE(none.exitStatus);
  EXPECT_FALSE(none.options.headless);
  // An option not given stays unset, which is different from one given as 0, such as --frames 0
  // below.
  EXPECT_FALSE(none.options.level || none.options.scene || none.options.store || none.options.fixedDt);

  // Takes the limits themselves: level 10, 0 frames and a step of 0.0001 s are accepted, while 11,
  // -3 and 1e-300 are refused above.
  CommandLine cl = parseCommandLine({"--headless", "--scene", "Game", "--level", "10", "--store", ":memory:",
                                     "--frames", "0", "--fixed-dt", "0.0001", "--scenario", "s.json", "--trace",
                                     "t.jsonl", "--scenes", "dir", "--ad-latency", "4", "--ad-fill", "0.5"});
  ASSERT_FALSE(cl.exitStatus) << cl.err;
  const Options& o = cl.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "Game");
  EXPECT_EQ(o.level, 10);
  EXPECT_EQ(o.store, ":memory:");
  EXPECT_EQ(o.frames, 0);
  // Exact comparison of doubles works because the text and the literal are both rounded to the
  // same nearest value.
  EXPECT_EQ(o.fixedDt, 0.0001);
  EXPECT_EQ(o.adLatency, 4);
  EXPECT_EQ(o.adFill, 0.5);
  EXPECT_EQ(o.scenario, "s.json");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.scenes, "dir");

  CommandLine scenario = parseCommandLine({"--scenario", "s.json", "--scenes", "a", "--scenes", "b"});
  EXPECT_TRUE(scenario.options.headless);  // a scenario always runs headless
  EXPECT_EQ(scenario.options.scenes, "b");  // a repeated option takes its last value

  // --screenshot and --fullscreen exclude --headless, so it has to stay away here. --autoplay is
  // accepted beside --screenshot, though --scenario is not.
  CommandLine windowed = parseCommandLine({"--fullscreen", "--screenshot", "shot.png", "--seconds", "2.5",
                                           "--autoplay", "--level", "1"});
  ASSERT_FALSE(windowed.exitStatus) << windowed.err;
  EXPECT_TRUE(windowed.options.fullscreen);
  EXPECT_TRUE(windowed.options.autoplay);
  EXPECT_EQ(windowed.options.screenshot, "shot.png");
  EXPECT_EQ(windowed.options.seconds, 2.5);
}

}  // namespace
}  // namespace rc::testing
