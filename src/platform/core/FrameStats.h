#pragma once
// Frame times of a run: what each frame cost (its work, not the wait for the frame cap), as
// percentiles and as frames over the display's budget.
#include <cstddef>
#include <string>
#include <vector>

namespace rc {

class FrameStats {
 public:
  struct Summary {
    size_t frames = 0;
    double p50 = 0, p90 = 0, p99 = 0, worst = 0;  // seconds
    size_t overBudget = 0;
  };

  void add(double seconds) { times_.push_back(static_cast<float>(seconds)); }
  size_t size() const { return times_.size(); }
  // Nearest-rank percentiles; frames over `budget` seconds.
  Summary summary(double budget) const;
  // "frame times over 1200 frames: p50 1.20 ms, p90 ..., worst 9.80 ms; 2 over the 16.7 ms budget"
  static std::string describe(const Summary& s, double budget);

 private:
  std::vector<float> times_;
};

}  // namespace rc
