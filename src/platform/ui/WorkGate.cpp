/*
 * Polls groups of objects each frame until all are complete, then switches other objects once. A
 * "not done" answer is remembered with the layout counter, the flag and the group ids it came
 * from, so the tally is repeated only when one of these differs.
 */
#include "platform/ui/WorkGate.h"

#include "platform/core/Components.h"
#include "platform/ui/GroupTally.h"

namespace rc {

RC_SCRIPT(WorkGate);

void WorkGate::reflect(ClassInfo<WorkGate>& c) {
  c.field("groups", &WorkGate::groups)
      .field("gone", &WorkGate::gone)
      .field("reveal", &WorkGate::reveal)
      .field("conceal", &WorkGate::conceal)
      .field("usable", &WorkGate::usable)
      .method("Open", &WorkGate::Open);
}

void WorkGate::onStart() { onFrame(); }

void WorkGate::onFrame() {
  // With no groups the gate never opens by itself, only through a call to Open.
  if (opened_ || groups.size() == 0 || !unchecked()) return;
  if (workDone()) {
    Open();
    return;
  }
  checkedLayout_ = GameObject::layoutChangesSoFar();
  checkedGone_ = gone;
  checkedGroups_.clear();
  for (const SceneObjectRef& group : groups) checkedGroups_.push_back(group.id());
}

// Nothing switched, added or removed since the same groups were found not done: still not done.
bool WorkGate::unchecked() const {
  if (checkedLayout_ != GameObject::layoutChangesSoFar() || checkedGone_ != gone) return true;
  // Comparing sizes first keeps the index below within checkedGroups_.
  if (checkedGroups_.size() != static_cast<size_t>(groups.size())) return true;
  size_t i = 0;
  for (const SceneObjectRef& group : groups)
    if (!(group.id() == checkedGroups_[i++])) return true;
  return false;
}

bool WorkGate::workDone() const {
  for (const SceneObjectRef& group : groups)
    if (!tallyChildren(*group, gone).complete()) return false;
  return true;
}

void WorkGate::Open() {
  if (opened_ || !live()) return;
  // Latched before the switching, so any further Open returns at once.
  opened_ = true;
  for (SceneObjectRef& o : reveal) o->setActive(true);
  for (SceneObjectRef& o : conceal) o->setActive(false);
  for (SceneObjectRef& o : usable) o->require<Button>().setInteractable(true);
}

}  // namespace rc
