#pragma once
// Drives the live vehicles on Bullet's raycast vehicle: suspension, engine with a top speed,
// brakes, speed-sensitive steering, reverse, handbrake, and a reset to upright after a vehicle
// has lain on its side or roof for a while.
//
// A vehicle takes the player's controls (the "Horizontal" and "Vertical" axes and the
// "Handbrake" axis of Input) only while it is driven: live and followed by a live, enabled
// camera (or one of its parts is), or marked `player` in the scene. A vehicle that is not driven
// holds its brakes.
//
// Pedal logic: throttle forward drives forward, or brakes while the vehicle still rolls
// backward; throttle back brakes while it rolls forward and then reverses.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

class btRaycastVehicle;
class btVehicleRaycaster;

namespace rc {

class Camera;
class Vehicle;

inline constexpr const char* kHandbrakeAxis = "Handbrake";

class VehicleSystem final : public PhysicsExtension {
 public:
  explicit VehicleSystem(PhysicsWorld& world);
  ~VehicleSystem() override;

  // The vehicles taking the player's controls, in the order they joined the world.
  std::vector<GameObject*> driven() const;
  // The first of them; `setup`, when given, gets its Vehicle.
  GameObject* drivenVehicle(Vehicle** setup = nullptr) const;
  bool isDriven(const GameObject& vehicle) const;
  size_t vehiclesInWorld() const;

  void objectLive(GameObject& object) override;
  void objectDormant(GameObject& object) override;
  void componentAdded(GameObject& object, Component& component) override;
  void bodyAdded(GameObject& owner, btRigidBody& body) override;
  void bodyRemoving(GameObject& owner, btRigidBody& body) override;
  void bodyTeleported(GameObject& owner, btRigidBody& body) override;
  bool centerOfMass(const GameObject& owner, Vec3& local) const override;
  void beforeStep(double dt) override;
  void afterStep(double dt) override;
  // Puts the wheels' visuals where Bullet has the wheels; only a drawn frame needs them.
  void poseWheels();

 private:
  struct Rig;
  bool followedCurrent() const;
  void gatherFollowed() const;
  void refreshFollowed() const;
  bool drives(const Vehicle* setup, const GameObject& vehicle) const;
  void create(GameObject& owner, btRigidBody& body, Vehicle& setup);
  void drive(Rig& rig, GameObject& owner, float dt);
  void upright(Rig& rig, GameObject& owner);

  PhysicsWorld& world_;
  std::unordered_map<uint64_t, std::unique_ptr<Rig>> rigs_;
  std::vector<Rig*> list_;
  struct Watcher {
    ObjectId object;
    const Camera* camera;  // the object's, which stays with it for its life
  };
  std::vector<Watcher> cameras_;  // live objects with a camera
  // What gatherFollowed() found, and what it was found from.
  struct Watched {
    const Camera* camera;  // enabled, on a live object
    ObjectId follow;       // its target then
  };
  mutable std::vector<Watched> watched_;
  mutable std::vector<const GameObject*> followed_;
  mutable bool followedKnown_ = false;
  mutable uint64_t seenChanges_ = 0, seenLayout_ = 0, seenSwitches_ = 0;
  uint64_t changes_ = 0;  // objects gone live or dormant, components added
  // The player's axes in the engine's input, found once.
  size_t steerAxis_, throttleAxis_, handbrakeAxis_;
};

}  // namespace rc
