#pragma once
// A message that shows once: when the store holds a non-zero `flagKey` as the scene starts,
// `notice` is switched on with `label` reading `text`, its "{time}" replaced by the play time
// stored under `timeKey` (milliseconds, see ClockText.h); then `flagKey` is written 0, so the
// next start shows nothing.
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class StoredNotice : public Script {
 public:
  std::string flagKey;
  std::string timeKey;
  std::string text;
  SceneObjectRef notice;
  Ref<Text> label;

  void onStart() override;
  // Hides the notice (bound to its close button).
  void Close();

  static void reflect(ClassInfo<StoredNotice>& c);
};

}  // namespace rc
