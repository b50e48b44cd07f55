#include "app/Scenario.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "app/Options.h"
#include "app/Steps.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/scene/StrictJson.h"

namespace rc {
namespace {

[[noreturn]] void fail(const std::string& where, const std::string& message) {
  throw ScenarioError(where + ": " + message);
}

double number(const nlohmann::json& v, const std::string& where) {
  if (!v.is_number()) fail(where, "expected a number");
  return v.get<double>();
}

std::string allowedList(const std::vector<std::string>& keys) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

ScenarioStepEntry parseStep(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) fail(where, "expected an object");
  ScenarioStepEntry step;
  if (j.contains("at") && j.contains("after")) fail(where, "give \"at\" or \"after\", not both");
  if (j.contains("at")) {
    step.at = number(j["at"], where + ".at");
    if (*step.at < 0) fail(where + ".at", "must be 0 or more seconds");
  }
  if (j.contains("after")) {
    step.after = number(j["after"], where + ".after");
    if (step.after < 0) fail(where + ".after", "must be 0 or more seconds");
  }
  if (j.contains("note")) {
    if (!j["note"].is_string()) fail(where + ".note", "expected a text");
    step.note = j["note"].get<std::string>();
  }

  // The one key that says what the step does; a registered step comes before a built-in one.
  std::vector<std::string> known = registeredStepActions();
  for (auto& k : builtinStepKeys())
    if (std::find(known.begin(), known.end(), k) == known.end()) known.push_back(k);
  std::string action;
  for (auto& [k, v] : j.items()) {
    if (std::find(known.begin(), known.end(), k) == known.end()) continue;
    if (!action.empty()) fail(where, "one step does one thing: both \"" + action + "\" and \"" + k + "\"");
    action = k;
  }
  if (action.empty()) {
    for (auto& [k, v] : j.items())
      if (k != "at" && k != "after" && k != "note") fail(where + "." + k, "unknown step (steps are " + allowedList(known) + ")");
    fail(where, "the step does nothing (steps are " + allowedList(known) + ")");
  }
  StepArgs args(j, where);
  if (const StepReader* reader = findStepAction(action))
    step.action = (*reader)(args);
  else
    step.action = readBuiltinStep(action, args);
  if (!step.action) fail(where + "." + action, "the step's reader made no step");
  return step;
}

}  // namespace

Scenario parseScenario(const nlohmann::json& j, const std::string& name) {
  if (!j.is_object()) fail(name, "expected an object with \"steps\"");
  Scenario s;
  s.name = name;
  for (auto& [k, v] : j.items()) {
    const std::string where = name + ": " + k;
    if (k == "scene") {
      if (!v.is_string() || v.get_ref<const std::string&>().empty()) fail(where, "expected a scene name");
      s.scene = v.get<std::string>();
    } else if (k == "level") {
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kLevelCount)
        fail(where, "expected a level index from 0 to " + std::to_string(kLevelCount - 1));
      s.level = v.get<int>();
    } else if (k == "store") {
      if (!v.is_object()) fail(where, "expected an object of keys and integer values");
      for (auto& [key, value] : v.items()) {
        // An unsigned value above INT64_MAX would wrap as int64_t, so it is compared unsigned.
        if (!value.is_number_integer() ||
            (value.is_number_unsigned() && value.get<uint64_t>() > std::numeric_limits<int32_t>::max()) ||
            value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max())
          fail(where + "." + key, "expected a 32-bit integer");
        s.store.emplace_back(key, value.get<int32_t>());
      }
    } else if (k == "fixed_dt") {
      double dt = number(v, where);
      if (!(dt >= kMinFixedDt) || dt > kMaxFixedDt) fail(where, kFixedDtRange);
      s.fixedDt = dt;
    } else if (k == "timeout") {
      s.timeout = number(v, where);
      if (!(s.timeout > 0.0)) fail(where, "must be more than 0 seconds");
    } else if (k == "steps") {
      if (!v.is_array()) fail(where, "expected an array of steps");
    } else if (k == "note") {
      if (!v.is_string()) fail(where, "expected a text");
    } else {
      fail(where, "unknown key");
    }
  }
  if (!j.contains("steps")) fail(name + ": steps", "missing");
  const auto& steps = j["steps"];
  for (size_t i = 0; i < steps.size(); ++i)
    s.steps.push_back(parseStep(steps[i], name + ": steps[" + std::to_string(i) + "]"));
  return s;
}

