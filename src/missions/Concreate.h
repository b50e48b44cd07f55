#pragma once
// Concrete mixer: takes over from the fork lift, stops at each "R1" marker to pour the next piece
// and completes the level at the finish.
#include <cstdint>

#include "platform/core/Reflect.h"

namespace game {

class Game;

class Concreate : public rc::Script {
 public:
  rc::SceneObjectRef player1;
  rc::SceneObjectRef fade;
  rc::Ref<Game> game;
  rc::ObjectList luek;
  rc::ObjectList look;

  static int32_t i;  // next piece to pour

  void Pom();
  void onContact(rc::GameObject& other) override;
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<Concreate>& c);

 private:
  rc::TimedSequence delay();
  rc::TimedSequence delay1();
  rc::TimedSequence delay2();
};

}  // namespace game
