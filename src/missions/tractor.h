#pragma once
// Tractor road pieces: every "road" marker driven into shows the next piece half a second later.
#include <cstdint>

#include "platform/core/Reflect.h"

namespace game {

class tractor : public rc::Script {
 public:
  rc::ObjectList totiroad;
  rc::SceneObjectRef dhuwa;

  static int32_t i;  // next piece

  void onContact(rc::GameObject& other) override;
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<tractor>& c);

 private:
  rc::TimedSequence delay1();
};

}  // namespace game
