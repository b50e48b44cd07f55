/*
 * Keeps a label reading caption, done and total for a group's children, such as "3/8" after the
 * caption, recounting only when something the count depends on has changed.
 */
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
  const GameObject& g = *group;
  const uint64_t layout = GameObject::layoutChangesSoFar();
  // An empty shown_ forces the first count; later frames skip it while layout, group and `gone`
  // all match.
  if (shown_ && layout == talliedLayout_ && g.id() == talliedGroup_ && gone == talliedGone_) return;
  talliedLayout_ = layout;
  talliedGroup_ = g.id();
  talliedGone_ = gone;
  const Tally now = tallyChildren(g, gone);
  if (shown_ == now) return;
  shown_ = now;
  label->setText(caption + " " + std::to_string(now.done) + "/" + std::to_string(now.total));
}

}  // namespace rc
