/*
 * Holds the table of step readers that other code registers by key, and the checked access to one
 * step's JSON that readers use. parseStep in Scenario.cpp takes the known keys from the table and
 * runs the reader found for a step; a value that fails a check here throws ScenarioError naming
 * the step and the key.
 */
#include "app/ScenarioStep.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>

#include "platform/core/Engine.h"

namespace rc {
namespace {
std::map<std::string, StepReader>& readers() {
  // Built on first use, so a registration made while another file's statics are being initialised
  // finds a ready map.
  static std::map<std::string, StepReader> all;
  return all;
}
}  // namespace

double StepContext::now() const { return engine.time().unscaledTime(); }

std::string StepArgs::text(const char* key) const {
  if (!step_.contains(key)) fail(key, "missing");
  const auto& v = step_.at(key);
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) fail(key, "expected a non-empty text");
  return v.get<std::string>();
}

double StepArgs::number(const char* key, double min) const {
  if (!step_.contains(key)) fail(key, "missing");
  const auto& v = step_.at(key);
  if (!v.is_number()) fail(key, "expected a number");
  double x = v.get<double>();
  // NaN < min is false, so the finite test has to catch NaN.
  if (!std::isfinite(x) || x < min) fail(key, fmt::format("must be at least {:g}", min));
  return x;
}

double StepArgs::number(const char* key, double fallback, double min) const {
  return step_.contains(key) ? number(key, min) : fallback;
}

void StepArgs::onlyKeys(std::initializer_list<const char*> allowed) const {
  for (auto& item : step_.items()) {
    const std::string& k = item.key();
    if (k == "at" || k == "after" || k == "note") continue;
    bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; });
    if (!ok) fail(k, "unknown key");
  }
}

void StepArgs::fail(const std::string& key, const std::string& message) const {
  throw ScenarioError(where_ + "." + key + ": " + message);
}

bool registerStepAction(const std::string& key, StepReader reader) {
  // emplace leaves an existing entry alone: the first reader for a key stays.
  return readers().emplace(key, std::move(reader)).second;
}

const StepReader* findStepAction(const std::string& key) {
  auto it = readers().find(key);
  return it == readers().end() ? nullptr : &it->second;
}

std::vector<std::string> registeredStepActions() {
  std::vector<std::string> keys;
  for (auto& [k, r] : readers()) keys.push_back(k);
  return keys;
}

}  // namespace rc
