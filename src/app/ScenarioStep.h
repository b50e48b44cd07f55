#pragma once
// One step of a scenario. The built-in steps (press, contact, axis, until, expect, expect_not,
// wait) and the ones other layers register (the vehicle layer's drive_to) share this face.
//
// Registering a step from another library:
//   static const bool registered = rc::registerStepAction("drive_to", [](const rc::StepArgs& a) {
//     a.onlyKeys({"drive_to", "radius", "timeout"});
//     return std::make_unique<DriveTo>(a.text("drive_to"), a.number("radius", 3.0, 0.0));
//   });
// A registered key is looked up before the built-in ones, so a layer may also take over a
// built-in step (the UI layer's hit-tested press, say).
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace rc {

class Engine;
class TraceBook;

// A scenario file that is not well formed; the message names the file and the key.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step that cannot go on; the runner reports it with the step's number and description.
class StepFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a running step sees. Times are unscaled engine seconds.
struct StepContext {
  Engine& engine;
  const TraceBook& trace;
  double start;  // when the step was due
  bool first;    // true on the step's first poll
  double now() const;
  double elapsed() const { return now() - start; }
};

// Trace lines a step reads: those of `kind` ("" stands for every kind), and with `object`, only
// those about the object at that path.
struct TraceWatch {
  std::string kind;
  std::optional<std::string> object;
  // The object last asked about and whether it is at that path (paths never change).
  mutable ObjectId asked{};
  mutable bool askedMatches = false;
  bool about(const GameObject& o) const {
    if (!(o.id() == asked)) {
      asked = o.id();
      askedMatches = o.hasPath(*object);
    }
    return askedMatches;
  }
};

class StepAction {
 public:
  virtual ~StepAction() = default;
  // For messages: "press Canvas/Play".
  virtual std::string describe() const = 0;
  // Runs between frames from the step's time on, until it returns true. Throws StepFailure.
  virtual bool poll(StepContext& context) = 0;
  // The step is over, or the run stopped during it: let go of what it holds.
  virtual void release(Engine& /*engine*/) {}
  // The trace lines this step reads from the context (only those are recorded for it).
  virtual std::vector<TraceWatch> traceWatches() const { return {}; }
};

// The keys of one step, for its reader. Every error names the file, the step and the key.
class StepArgs {
 public:
  StepArgs(const nlohmann::json& step, std::string where) : step_(step), where_(std::move(where)) {}
  const nlohmann::json& json() const { return step_; }
  bool has(const char* key) const { return step_.contains(key); }
  // A non-empty text.
  std::string text(const char* key) const;
  // A finite number at least `min`; the second form gives `fallback` when the key is absent.
  double number(const char* key, double min = -1e300) const;
  double number(const char* key, double fallback, double min) const;
  // The step's own keys; "at", "after" and "note" belong to the runner and are always allowed.
  void onlyKeys(std::initializer_list<const char*> allowed) const;
  [[noreturn]] void fail(const std::string& key, const std::string& message) const;

 private:
  const nlohmann::json& step_;
  std::string where_;  // "scenario.json: steps[3]"
};

using StepReader = std::function<std::unique_ptr<StepAction>(const StepArgs& args)>;

// False when the key is taken already.
bool registerStepAction(const std::string& key, StepReader reader);
// The reader registered under `key`, or nullptr.
const StepReader* findStepAction(const std::string& key);
std::vector<std::string> registeredStepActions();

}  // namespace rc
