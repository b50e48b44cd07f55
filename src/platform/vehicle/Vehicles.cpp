/*
 * Wires the vehicle parts into an engine and answers how fast the driven vehicle goes. Each part
 * is looked up before it is created, and the physics world comes first because the vehicle system
 * is an extension of it.
 */
#include "platform/vehicle/Vehicles.h"

#include "platform/core/Engine.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleReader.h"

namespace rc {
namespace {

class WheelPoses final : public EngineSystem {
 public:
  explicit WheelPoses(VehicleSystem& vehicles) : vehicles_(vehicles) {}
  void beforeDraw() override { vehicles_.poseWheels(); }

 private:
  VehicleSystem& vehicles_;
};

}  // namespace

VehicleLayer installVehicles(Engine& engine) {
  registerVehicleReader();
  PhysicsWorld& physics = installPhysics(engine);
  VehicleSystem* vehicles = physics.findExtension<VehicleSystem>();
  // The wheel poser is added only along with a new vehicle system, so a repeated install does not
  // pose the wheels twice per frame.
  if (!vehicles) {
    vehicles = &physics.addExtension(std::make_unique<VehicleSystem>(physics));
    engine.addSystem(std::make_unique<WheelPoses>(*vehicles));
  }
  VehicleControls* controls = engine.findSystem<VehicleControls>();
  if (!controls) controls = &engine.addSystem(std::make_unique<VehicleControls>(engine));
  Autopilot* autopilot = engine.findSystem<Autopilot>();
  if (!autopilot) autopilot = &engine.addSystem(std::make_unique<Autopilot>(engine, *vehicles));
  return {physics, *vehicles, *controls, *autopilot};
}

// The speed is signed along the vehicle's forward axis, so it is negative in reverse. With several
// driven vehicles, the first one counts.
std::optional<float> drivenVehicleSpeed(Engine& engine) {
  if (auto* physics = engine.findSystem<PhysicsWorld>())
    if (auto* vehicles = physics->findExtension<VehicleSystem>())
      if (GameObject* driven = vehicles->drivenVehicle())
        if (const Vehicle* v = driven->get<Vehicle>()) return v->state.speed;
  return std::nullopt;
}

}  // namespace rc
