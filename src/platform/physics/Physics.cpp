/*
 * Gives an engine its PhysicsWorld, reusing one already there, and makes the "collider" scene key
 * readable.
 */
#include "platform/core/Engine.h"
#include "platform/physics/ColliderReader.h"
#include "platform/physics/PhysicsWorld.h"

namespace rc {

PhysicsWorld& installPhysics(Engine& engine) {
  registerColliderReader();
  if (auto* world = engine.findSystem<PhysicsWorld>()) return *world;
  return engine.addSystem(std::make_unique<PhysicsWorld>(engine));
}

}  // namespace rc
