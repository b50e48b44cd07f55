/*
 * Reads and sets the driving control mode through the engine's VehicleControls system. Reading
 * never creates that system; setting adds it when none is found, then hands over the mode.
 */
#include "platform/vehicle/ControlMode.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc {

ControlMode controlMode(const Engine& engine) {
  const auto* controls = engine.findSystem<VehicleControls>();
  return controls ? controls->mode() : ControlMode::TouchButtons;
}

void setControlMode(Engine& engine, ControlMode mode) {
  auto* controls = engine.findSystem<VehicleControls>();
  if (!controls) controls = &engine.addSystem(std::make_unique<VehicleControls>(engine));
  controls->setMode(mode);
}

}  // namespace rc
