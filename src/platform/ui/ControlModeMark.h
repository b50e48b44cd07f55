#pragma once
// Shows which on-screen driving control is in use: `wheel` is on while the steering wheel is
// the control mode, `buttons` while the touch buttons are, read from the mode itself every
// frame, so the marks are right on arrival and after any press.
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class ControlModeMark : public Script {
 public:
  SceneObjectRef wheel;
  SceneObjectRef buttons;

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<ControlModeMark>& c);
};

}  // namespace rc
