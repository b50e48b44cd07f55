#pragma once
// The built-in scenario steps.
#include <memory>
#include <string>
#include <vector>

#include "app/ScenarioStep.h"
#include "platform/core/Trace.h"

namespace rc {

// The keys that name a built-in step: press, contact, axis, drive_to, until, expect, expect_not, wait.
const std::vector<std::string>& builtinStepKeys();
// nullptr when `key` is not a built-in step.
std::unique_ptr<StepAction> readBuiltinStep(const std::string& key, const StepArgs& args);

// True when every field of `pattern` is in `line` with the same value; numbers match within a
// relative 1e-6, so a float the engine widened to a double still equals its decimal.
bool traceLineMatches(const nlohmann::json& pattern, const nlohmann::json& line);
bool traceLineMatches(const nlohmann::json& pattern, const Trace::Line& line);

}  // namespace rc
