/*
 * Puts a message on a panel and sets a deadline in unscaled time, which `onFrame` checks to hide
 * the panel again.
 */
#include "platform/ui/Notice.h"

#include "platform/core/Engine.h"

namespace rc {

RC_SCRIPT(Notice);

void Notice::reflect(ClassInfo<Notice>& c) {
  c.field("panel", &Notice::panel)
      .field("label", &Notice::label)
      .field("text", &Notice::text)
      .field("seconds", &Notice::seconds)
      .field("clip", &Notice::clip);
  c.method("Show", &Notice::Show).method("ShowNumber", &Notice::ShowNumber);
}

void Notice::Show() { show(text); }

void Notice::ShowNumber(int32_t number) {
  std::string message = text;
  // Replaces the first "{}" only; a text without one is shown unchanged.
  if (const size_t at = message.find("{}"); at != std::string::npos) message.replace(at, 2, std::to_string(number));
  show(std::move(message));
}

void Notice::show(std::string message) {
  label->setText(message);
  panel->setActive(true);
  if (!clip.empty()) engine().playSound(object(), clip, 1.0f);
  message_ = std::move(message);
  shown_ = true;
  hideAt_ = engine().time().unscaledTime() + seconds;
}

void Notice::onFrame() {
  // The small tolerance lets a frame that lands on the deadline hide the panel despite rounding.
  if (!shown_ || engine().time().unscaledTime() + 1e-9 < hideAt_) return;
  shown_ = false;
  // A label that reads differently now belongs to another notice, so the panel stays.
  if (label->text() == message_) panel->setActive(false);
}

}  // namespace rc
