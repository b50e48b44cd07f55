#pragma once
// Bulldozer clearing: every "R1" marker removes the next road object; the finish switches camera
// and completes the level 7.5 s later.
#include <cstdint>

#include "platform/core/Reflect.h"

namespace game {

class Game;

class bildoser : public rc::Script {
 public:
  rc::Ref<Game> game;
  rc::ObjectList roads;
  rc::ObjectList cam;

  static int32_t i;  // next object to remove

  void onContact(rc::GameObject& other) override;
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<bildoser>& c);

 private:
  rc::TimedSequence delay();
  rc::TimedSequence delay1();
};

}  // namespace game
