#pragma once
// Dump-truck haul and road laying: the work stop, seventeen road pieces, seventeen heaps, and
// the hand-over to the loader (Player2) or the finish.
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

class Game;
class Player2;

class Player4 : public rc::Script {
 public:
  rc::Ref<rc::Animator> door;
  rc::Ref<rc::Animator> body;
  rc::Ref<Game> game;
  rc::ObjectList rait;
  rc::ObjectList arrow;
  rc::ObjectList button;
  rc::ObjectList mati1;
  rc::Ref<Player2> bildoser;
  rc::SceneObjectRef player;
  rc::SceneObjectRef pos;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef comp;
  rc::SceneObjectRef mati;
  rc::SceneObjectRef direction;

  static int32_t i;  // next road piece
  static int32_t z;  // next heap
  static constexpr int32_t kRowLength = 17;

  void onStart() override;
  void onContact(rc::GameObject& other) override;
  void bodyup();
  void doordown();
  void bodydown();
  void doorup();
  static void resetOnLoad();
  static void reflect(rc::ClassInfo<Player4>& c);

 private:
  rc::TimedSequence delay2();
  rc::TimedSequence delay3();
  rc::TimedSequence delay4();
  rc::TimedSequence delay5();
};

}  // namespace game
