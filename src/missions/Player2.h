#pragma once
// Loading and road fill: a working vehicle held at the loading stop until its part is worked,
// laying road pieces as it goes; it also takes the dump truck's level over through level5.
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

class Game;

class Player2 : public rc::Script {
 public:
  rc::Ref<rc::Animator> door;
  rc::SceneObjectRef arrow;
  rc::SceneObjectRef dust;
  rc::SceneObjectRef player;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef rait;
  rc::ObjectList roads;
  rc::ObjectList roadrait;
  rc::ObjectList bajri;
  rc::ObjectList button;
  rc::Ref<Game> game;

  static int32_t i;  // next `roads` piece; reset at every script start
  static int32_t x;  // next `roadrait`/`bajri` pair

  void onStart() override;
  void onContact(rc::GameObject& other) override;
  void buttondown();
  void buttonup();
  void level5();
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<Player2>& c);

 private:
  rc::TimedSequence delay();
  rc::TimedSequence delay4();
};

}  // namespace game
