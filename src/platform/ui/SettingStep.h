#pragma once
// One row of the settings screen: `Next()` moves the player setting under `key` one step on
// (wrapping round) and `label` shows the step's name, taken from `names` ("NEAR|MID|FAR"). The
// label follows the store every frame, so a row is right on arrival.
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class SettingStep : public Script {
 public:
  std::string key;
  std::string names;
  Ref<Text> label;

  void Next();

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<SettingStep>& c);
};

// Opens the settings screen (`panel`) over whatever is shown and closes it again.
class SettingsPanel : public Script {
 public:
  SceneObjectRef panel;

  void Open() { panel->setActive(true); }
  void Back() { panel->setActive(false); }

  static void reflect(ClassInfo<SettingsPanel>& c);
};

}  // namespace rc
