#pragma once
// Engine time. Scaled and unscaled clocks are kept as doubles and compared with a small
// tolerance, so a 1.5 s wait ends on the frame that reaches 1.5 s at 0.01 s or 1/60 s frames.
#include <cstdint>

namespace rc {

class Time {
 public:
  static constexpr double kFixedStep = 0.02;  // 50 Hz on scaled time
  static constexpr int kMaxFixedStepsPerFrame = 5;
  static constexpr double kEpsilon = 1e-7;

  double time() const { return scaled_; }
  double unscaledTime() const { return unscaled_; }
  float deltaTime() const { return static_cast<float>(scaledDelta_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  double deltaTimeExact() const { return scaledDelta_; }
  float timeScale() const { return scale_; }
  uint64_t frame() const { return frame_; }

  // True once `now` has reached `due`, within the tolerance.
  static bool reached(double now, double due) { return now + kEpsilon >= due; }

 private:
  friend class Engine;
  double scaled_ = 0.0;
  double unscaled_ = 0.0;
  double scaledDelta_ = 0.0;
  double unscaledDelta_ = 0.0;
  double fixedAccumulator_ = 0.0;
  float scale_ = 1.0f;
  uint64_t frame_ = 0;
};

}  // namespace rc
