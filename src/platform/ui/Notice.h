#pragma once
// A short message that says why something cannot be done: `Show()` (or `ShowNumber(n)`, which
// puts n where `text` has "{}") writes `text` into `label`, shows `panel`, plays `clip` and
// hides the panel again `seconds` later (unscaled, so a stopped game still reads it). Several
// notices may share one panel: the last shown holds it, and an earlier one's time running out
// leaves it alone.
#include <cstdint>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class Notice : public Script {
 public:
  SceneObjectRef panel;
  Ref<Text> label;
  std::string text;
  float seconds = 2.5f;
  std::string clip = "refuse";

  void Show();
  void ShowNumber(int32_t number);

  void onFrame() override;

  static void reflect(ClassInfo<Notice>& c);

 private:
  void show(std::string message);

  bool shown_ = false;
  std::string message_;
  double hideAt_ = 0.0;
};

}  // namespace rc
