#pragma once
// Crane loading: six buttons play the crane's motions through two pick-up and lowering cycles;
// the second lowering swaps the crane for the next vehicle.
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

class Game;

class crane : public rc::Script {
 public:
  rc::Ref<rc::Animator> LR;
  rc::Ref<rc::Animator> Handle;
  rc::Ref<rc::Animator> UD;
  rc::ObjectList buttons;
  rc::ObjectList rait;
  rc::ObjectList bucket;
  rc::SceneObjectRef rccam;
  rc::SceneObjectRef cam;
  rc::SceneObjectRef vehicle1;
  rc::SceneObjectRef vehicle2;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef pos;
  rc::SceneObjectRef driection;
  rc::ObjectList canvas;
  rc::ObjectList bajri;
  rc::Ref<Game> game;

  static int32_t x;  // load to pick up; -1 before the first `up`
  static int32_t z;  // lowering count; -1 before the first `down`

  void onStart() override;
  void onContact(rc::GameObject& other) override;
  void right();
  void left();
  void HandleUp();
  void Handledown();
  void down();
  void up();
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<crane>& c);

 private:
  void setUsable(int entry, bool usable);
  rc::TimedSequence delayrait();
  rc::TimedSequence delay2();
};

}  // namespace game
