#pragma once
#include <optional>

// Installs the vehicle layer: the physics world with the vehicle system, the driving controls
// and the autopilot, and the "vehicle" key of scene files. Installing twice returns the same.
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSystem.h"

namespace rc {

struct VehicleLayer {
  PhysicsWorld& physics;
  VehicleSystem& vehicles;
  VehicleControls& controls;
  Autopilot& autopilot;
};

VehicleLayer installVehicles(Engine& engine);

// The driven vehicle's speed in metres per second; nullopt when nothing is driven.
std::optional<float> drivenVehicleSpeed(Engine& engine);

}  // namespace rc
