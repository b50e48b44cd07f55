#pragma once
// Holds back what comes after a piece of work until the work is done: once every child of
// every group in `groups` is done (see GroupTally.h; `gone` counts the ones switched off), or
// when `Open` is called (bound to the button that does the last step), the gate opens for
// good: `reveal` objects are switched on, `conceal` objects off, and the buttons on `usable`
// objects become interactable. The scene starts revealed objects off and usable buttons not
// interactable. A gate whose object is not live ignores `Open`, so one button can serve the
// gates of several levels.
#include <cstdint>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class WorkGate : public Script {
 public:
  ObjectList groups;
  bool gone = false;
  ObjectList reveal;
  ObjectList conceal;
  ObjectList usable;

  void onStart() override;
  void onFrame() override;
  void Open();
  bool opened() const { return opened_; }

  static void reflect(ClassInfo<WorkGate>& c);

 private:
  bool workDone() const;
  bool opened_ = false;
  // What the work was last found not done from: the groups, `gone`, and the scene's layout then.
  std::vector<ObjectId> checkedGroups_;
  bool checkedGone_ = false;
  uint64_t checkedLayout_ = 0;
  bool unchecked() const;
};

}  // namespace rc
