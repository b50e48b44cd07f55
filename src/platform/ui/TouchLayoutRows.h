#pragma once
// The touch layout on the settings screen.
//
// `ControlModeStep`: a row that switches the on-screen driving control between the touch buttons
// and the wheel, the same choice as the pause panel's, stored under the game's own `key`
// (`wheelValue` / `buttonsValue`); `label` shows `names` ("BUTTONS|WHEEL").
//
// `TouchPreview`: a small picture of the screen on its own object; its children named after the
// pads ("Left", "Right", "Accelerate", "Brake", "Handbrake") and "Wheel" are placed, sized and
// faded every frame as the driving layer would be, for the control mode and the layout chosen.
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class ControlModeStep : public Script {
 public:
  std::string key;
  int wheelValue = 0;
  int buttonsValue = 1;
  std::string names;
  Ref<Text> label;

  void Next();

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<ControlModeStep>& c);
};

class TouchPreview : public Script {
 public:
  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<TouchPreview>& c);
};

}  // namespace rc
