/*
 * Keeps what each source gives each axis, with the winning value worked out in advance so that
 * reads need no comparing. Changes go through feed or clearSource, which call settle after
 * altering the sources. Axes are appended and never removed or reordered, which is what keeps an
 * index from axisIndex valid.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>

namespace rc {
namespace {

// Needs a list sorted by name. It returns the first entry not below the name, so callers must
// still check for a real match.
template <class List>
auto byName(List& list, std::string_view name) {
  return std::lower_bound(list.begin(), list.end(), name, [](const auto& e, std::string_view n) { return e.name < n; });
}

// The axes' names mostly differ in length, so most misses stop there.
bool sameName(const std::string& a, std::string_view b) {
  return a.size() == b.size() && std::char_traits<char>::compare(a.data(), b.data(), b.size()) == 0;
}

}  // namespace

// The strict comparison lets the earlier name win a tie: -1 from "a" and 1 from "b" read as -1.
// With no sources left the axis reads 0.
void Input::settle(Axis& axis) {
  float best = 0.0f;
  for (const Source& s : axis.sources)
    if (std::fabs(s.value) > std::fabs(best)) best = s.value;
  axis.strongest = best;
}

float Input::axisRaw(std::string_view axis) const {
  for (const Axis& a : axes_)
    if (sameName(a.name, axis)) return a.strongest;
  return 0.0f;
}

void Input::setAxis(std::string_view axis, std::string_view source, float value) {
  auto a = axes_.begin();
  while (a != axes_.end() && !sameName(a->name, axis)) ++a;
  if (a == axes_.end()) {
    // Releasing an axis nobody has fed creates nothing.
    if (value == 0.0f) return;
    a = axes_.insert(axes_.end(), Axis{std::string(axis), {}});
  }
  feed(*a, source, value);
}

size_t Input::axisIndex(std::string_view axis) {
  for (size_t i = 0; i < axes_.size(); ++i)
    if (sameName(axes_[i].name, axis)) return i;
  axes_.push_back(Axis{std::string(axis), {}});
  return axes_.size() - 1;
}

// The index is not checked; it must come from axisIndex on this same Input.
void Input::setAxisAt(size_t index, std::string_view source, float value) { feed(axes_[index], source, value); }

void Input::feed(Axis& axis, std::string_view source, float value) {
  auto& sources = axis.sources;
  // A source already held is found by equality, which mostly stops at the length.
  auto held = sources.begin();
  while (held != sources.end() && !sameName(held->name, source)) ++held;
  const bool found = held != sources.end();
  if (value == 0.0f) {
    if (found) {
      sources.erase(held);
      settle(axis);
    }
    return;
  }
  // An input of 1.5 is held as 1. A new source is inserted in name order, which byName and the tie
  // rule rely on.
  const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
  if (found)
    held->value = clamped;
  else
    sources.insert(byName(sources, source), Source{std::string(source), clamped});
  settle(axis);
}

void Input::clearSource(std::string_view source) {
  for (Axis& a : axes_) {
    auto held = byName(a.sources, source);
    if (held != a.sources.end() && held->name == source) {
      a.sources.erase(held);
      settle(a);
    }
  }
}

}  // namespace rc
