#include "platform/ui/ChoiceCursor.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiLayout.h"

namespace rc {

RC_SCRIPT(ChoiceCursor);

void ChoiceCursor::reflect(ClassInfo<ChoiceCursor>& c) {
  c.field("choices", &ChoiceCursor::choices).field("arrival", &ChoiceCursor::arrival);
  c.method("Chosen", &ChoiceCursor::Chosen);
}

ChoiceCursor::Push ChoiceCursor::pushed() const {
  const float x = axisRaw("Horizontal"), y = axisRaw("Vertical");
  if (std::abs(x) >= std::abs(y)) {
    if (x >= kPush) return Push::Right;
    if (x <= -kPush) return Push::Left;
  } else {
    if (y >= kPush) return Push::Up;
    if (y <= -kPush) return Push::Down;
  }
  return Push::None;
}

bool ChoiceCursor::usable(int32_t index) const {
  if (index < 0 || index >= choices.size()) return false;
  GameObject* o = choices[index].tryGet();
  const Button* b = o ? o->get<Button>() : nullptr;
  return b && o->live() && b->enabled() && b->interactable();
}

// -1 when there is nowhere to go that way.
int32_t ChoiceCursor::next(Push push) const {
  if (push == Push::Left || push == Push::Right) {
    const int32_t step = push == Push::Right ? 1 : -1;
    for (int32_t i = current_ + step; i >= 0 && i < choices.size(); i += step)
      if (usable(i)) return i;
    return -1;
  }
  // Up and down: the nearest usable choice whose centre lies at least half a choice that way,
  // sideways distance counting double so a move stays in its column where it can.
  std::vector<Vec2> centres(static_cast<size_t>(choices.size()), Vec2(std::numeric_limits<float>::quiet_NaN()));
  Vec2 height(0.0f);
  for (const UiElement& e : collectUi(engine(), kReferenceCanvas))
    for (int32_t i = 0; i < choices.size(); ++i)
      if (choices[i].id() == e.object->id()) {
        centres[static_cast<size_t>(i)] = (e.canvasRect.min + e.canvasRect.max) * 0.5f;
        if (i == current_) height = e.canvasRect.size();
      }
  if (current_ < 0 || std::isnan(centres[static_cast<size_t>(current_)].x)) return -1;
  const Vec2 from = centres[static_cast<size_t>(current_)];
  const float sign = push == Push::Up ? 1.0f : -1.0f;  // canvas y is up
  int32_t best = -1;
  float bestScore = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < choices.size(); ++i) {
    const Vec2 c = centres[static_cast<size_t>(i)];
    if (i == current_ || !usable(i) || std::isnan(c.x)) continue;
    const float ahead = (c.y - from.y) * sign;
    if (ahead < height.y * 0.5f) continue;
    const float score = ahead + 2.0f * std::abs(c.x - from.x);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

void ChoiceCursor::choose(int32_t index, bool audible) {
  current_ = index;
  engine().press(choices[index]->require<Button>());
  if (audible) engine().playSound(object(), "click", 1.0f);
}

// 1. First frame: the arrival choice (the scene's own starts have unlocked what they unlock).
// 2. A new push moves at once; holding it moves again after a pause, then steadily.
void ChoiceCursor::onFrame() {
  const Push push = pushed();
  const double now = engine().time().unscaledTime();
  if (!arrived_) {
    arrived_ = true;
    held_ = push;  // a key still held from the screen before moves nothing until pushed anew
    repeatAt_ = std::numeric_limits<double>::infinity();
    int32_t start = arrival;
    if (start < 0)
      for (int32_t i = choices.size() - 1; i >= 0 && start < 0; --i)
        if (usable(i)) start = i;
    if (usable(start)) choose(start, false);
    return;
  }
  if (push == Push::None) {
    held_ = Push::None;
    return;
  }
  if (push == held_ && now + 1e-9 < repeatAt_) return;
  repeatAt_ = (push == held_ ? repeatAt_ : now) + (push == held_ ? kRepeatEvery : kRepeatDelay);
  held_ = push;
  if (const int32_t to = next(push); to >= 0) choose(to, true);
}

}  // namespace rc
