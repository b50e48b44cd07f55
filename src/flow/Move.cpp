#include "flow/Move.h"

namespace game {

RC_SCRIPT(Move);

// Nothing of it is set in the scene.
void Move::reflect(rc::ClassInfo<Move>&) {}

void Move::onStart() { rb = rc::Ref<rc::RigidBody>(rigidBody()); }

// Raw axes: from keys exactly -1, 0 or 1, so the speed jumps with no smoothing.
void Move::onFrame() {
  dirX = axisRaw("Horizontal") * moveSpeed;
  dirZ = axisRaw("Vertical") * moveSpeed;
}

// The horizontal velocity is replaced outright; the vertical one is kept, so gravity goes on.
void Move::onPhysicsStep() { rb->setVelocity({dirX, rb->velocity().y, dirZ}); }

}  // namespace game
