#pragma once
// Tractor swap and crane hand-over: takes the level over from Player1 and hands it on to the
// crane part, or finishes it.
#include "platform/core/Reflect.h"

namespace game {

class Game;

class Player3 : public rc::Script {
 public:
  rc::Ref<Game> game;
  rc::SceneObjectRef tractor2;
  rc::SceneObjectRef tractor1;
  rc::SceneObjectRef pos;
  rc::SceneObjectRef fade;

  void tractr();
  void onContact(rc::GameObject& other) override;
  static void reflect(rc::ClassInfo<Player3>& c);

 private:
  rc::TimedSequence delay1();
  rc::TimedSequence delay2();
};

}  // namespace game