// Scenario files are read as scene files are: the same limits, duplicate keys refused, and the
// same messages.
Scenario parseScenarioText(const std::string& text, const std::string& name) {
  nlohmann::json j;
  try {
    j = scene::parseStrictJson(text, name);
  } catch (const SceneError& e) {
    throw ScenarioError(e.what());
  }
  return parseScenario(j, name);
}

Scenario readScenario(const std::filesystem::path& file) {
  std::string text;
  try {
    text = scene::readInputFile(file, file.string());
  } catch (const SceneError& e) {
    throw ScenarioError(e.what());
  }
  return parseScenarioText(text, file.string());
}

// ---------------------------------------------------------------- the runner

ScenarioRunner::ScenarioRunner(Engine& engine, Scenario scenario)
    : engine_(engine),
      scenario_(std::move(scenario)),
      recorder_(std::make_shared<Recorder>()),
      origin_(engine.time().unscaledTime()),
      lastEnd_(origin_) {
  // The trace drops the sink once the recorder is gone, before it would call either function.
  engine_.trace().addSink(
      [rec = recorder_.get()](const Trace::Line& line) { rec->book.add(line); }, recorder_,
      [rec = recorder_.get()](std::string_view kind, const GameObject* object) { return rec->wants(kind, object); });
  watchTrace();
  earliestAt_.assign(scenario_.steps.size() + 1, std::numeric_limits<double>::infinity());
  for (size_t i = scenario_.steps.size(); i-- > 0;) {
    const auto& at = scenario_.steps[i].at;
    earliestAt_[i] = std::min(earliestAt_[i + 1], at ? origin_ + *at : earliestAt_[i + 1]);
  }
}

ScenarioRunner::~ScenarioRunner() {
  // A runner dropped mid-step lets go of what the step holds (an axis, the autopilot), so the
  // next run on this engine starts with the controls free.
  if (!over() && begun_) scenario_.steps[next_].action->release(engine_);
  recorder_->on = false;
  recorder_->book = TraceBook();
}

void ScenarioRunner::watchTrace() {
  Recorder& r = *recorder_;
  r.watches.clear();
  r.all = false;
  r.asked = false;
  for (size_t i = next_; i < scenario_.steps.size(); ++i)
    for (TraceWatch& w : scenario_.steps[i].action->traceWatches()) {
      if (w.kind.empty()) r.all = true;
      r.watches.push_back(std::move(w));
    }
}

std::string ScenarioRunner::stepName(size_t index) const {
  const auto& s = scenario_.steps[index];
  std::string name = "steps[" + std::to_string(index) + "]";
  if (!s.note.empty()) name += " \"" + s.note + "\"";
  return name + " (" + s.action->describe() + ")";
}

void ScenarioRunner::fail(const std::string& why) { failure_ = scenario_.name + ": " + why; }

// 1. Schedule the next step: its "at", or "after" past the previous step's end.
// 2. Once due, poll it; a step that is done lets the next one run in the same pause.
// 3. A step still waiting, or not due yet, carries over to the next frame, unless the
//    scenario's time is up.
void ScenarioRunner::advance() {
  if (over()) return;
  const double now = engine_.time().unscaledTime();
  TraceBook& book = recorder_->book;
  while (next_ < scenario_.steps.size()) {
    ScenarioStepEntry& step = scenario_.steps[next_];
    if (!scheduled_) {
      due_ = step.at ? origin_ + *step.at : lastEnd_ + step.after;
      scheduled_ = true;
      begun_ = false;
    }
    if (!Time::reached(now, due_)) break;
    StepContext context{engine_, book, due_, !begun_};
    begun_ = true;
    bool done = false;
    try {
      done = step.action->poll(context);
    } catch (const std::exception& e) {
      step.action->release(engine_);
      fail(stepName(next_) + ": " + e.what());
      return;
    }
    if (!done) break;
    step.action->release(engine_);
    lastEnd_ = now;
    scheduled_ = false;
    ++next_;
    watchTrace();
    // Later steps look no earlier than now, except those placed with "at".
    book.dropBefore(std::min(now, earliestAt_[next_]) - 1e-6);
  }
  if (next_ < scenario_.steps.size() && Time::reached(now, origin_ + scenario_.timeout))
    stop(fmt::format("the scenario timed out after {:g} s", scenario_.timeout));
}

void ScenarioRunner::stop(const std::string& why) {
  if (over()) return;
  scenario_.steps[next_].action->release(engine_);
  fail(stepName(next_) + " did not finish: " + why);
}

}  // namespace rc
