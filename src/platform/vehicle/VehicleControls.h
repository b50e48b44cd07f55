#pragma once
// The player's driving controls, turned into the input axes the vehicles read: "Horizontal"
// (steering, -1 left .. 1 right), "Vertical" (throttle 1, brake and reverse -1) and "Handbrake"
// (0 or 1). Each control feeds its own source of the axes, and the strongest source wins.
//
//  - Keyboard: arrows or WASD, Space for the handbrake (window-system key names).
//  - Game controller: the left stick, or the triggers for throttle and brake; a button for the
//    handbrake; the right stick's x swings the camera ("Orbit"). A small dead zone keeps a
//    resting stick at 0.
//  - On-screen, by the control mode kept here (ControlMode.h): touch buttons (mode 0: left,
//    right, accelerate, brake), or a steering wheel (mode 2: dragged to turn, springing back
//    when let go) with the accelerate and brake pedals. The buttons of the other mode do
//    nothing, and a switch of mode lets go of them.
//
// With the player's toggle setting ("Set.ToggleAccelerate") a press of an accelerate key or of
// the accelerate pedal switches full throttle on and the next one switches it off; letting go
// does nothing, and a brake press, losing focus or turning the setting off ends it. The
// controller's trigger stays analogue.
//
// The front end draws and hit-tests the on-screen layer and calls this; tests drive it the same.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/System.h"
#include "platform/vehicle/ControlMode.h"

namespace rc {

class Engine;

enum class TouchButton { Left, Right, Accelerate, Brake, Handbrake };

class VehicleControls final : public EngineSystem {
 public:
  // The wheel's turn at full lock either way, and how fast it springs back when let go.
  static constexpr float kWheelLock = 180.0f;          // degrees
  static constexpr float kWheelReturnRate = 540.0f;    // degrees per second
  static constexpr float kStickDeadZone = 0.15f;

  // The driving keys, by their window-system names; Q and E swing the camera round the
  // vehicle ("Orbit" axis, -1 .. 1) while held.
  static constexpr std::array<const char*, 11> kKeys{"Left", "A", "Right", "D", "Up", "W", "Down", "S", "Space", "Q", "E"};

  explicit VehicleControls(Engine& engine);

  // Returns whether the key is a driving key.
  bool keyDown(std::string_view key);
  bool keyUp(std::string_view key);

  // Stick -1..1 (x right, y up); triggers 0..1.
  void controllerStick(float x, float y);
  void controllerTriggers(float accelerate, float brake);
  void controllerHandbrake(bool down);
  // The right stick's x: swings the camera round like Q and E, as far as it is pushed.
  void controllerLook(float x);
  void controllerLost();
  // A look round from the touch screen (two fingers dragged), -1 .. 1; 0 lets go.
  void touchLook(float push);

  // The layer the vehicle shows now; a change is traced and lets go of the other layer's
  // buttons at the next input step.
  ControlMode mode() const { return mode_; }
  void setMode(ControlMode mode);
  // A press or release of an on-screen button. Left and Right belong to the touch buttons;
  // the pedals and the handbrake to both layers.
  void pressButton(TouchButton button, bool down);
  bool held(TouchButton button) const { return buttons_[static_cast<int>(button)]; }
  // The steering wheel, turned to `degrees` (clockwise positive) by a drag; let go, it springs back.
  void wheelDrag(float degrees);
  void wheelRelease();
  float wheelAngle() const { return wheel_; }
  bool wheelHeld() const { return wheelHeld_; }

  // Lets go of every control (focus lost, a scene load).
  void releaseAll();

  void input() override;  // the wheel springs back, a mode switch lets go

  // Accelerate switched on by a toggle press.
  bool latched() const { return latched_; }

 private:
  bool setKey(std::string_view key, bool down);
  void applyKeys();
  void applyController();
  void applyScreen();
  bool latches() const;
  void setLatch(bool on);

  Engine& engine_;
  bool space_ = false;
  bool orbitLeft_ = false, orbitRight_ = false;
  bool keyLeft_[2] = {}, keyRight_[2] = {}, keyUp_[2] = {}, keyDown_[2] = {};  // arrows, WASD
  float stickX_ = 0.0f, stickY_ = 0.0f, accelerate_ = 0.0f, brake_ = 0.0f, lookX_ = 0.0f;
  bool padHandbrake_ = false;
  bool buttons_[5] = {};
  float wheel_ = 0.0f;
  bool wheelHeld_ = false;
  bool latched_ = false;
  ControlMode mode_ = ControlMode::TouchButtons;
  ControlMode lastMode_ = ControlMode::TouchButtons;
};

}  // namespace rc
