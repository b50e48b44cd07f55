/*
 * Compares each mark's own active flag with the stored integer every frame and calls `setActive`
 * only on a difference, so a settled row is left alone.
 */
#include "platform/ui/StoredChoice.h"

#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"

namespace rc {

RC_SCRIPT(StoredChoice);

void StoredChoice::reflect(ClassInfo<StoredChoice>& c) {
  c.field("key", &StoredChoice::key).field("marks", &StoredChoice::marks);
}

void StoredChoice::onFrame() {
  const int32_t value = store().getInt(key);
  for (int32_t i = 0; i < marks.size(); ++i)
    if (marks[i]->activeSelf() != (i == value)) marks[i]->setActive(i == value);
}

}  // namespace rc
