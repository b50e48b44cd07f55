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
  if (!opened_ && groups.size() > 0 && workDone()) Open();
}

bool WorkGate::workDone() const {
  for (const SceneObjectRef& group : groups)
    if (!tallyChildren(*group, gone).complete()) return false;
  return true;
}

void WorkGate::Open() {
  if (opened_ || !live()) return;
  opened_ = true;
  for (SceneObjectRef& o : reveal) o->setActive(true);
  for (SceneObjectRef& o : conceal) o->setActive(false);
  for (SceneObjectRef& o : usable) o->require<Button>().setInteractable(true);
}

}  // namespace rc
