#include "platform/core/Input.h"

#include <cmath>

namespace rc {

float Input::axisRaw(std::string_view axis) const {
  auto it = axes_.find(axis);
  if (it == axes_.end()) return 0.0f;
  float best = 0.0f;
  for (auto& [source, value] : it->second)
    if (std::fabs(value) > std::fabs(best)) best = value;
  return best;
}

void Input::setAxis(std::string_view axis, std::string_view source, float value) {
  auto it = axes_.find(axis);
  if (it == axes_.end()) it = axes_.emplace(std::string(axis), std::map<std::string, float, std::less<>>{}).first;
  auto& sources = it->second;
  auto held = sources.find(source);
  if (value == 0.0f) {
    if (held != sources.end()) sources.erase(held);
    return;
  }
  const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
  if (held != sources.end())
    held->second = clamped;
  else
    sources.emplace(std::string(source), clamped);
}

void Input::clearSource(std::string_view source) {
  for (auto& [axis, sources] : axes_) sources.erase(std::string(source));
}

}  // namespace rc
