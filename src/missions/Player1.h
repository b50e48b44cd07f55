#pragma once
// Gate, crowd and hand-over: holds the vehicle at the gate, finishes with the crowd, or hands
// the level over to the tractor pair.
#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

class Game;
class Player3;

class Player1 : public rc::Script {
 public:
  rc::Ref<Game> game;
  rc::Ref<rc::Animator> gate;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef peoples;
  rc::SceneObjectRef player;
  rc::Ref<Player3> p2;

  void onContact(rc::GameObject& other) override;
  static void reflect(rc::ClassInfo<Player1>& c);

 private:
  rc::TimedSequence delay1();
  rc::TimedSequence delay2();
  rc::TimedSequence delay3();
};

}  // namespace game
