/*
 * Tells the engine's PhysicsWorld, if it has one, when a collider's enabled state changes.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace rc {

void Collider::enabledChanged() {
  if (auto* world = engine().findSystem<PhysicsWorld>()) world->colliderChanged(*this);
}

}  // namespace rc
