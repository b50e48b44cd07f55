#pragma once
// A HUD count of a task's progress: `label` reads "<caption> <done>/<total>" for the children
// of `group` (see GroupTally.h; `gone` counts the ones switched off). The text changes only
// when the count does.
#include <optional>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/ui/GroupTally.h"

namespace rc {

class GroupProgress : public Script {
 public:
  SceneObjectRef group;
  bool gone = false;
  std::string caption;
  Ref<Text> label;

  void onStart() override;
  void onFrame() override;

  static void reflect(ClassInfo<GroupProgress>& c);

 private:
  std::optional<Tally> shown_;
  // What the shown tally was read from: the group, `gone`, and the scene's layout then.
  ObjectId talliedGroup_;
  bool talliedGone_ = false;
  uint64_t talliedLayout_ = 0;
};

}  // namespace rc
