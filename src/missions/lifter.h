#pragma once
// Fork-lift barrel delivery: picks barrels up, unloads them at the delivery point, and after the
// second delivery hands the level over to the concrete mixer.
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

class Concreate;

class lifter : public rc::Script {
 public:
  rc::ObjectList barrel;
  rc::ObjectList CUBE;
  rc::ObjectList play;
  rc::SceneObjectRef barry;
  rc::SceneObjectRef pos;
  rc::SceneObjectRef effetc;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef possss;
  rc::Ref<rc::Animator> lift;
  rc::Ref<rc::Animator> barree;
  rc::Ref<Concreate> cr;

  static int32_t i;  // pick-ups so far: the barrel to hide
  static int32_t x;  // deliveries so far

  void onContact(rc::GameObject& other) override;
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<lifter>& c);

 private:
  rc::TimedSequence delay1();
  rc::TimedSequence delay();
};

}  // namespace game
