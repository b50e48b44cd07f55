#include "platform/ui/GroupProgress.h"

namespace rc {

RC_SCRIPT(GroupProgress);

void GroupProgress::reflect(ClassInfo<GroupProgress>& c) {
  c.field("group", &GroupProgress::group)
      .field("gone", &GroupProgress::gone)
      .field("caption", &GroupProgress::caption)
      .field("label", &GroupProgress::label);
}

void GroupProgress::onStart() { onFrame(); }

void GroupProgress::onFrame() {
  const Tally now = tallyChildren(*group, gone);
  if (shown_ == now) return;
  shown_ = now;
  label->setText(caption + " " + std::to_string(now.done) + "/" + std::to_string(now.total));
}

}  // namespace rc
