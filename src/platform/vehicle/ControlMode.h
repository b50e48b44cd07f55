#pragma once
// The on-screen driving control: the vehicle layer shows the touch-button layer (mode 0) or the
// steering-wheel layer (mode 2). The engine's vehicle controls keep it, across scene loads, and
// trace each change ("control": "wheel" or "buttons").
namespace rc {

class Engine;

enum class ControlMode : int { TouchButtons = 0, SteeringWheel = 2 };

// Touch buttons while the engine has no vehicle controls.
ControlMode controlMode(const Engine& engine);
// The one call the game makes to choose it; installs the vehicle controls if need be.
void setControlMode(Engine& engine, ControlMode mode);

}  // namespace rc
