#include "platform/render/FramePacer.h"

#include <SDL.h>

#include <algorithm>

namespace rc {

FramePacer::FramePacer(double capHz, Clock clock, Sleep sleep)
    : minFrame_(capHz > 0.0 ? 1.0 / capHz : 0.0), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  if (!clock_)
    clock_ = [] { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); };
  if (!sleep_)
    sleep_ = [](double s) {
      if (s > 0.0) SDL_Delay(static_cast<Uint32>(s * 1000.0));
    };
}

double FramePacer::frameTime() {
  const double now = clock_();
  const double dt = frameStart_ < 0.0 ? 0.0 : std::clamp(now - frameStart_, 0.0, kMaxFrame);
  frameStart_ = now;
  return dt;
}

void FramePacer::pace() {
  lastWait_ = 0.0;
  if (frameStart_ < 0.0 || minFrame_ <= 0.0) return;
  const double before = clock_();
  const double left = minFrame_ - (before - frameStart_);
  // SDL_Delay sleeps whole milliseconds; under one there is nothing worth sleeping.
  if (left < 0.001) return;
  sleep_(left);
  lastWait_ = clock_() - before;
}

void FramePacer::pause() { paused_ = true; }

void FramePacer::resume() {
  if (!paused_) return;
  paused_ = false;
  // The frame that comes next starts now, not before the pause.
  if (frameStart_ >= 0.0) frameStart_ = clock_();
}

}  // namespace rc
