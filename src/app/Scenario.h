#pragma once
// Scenarios: a start (scene, level, store keys) and a list of steps run between frames at a
// fixed frame time. docs/scenario-format.md describes the file.
//
// Each step is due at an unscaled time: "at" seconds from the start of the run, or "after"
// seconds past the end of the previous step (default 0). Steps run one at a time, in order;
// a step that waits (axis with "for", until, expect, expect_not, wait) holds the next one back.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ScenarioStep.h"
#include "app/TraceBook.h"
#include "platform/core/GameObject.h"

namespace rc {

class Engine;

inline constexpr double kDefaultScenarioTimeout = 300.0;

struct ScenarioStepEntry {
  std::optional<double> at;
  double after = 0.0;
  std::string note;
  std::unique_ptr<StepAction> action;
};

struct Scenario {
  std::string name;  // the file, for messages
  std::optional<std::string> scene;
  std::optional<int> level;  // 0..kLevelCount-1, the level index
  std::vector<std::pair<std::string, int32_t>> store;
  std::optional<double> fixedDt;
  double timeout = kDefaultScenarioTimeout;  // unscaled seconds for the whole run
  std::vector<ScenarioStepEntry> steps;
};

// Throw ScenarioError naming the file and the key.
Scenario readScenario(const std::filesystem::path& file);
Scenario parseScenario(const nlohmann::json& json, const std::string& name);
Scenario parseScenarioText(const std::string& text, const std::string& name);

// Runs a scenario's steps on an engine whose start the caller has set up. Times count from the
// engine's unscaled time when the runner is made.
//   ScenarioRunner run(engine, std::move(scenario));
//   run.advance();                     // steps due at 0
//   while (!run.over()) { engine.step(dt); run.advance(); }
class ScenarioRunner {
 public:
  ScenarioRunner(Engine& engine, Scenario scenario);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Runs every step that is due, until one has to wait for a later frame.
  void advance();
  // The run stopped for another reason (a frame limit, a quit): a pending step fails with `why`.
  void stop(const std::string& why);

  bool over() const { return passed() || failed(); }
  bool passed() const { return next_ == scenario_.steps.size() && !failure_; }
  bool failed() const { return failure_.has_value(); }
  // One line: which step failed and why.
  const std::string& failure() const { return *failure_; }
  const Scenario& scenario() const { return scenario_; }

 private:
  void fail(const std::string& why);
  std::string stepName(size_t index) const;
  double earliestAtFrom(size_t index) const;

  // Reached weakly by the engine's trace sink, which the trace drops once the runner is gone.
  struct Recorder {
    TraceBook book;
    bool on = true;
    bool all = false;
    std::vector<TraceWatch> watches;  // what the steps still to come read
    // The last question and its answer, until the watches change: a label that changes every
    // frame asks the same one each time.
    mutable std::string askedKind;
    mutable ObjectId askedAbout{};
    mutable bool asked = false;
    mutable bool answer = false;
    bool wants(std::string_view kind, const GameObject* object) const {
      if (!on) return false;
      if (all) return true;
      const ObjectId about = object ? object->id() : ObjectId{};
      if (asked && askedAbout == about && askedKind == kind) return answer;
      bool yes = false;
      for (const TraceWatch& w : watches)
        if (w.kind == kind && (!w.object || (object && w.about(*object)))) {
          yes = true;
          break;
        }
      askedKind.assign(kind);
      askedAbout = about;
      asked = true;
      answer = yes;
      return yes;
    }
  };
  void watchTrace();

  Engine& engine_;
  Scenario scenario_;
  std::shared_ptr<Recorder> recorder_;
  double origin_;
  size_t next_ = 0;
  double due_ = 0.0;
  bool scheduled_ = false;
  bool begun_ = false;
  double lastEnd_ = 0.0;
  std::optional<std::string> failure_;
  std::vector<double> earliestAt_;  // the smallest "at" of the steps from each index on
};

}  // namespace rc
