#pragma once
// Frame timing of a windowed run: how much real time the coming frame advances, and a frame
// cap of our own for drivers whose swap does not wait for the display (a virtual X server,
// vsync switched off by the user). Paused time (focus lost, minimised) never counts.
#include <functional>

namespace rc {

class FramePacer {
 public:
  // The longest step one frame takes; a longer stall (a debugger, a slow disk) is cut to this.
  static constexpr double kMaxFrame = 0.1;

  using Clock = std::function<double()>;  // seconds, monotonic
  using Sleep = std::function<void(double seconds)>;
  // `capHz`: frames at most this often.
  explicit FramePacer(double capHz, Clock clock = {}, Sleep sleep = {});

  // Seconds since the previous frame began (the first frame: 0), cut to kMaxFrame; starts the
  // coming frame.
  double frameTime();
  // After the swap: waits out what is left of the capped frame.
  void pace();
  // Seconds the last pace() slept.
  double lastWait() const { return lastWait_; }
  void pause();
  void resume();
  bool paused() const { return paused_; }

 private:
  double minFrame_;
  Clock clock_;
  Sleep sleep_;
  double frameStart_ = -1.0;
  bool paused_ = false;
  double lastWait_ = 0.0;
};

}  // namespace rc
