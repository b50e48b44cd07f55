#pragma once
// Moves its physical object straight from the raw input axes: "Horizontal" along world X,
// "Vertical" along world Z, at a fixed speed, while gravity keeps acting on it.
#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace game {

class Move : public rc::Script {
 public:
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;

  static void reflect(rc::ClassInfo<Move>& c);

 private:
  rc::Ref<rc::RigidBody> rb;
  float dirX = 0.0f;  // wanted velocity along X, units per second
  float dirZ = 0.0f;
  float moveSpeed = 5.0f;
};

}  // namespace game
