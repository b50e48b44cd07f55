/*
 * Shows a stored message at scene start and clears its flag in the same call, so `Close` only has
 * to hide it.
 */
#include "platform/ui/StoredNotice.h"

#include "platform/core/SettingsStore.h"
#include "platform/ui/ClockText.h"

namespace rc {

RC_SCRIPT(StoredNotice);

void StoredNotice::reflect(ClassInfo<StoredNotice>& c) {
  c.field("flagKey", &StoredNotice::flagKey)
      .field("timeKey", &StoredNotice::timeKey)
      .field("text", &StoredNotice::text)
      .field("notice", &StoredNotice::notice)
      .field("label", &StoredNotice::label)
      .method("Close", &StoredNotice::Close);
}

void StoredNotice::onStart() {
  if (store().getInt(flagKey) == 0) return;
  std::string shown = text;
  static constexpr std::string_view kTime = "{time}";
  // Replaces the first "{time}" only; without one, `timeKey` is not read.
  if (const size_t at = shown.find(kTime); at != std::string::npos)
    shown.replace(at, kTime.size(), clockText(store().getInt(timeKey)));
  // Filled before the notice is switched on, so scripts enabled with it find the final text.
  label->setText(shown);
  notice->setActive(true);
  store().setInt(flagKey, 0);
}

void StoredNotice::Close() { notice->setActive(false); }

}  // namespace rc
