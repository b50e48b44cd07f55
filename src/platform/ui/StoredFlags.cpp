/*
 * Reads one stored integer per mark and switches only the marks whose state differs.
 */
#include "platform/ui/StoredFlags.h"

#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"

namespace rc {

RC_SCRIPT(StoredFlags);

void StoredFlags::reflect(ClassInfo<StoredFlags>& c) {
  c.field("prefix", &StoredFlags::prefix).field("marks", &StoredFlags::marks);
}

void StoredFlags::onFrame() {
  for (int32_t i = 0; i < marks.size(); ++i) {
    // Values other than 1 count as unflagged; with prefix "Level", mark 2 reads "Level2".
    const bool flagged = store().getInt(prefix + std::to_string(i)) == 1;
    if (marks[i]->activeSelf() != flagged) marks[i]->setActive(flagged);
  }
}

}  // namespace rc
