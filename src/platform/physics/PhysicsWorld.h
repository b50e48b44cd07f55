#pragma once
// The Bullet world behind the scene's rigid bodies, colliders and trigger volumes.
//
// Only live objects are in the world: an object that stops being live leaves it at once, with
// its bodies, volumes and vehicles. New or changed bodies are (re)built at the start of the next
// fixed step, once the whole tree has become live.
//
// One fixed step:
//  1. bodies are brought in line with their objects: new and rebuilt bodies, teleports (a
//     script or loader moved the object), and mass, kinematic, velocity and gravity changes;
//  2. extensions run their controllers (vehicles);
//  3. drag: v <- v / (1 + drag * dt), angular velocity likewise with the angular drag;
//  4. Bullet steps once by exactly dt;
//  5. moving bodies write their poses and velocities back to their objects;
//  6. trigger overlaps that began in this step, one entry per pair of objects, are delivered to
//     the scripts of both objects (Engine::deliverContact). A handler that deactivates an
//     object takes it out of the world at once and drops its pending contacts.
//
// Static bodies are not refreshed each step, nor looked at while nothing moves; a static object
// that a script moves is updated at the next step.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/System.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace rc {

class Collider;
class Component;
class Engine;

// A part of the engine that works on bodies: the vehicle layer. Owned by the world.
class PhysicsExtension {
 public:
  virtual ~PhysicsExtension() = default;
  virtual void objectLive(GameObject& /*object*/) {}
  virtual void objectDormant(GameObject& /*object*/) {}
  virtual void componentAdded(GameObject& /*object*/, Component& /*component*/) {}  // to a live object
  // A dynamic or kinematic body joined the world (also after a rebuild of its shape).
  virtual void bodyAdded(GameObject& /*owner*/, btRigidBody& /*body*/) {}
  // The body is about to leave the world.
  virtual void bodyRemoving(GameObject& /*owner*/, btRigidBody& /*body*/) {}
  // A script or loader moved the object; the body has been put there.
  virtual void bodyTeleported(GameObject& /*owner*/, btRigidBody& /*body*/) {}
  // The body's centre of mass in the owner's frame, when it is not the owner's origin.
  virtual bool centerOfMass(const GameObject& /*owner*/, Vec3& /*local*/) const { return false; }
  virtual void beforeStep(double /*dt*/) {}
  virtual void afterStep(double /*dt*/) {}
};

class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr float kGravity = -9.81f;
  // Collision filter groups. A ray that should hit solid bodies only uses kRayGroup and kSolidMask.
  enum Group : int {
    kStaticGroup = 1 << 6,
    kDynamicGroup = 1 << 7,
    kKinematicGroup = 1 << 8,
    kStaticTriggerGroup = 1 << 9,
    kMovingTriggerGroup = 1 << 10,
    kRayGroup = 1 << 11,
  };
  static constexpr int kSolidMask = kStaticGroup | kDynamicGroup | kKinematicGroup;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  Engine& engine() const { return engine_; }
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  template <class T>
  T& addExtension(std::unique_ptr<T> extension) {
    T& ref = *extension;
    extensions_.push_back(std::move(extension));
    return ref;
  }
  template <class T>
  T* findExtension() const {
    for (auto& e : extensions_)
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
  }

  // The body of an object with a RigidBody, once it is in the world; else nullptr.
  btRigidBody* bodyOf(const GameObject& owner) const;
  // Builds pending bodies now (the fixed step does it too); for code that needs them at once.
  void sync();

  // Counts for tests and benchmarks.
  size_t bodiesInWorld() const;
  size_t triggersInWorld() const;
  size_t overlappingPairs() const { return overlaps_.size(); }

  // Called by Collider when it is enabled or disabled.
  void colliderChanged(Collider& collider);

  void objectLive(GameObject& object) override;
  void objectDormant(GameObject& object) override;
  void objectDestroyed(GameObject& object) override;
  void componentAdded(GameObject& object, Component& component) override;
  void fixedStep(double dt) override;

 private:
  struct Shape;
  struct Body;
  struct Volume;
  struct Bullet;
  struct Pair {
    ObjectId a;  // the body side
    ObjectId b;  // the trigger side
    friend bool operator==(const Pair&, const Pair&) = default;
  };

  GameObject* ownerFor(GameObject& object) const;
  void markDirty(GameObject& object);
  void rebuild(GameObject& owner);
  void rebuildVolume(GameObject& object);
  void removeBody(ObjectId owner);
  void removeVolume(ObjectId object);
  void addToWorld(Body& body);
  void removeFromWorld(Body& body);
  void applyChanges(Body& body, bool anyMoved = true);
  void setMass(Body& body);
  void teleport(Body& body, GameObject& owner);
  void writeBack();
  void collectOverlaps();
  void deliver();
  void dropPairsOf(ObjectId object);

  Engine& engine_;
  std::unique_ptr<Bullet> bullet_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  std::vector<std::unique_ptr<PhysicsExtension>> extensions_;

  std::unordered_map<uint64_t, std::unique_ptr<Body>> bodies_;     // by owner id
  std::unordered_map<uint64_t, std::unique_ptr<Volume>> volumes_;  // trigger volumes, by object id
  std::vector<Body*> moving_;   // dynamic and kinematic bodies in the world
  std::vector<Body*> static_;   // static bodies in the world
  std::vector<Volume*> volumeList_;
  std::vector<Volume*> riding_;  // the volumes of volumeList_ that ride on a moving body
  std::vector<ObjectId> dirty_;  // owners to (re)build at the next sync
  std::vector<ObjectId> dirtyVolumes_;

  std::vector<Pair> overlaps_;  // pairs overlapping after the last step
  std::vector<Pair> scratch_;
  std::vector<Pair> pending_;   // began in this step, being delivered
  size_t delivering_ = 0;
  uint64_t seenMoves_ = ~0ull;  // GameObject::movesSoFar() when statics were last looked at
};

// Adds the physics world to the engine (once) and returns it; also registers the "collider"
// key of scene files.
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace rc
