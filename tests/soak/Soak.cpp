// Soak: every level's playbook, in order, in one game session, for several rounds. Level 1 of a
// round starts as `--level 0` does; each later level is reached through the completion panel's
// Next, as a player goes on; after the last level Next leads back to the main menu.
//
// Fails (exit 1) when a playbook fails, a script fault is logged, or the heap in use or the
// resident set at the end of the last round is larger than at the end of round 2 by more than
// the margin. Round 1 fills the scene cache and the allocator's pools, so it is not compared.
//
//   roadcrew_soak [--rounds N] [--heap-margin-kb K] [--rss-margin-kb K] [--scenes DIR]
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

#if defined(__SANITIZE_ADDRESS__)
#define RC_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RC_SOAK_ASAN 1
#endif
#endif

#ifdef RC_SOAK_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

struct Settings {
  int rounds = 5;
  // A scenario runner that kept its trace sink cost about 11 KiB a round; a level left behind
  // costs megabytes.
  long heapMarginKb = 16;
  long rssMarginKb = 512;
  std::string scenes = RC_SCENES;
};

// Bytes the program holds on the heap now. Under AddressSanitizer the sanitizer's allocator
// serves malloc, so ask it instead of glibc.
size_t heapInUse() {
#ifdef RC_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

nlohmann::json playbook(const std::string& scenes, int level) {
  const std::string file = scenes + "/playbooks/level" + std::to_string(level) + ".json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("no playbook " + file);
  return nlohmann::json::parse(in);
}

class Soak {
 public:
  explicit Soak(const Settings& s) : settings_(s) {
    rc::SessionSetup setup;
    setup.scenes = s.scenes;
    setup.log = [this](const std::string& line) {
      if (line.rfind("fault in ", 0) == 0) faultLines_.push_back(line);
    };
    session_ = std::make_unique<rc::GameSession>(setup);
    for (int level = 0; level < rc::kLevelCount; ++level) books_.push_back(playbook(s.scenes, level));
  }

  // Returns the number of failed plays.
  int round(int index) {
    int failed = 0;
    bool onPanel = false;  // the last play ended on the completion panel
    for (int level = 0; level < rc::kLevelCount; ++level) {
      const std::string name = "round " + std::to_string(index) + " level " + std::to_string(level);
      std::string failure = onPanel ? play(withNext(books_[level]), name) : play(books_[level], name, level);
      onPanel = failure.empty();
      if (!failure.empty()) {
        ++failed;
        std::cerr << "roadcrew_soak: " << failure << '\n';
      }
    }
    // Next on the last level's panel goes to the main menu; let it run a second there.
    if (onPanel) {
      nlohmann::json home = {{"fixed_dt", 0.02},
                             {"steps",
                              {{{"press", "Canvas/Panels/Complete/Next"}},
                               {{"expect", {{"kind", "scene"}, {"name", "MainMenu"}}}, {"within", 0.1}},
                               {{"wait", 1.0}}}}};
      std::string failure = play(home, "round " + std::to_string(index) + " back to the main menu");
      if (!failure.empty()) {
        ++failed;
        std::cerr << "roadcrew_soak: " << failure << '\n';
      }
    }
    return failed;
  }

  size_t faults() const { return session_->engine().faultCount(); }
  const std::vector<std::string>& faultLines() const { return faultLines_; }

 private:
  static nlohmann::json withNext(nlohmann::json book) {
    book["steps"].insert(book["steps"].begin(),
                         nlohmann::json{{"press", "Canvas/Panels/Complete/Next"}, {"note", "on to the next level"}});
    return book;
  }

  // One play; `level` set: start it as `--level` does, else the first step leads into it.
  std::string play(const nlohmann::json& book, const std::string& name, std::optional<int> level = {}) {
    rc::Engine& engine = session_->engine();
    try {
      rc::ScenarioRunner runner(engine, rc::parseScenario(book, name));
      for (auto& [key, value] : runner.scenario().store) engine.store().setInt(key, value);
      if (level) {
        session_->selectLevel(*level);
        session_->startScene("Game");
      }
      const double dt = runner.scenario().fixedDt.value_or(rc::kDefaultFixedDt);
      rc::HeadlessFrontend frontend(dt);
      rc::RunLimits limits;
      limits.fixedDt = dt;
      const rc::RunResult r = rc::runFrames(engine, frontend, limits, &runner);
      return r.status == 0 ? std::string() : r.failure;
    } catch (const std::exception& e) {
      return name + ": " + e.what();
    }
  }

  Settings settings_;
  std::unique_ptr<rc::GameSession> session_;
  std::vector<nlohmann::json> books_;
  std::vector<std::string> faultLines_;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--scenes") {
      s.scenes = argv[i + 1];
      continue;
    }
    char* end = nullptr;
    const long v = std::strtol(argv[i + 1], &end, 10);
    if (*end != '\0' || end == argv[i + 1] || v < 0) return false;
    if (key == "--rounds" && v >= 3)  // round 2 against a later one
      s.rounds = static_cast<int>(v);
    else if (key == "--heap-margin-kb")
      s.heapMarginKb = v;
    else if (key == "--rss-margin-kb")
      s.rssMarginKb = v;
    else
      return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::cerr << "usage: roadcrew_soak [--rounds N (3 or more)] [--heap-margin-kb K] [--rss-margin-kb K] [--scenes DIR]\n";
    return 2;
  }
  std::unique_ptr<Soak> soak;
  try {
    soak = std::make_unique<Soak>(settings);
  } catch (const std::exception& e) {
    std::cerr << "roadcrew_soak: " << e.what() << '\n';
    return 2;
  }

  struct Sample {
    size_t heap, rss;
  };
  std::vector<Sample> samples;
  int failedPlays = 0;
  for (int r = 1; r <= settings.rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    failedPlays += soak->round(r);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    samples.push_back({heapInUse(), residentBytes()});
    std::printf("round %d: heap %zu KiB, resident %zu KiB, %.2f s\n", r, samples.back().heap / 1024,
                samples.back().rss / 1024, s);
    std::fflush(stdout);
  }

  bool ok = failedPlays == 0;
  if (!ok) std::cerr << "roadcrew_soak: " << failedPlays << " plays failed\n";
  if (soak->faults() != 0) {
    ok = false;
    std::cerr << "roadcrew_soak: " << soak->faults() << " script faults, the first: "
              << (soak->faultLines().empty() ? std::string("?") : soak->faultLines().front()) << '\n';
  }
  auto grew = [&](const char* what, size_t from, size_t to, long marginKb) {
    const long delta = static_cast<long>(to) - static_cast<long>(from);
    std::printf("%s from round 2 to round %d: %+ld KiB (margin %ld KiB)\n", what, settings.rounds, delta / 1024, marginKb);
    if (delta > marginKb * 1024) {
      ok = false;
      std::cerr << "roadcrew_soak: " << what << " grew by " << delta / 1024 << " KiB from round 2 to round "
                << settings.rounds << ", more than " << marginKb << " KiB\n";
    }
  };
  grew("heap in use", samples[1].heap, samples.back().heap, settings.heapMarginKb);
#ifdef RC_SOAK_ASAN
  std::printf("resident set not compared: the sanitizer's quarantine and shadow memory grow it\n");
#else
  grew("resident set", samples[1].rss, samples.back().rss, settings.rssMarginKb);
#endif
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
