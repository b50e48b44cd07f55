/*
 * Sorts a copy of the recorded frame times to work out a Summary, and formats a Summary as one
 * line; times stay in seconds until describe scales them to milliseconds.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rc {

FrameStats::Summary FrameStats::summary(double budget) const {
  Summary s;
  s.frames = times_.size();
  if (times_.empty()) return s;
  std::vector<float> sorted = times_;
  std::sort(sorted.begin(), sorted.end());
  auto rank = [&](double p) {
    const size_t n = sorted.size();
    // With 5 frames, p50 gives ceil(2.5) = 3, the third smallest, at index 2. The clamp keeps the
    // rank within 1..n, so subtracting 1 cannot wrap.
    const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(n)));
    return static_cast<double>(sorted[std::clamp<size_t>(at, 1, n) - 1]);
  };
  s.p50 = rank(0.50);
  s.p90 = rank(0.90);
  s.p99 = rank(0.99);
  s.worst = sorted.back();
  // Narrowed to float like the samples, so a frame of exactly the budget compares equal and is not
  // counted as over.
  const auto budgetF = static_cast<float>(budget);
  s.overBudget = static_cast<size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), budgetF));
  return s;
}

std::string FrameStats::describe(const Summary& s, double budget) {
  char line[200];
  std::snprintf(line, sizeof line,
                "frame times over %zu frames: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, worst %.2f ms; %zu over the %.1f ms budget",
                s.frames, s.p50 * 1e3, s.p90 * 1e3, s.p99 * 1e3, s.worst * 1e3, s.overBudget, budget * 1e3);
  return line;
}

}  // namespace rc
