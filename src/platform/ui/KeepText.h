#pragma once
// Gives its object's text label back the text it had when the object was first enabled, each
// time the object is enabled again, before the scripts listed after it on the object see the
// label: an effect that empties the label when hidden and types out what it finds when shown
// again then has the whole text to type every time.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class KeepText : public Script {
 public:
  void onEnable() override;

  static void reflect(ClassInfo<KeepText>& c);

 private:
  bool kept_ = false;
  std::string text_;
};

}  // namespace rc
