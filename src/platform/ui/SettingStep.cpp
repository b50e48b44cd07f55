/*
 * Steps a player setting held in the store and shows its value as a name. `Next` refreshes the
 * label through `onFrame`, so a press shows without waiting for the next frame.
 */
#include "platform/ui/SettingStep.h"

#include "platform/core/Engine.h"
#include "platform/core/PlayerSettings.h"

namespace rc {

RC_SCRIPT(SettingStep);
RC_SCRIPT(SettingsPanel);

void SettingStep::reflect(ClassInfo<SettingStep>& c) {
  c.field("key", &SettingStep::key).field("names", &SettingStep::names).field("label", &SettingStep::label);
  c.method("Next", &SettingStep::Next);
}

void SettingsPanel::reflect(ClassInfo<SettingsPanel>& c) {
  c.field("panel", &SettingsPanel::panel);
  c.method("Open", &SettingsPanel::Open).method("Back", &SettingsPanel::Back);
}

void SettingStep::Next() {
  const int32_t now = stepSetting(store(), &engine().log(), key);
  log("settings: " + key + " = " + std::to_string(now));
  onFrame();
}

void SettingStep::onFrame() {
  const int32_t value = readSetting(store(), &engine().log(), key);
  // The bare number stays as the label when `names` has no entry for the value.
  std::string name = std::to_string(value);
  size_t from = 0;
  // For "NEAR|MID|FAR" and value 1, the first pass moves `from` to 5; the second finds the bar at
  // 8 and takes 3 letters, "MID".
  for (int32_t i = 0;; ++i) {
    const size_t bar = names.find('|', from);
    if (i == value) {
      name = names.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      break;
    }
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (label->text() != name) label->setText(name);
}

}  // namespace rc
