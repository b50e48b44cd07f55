#include "flow/timer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

RC_SCRIPT(timer);

void timer::reflect(rc::ClassInfo<timer>& c) {
  c.field("currenttime", &timer::currenttime)
      .field("Startingtime", &timer::Startingtime)
      .field("game", &timer::game)
      .field("countdowntext", &timer::countdowntext);
}

void timer::onStart() { currenttime = Startingtime; }

// 1. Scaled time counts down, so it stands still while time is stopped.
// 2.-3. Whole minutes and seconds, two digits each. The frame that runs out may overshoot below
//    zero; it already reads 00:00 (docs/decisions.md).
// 4. Out of time: stop the level and fail it, every frame from then on.
void timer::onFrame() {
  currenttime -= deltaTime();
  const float shown = std::max(currenttime, 0.0f);
  const int minutes = static_cast<int>(std::floor(shown / 60.0f));
  // fmod is exact, so below 2^31 its whole seconds are the whole seconds' remainder.
  const int seconds = shown < 2147483520.0f ? static_cast<int>(shown) % 60
                                            : static_cast<int>(std::floor(std::fmod(shown, 60.0f)));
  rc::Text& text = *countdowntext;
  if (minutes * 60 + seconds != shownSeconds_ || text.text() != shown_) {
    shownSeconds_ = minutes * 60 + seconds;
    shown_ = fmt::format("{:02}:{:02}", minutes, seconds);
    text.setText(shown_);
  }
  if (currenttime <= 0.0f) {
    currenttime = 0.0f;
    setTimeScale(0.0f);
    game->fail();
  }
}

}  // namespace game
