#pragma once
// The process-wide on-screen driving control, kept across scene loads: the vehicle layer shows
// the touch-button layer (mode 0) or the steering-wheel layer (mode 2).
namespace rc {

enum class ControlMode : int { TouchButtons = 0, SteeringWheel = 2 };

ControlMode controlMode();
// The one call the game makes to choose it.
void setControlMode(ControlMode mode);

}  // namespace rc
