#pragma once
// The roadcrew command line, parsed and checked. Nothing here opens files or touches SDL, so
// tests call it as a table of cases.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// Levels by index, 0 to 10 (level 1 as the player counts is index 0), as the store keys count them.
inline constexpr int kLevelCount = 11;
inline constexpr double kDefaultFixedDt = 1.0 / 60.0;
// The physics runs at most 5 steps of 0.02 s a frame; a longer frame would drop steps.
inline constexpr double kMaxFixedDt = 0.1;
// Below this a run makes too little progress a frame to ever end.
inline constexpr double kMinFixedDt = 0.0001;
inline constexpr const char* kFixedDtRange = "must be from 0.0001 to 0.1 seconds";
inline constexpr const char* kMemoryStore = ":memory:";
// Exit status of a run whose trace, screenshot or changed settings could not be written.
inline constexpr int kExitOutputLost = 3;

struct Options {
  bool headless = false;
  std::optional<std::string> scene;
  std::optional<int> level;  // 0..kLevelCount-1
  std::optional<std::string> store;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  std::optional<double> fixedDt;
  std::optional<std::string> scenario;
  bool autoplay = false;
  std::optional<std::string> trace;
  std::optional<std::string> screenshot;
  bool frameStats = false;
  bool fullscreen = false;
  std::optional<std::string> scenes;
  // The offline ad network: frames until an advertisement has loaded, the share of loads
  // that get one (0..1), and the seconds of play after an interstitial during which no other
  // is filled (0: no cap).
  std::optional<int> adLatency;
  std::optional<double> adFill;
  std::optional<double> adInterstitialGap;
};

struct CommandLine {
  Options options;
  // Set when the program should stop at once with this status: --help and --version (0, text
  // in `out`) or a bad argument (2, one line and the usage in `err`).
  std::optional<int> exitStatus;
  std::string out;
  std::string err;
};

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, const char* const* argv);

std::string versionLine();

}  // namespace rc
