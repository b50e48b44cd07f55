/*
 * Collects key, controller and on-screen events into fields and writes them to the engine's input
 * axes under four source names. Each event updates its own fields, then an apply method rewrites
 * that source's axes from them, so no source overwrites another. The throttle latch has a source
 * of its own, which lets it outlast the press that set it. The per-frame input step does what
 * needs time or a changed setting: clearing after a mode switch, ending the latch and springing
 * the wheel back.
 */
#include "platform/vehicle/VehicleControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/PlayerSettings.h"
#include "platform/vehicle/VehicleSystem.h"

namespace rc {
namespace {

constexpr const char* kKeyboard = "keyboard";
constexpr const char* kController = "controller";
constexpr const char* kScreen = "touch";
constexpr const char* kLatch = "latch";

// Rescales what lies beyond the zone so the output grows from 0 at its edge instead of jumping:
// with a zone of 0.15, an input of 0.575 gives 0.425 / 0.85 = 0.5. The sign is kept and the size
// capped at 1.
float deadZone(float v, float zone) {
  const float a = std::abs(v);
  if (a <= zone) return 0.0f;
  return std::copysign(std::min(1.0f, (a - zone) / (1.0f - zone)), v);
}

// Opposite controls held together cancel to 0.
float pair(bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); }

}  // namespace

VehicleControls::VehicleControls(Engine& engine) : engine_(engine) {}

void VehicleControls::setMode(ControlMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Trace& trace = engine_.trace();
  if (trace.on("control"))
    trace.emit("control", nullptr, {{"value", mode == ControlMode::SteeringWheel ? "wheel" : "buttons"}});
}

bool VehicleControls::keyDown(std::string_view key) { return setKey(key, true); }
bool VehicleControls::keyUp(std::string_view key) { return setKey(key, false); }

bool VehicleControls::setKey(std::string_view key, bool down) {
  // Same order as kKeys, since one index serves both; the accelerate and brake tests below rely on
  // positions 4 to 7.
  bool* const slots[kKeys.size()] = {&keyLeft_[0], &keyLeft_[1], &keyRight_[0], &keyRight_[1], &keyUp_[0],
                                     &keyUp_[1],   &keyDown_[0], &keyDown_[1],  &space_,      &orbitLeft_,
                                     &orbitRight_};
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (key == kKeys[i]) {
      const bool accelerate = i == 4 || i == 5, brake = i == 6 || i == 7;
      // Only a change from up to down counts, so a repeated key down while the key is held does
      // not flip the latch again.
      if (down && !*slots[i] && latches()) {
        if (accelerate) setLatch(!latched_);
        if (brake) setLatch(false);
      }
      *slots[i] = down;
      applyKeys();
      return true;
    }
  return false;
}

void VehicleControls::applyKeys() {
  Input& in = engine_.input();
  in.setAxis("Horizontal", kKeyboard,
             pair(keyLeft_[0] || keyLeft_[1], keyRight_[0] || keyRight_[1]));
  // While presses toggle, the held key must add nothing here, or letting go would change the
  // throttle; the latch source carries it instead.
  const bool up = !latches() && (keyUp_[0] || keyUp_[1]);
  in.setAxis("Vertical", kKeyboard, pair(keyDown_[0] || keyDown_[1], up));
  in.setAxis(kHandbrakeAxis, kKeyboard, space_ ? 1.0f : 0.0f);
  in.setAxis("Orbit", kKeyboard, pair(orbitLeft_, orbitRight_));
}

void VehicleControls::controllerStick(float x, float y) {
  stickX_ = deadZone(x, kStickDeadZone);
  stickY_ = deadZone(y, kStickDeadZone);
  applyController();
}

void VehicleControls::controllerTriggers(float accelerate, float brake) {
  accelerate_ = deadZone(std::clamp(accelerate, 0.0f, 1.0f), kStickDeadZone * 0.5f);
  brake_ = deadZone(std::clamp(brake, 0.0f, 1.0f), kStickDeadZone * 0.5f);
  applyController();
}

void VehicleControls::controllerHandbrake(bool down) {
  padHandbrake_ = down;
  applyController();
}

void VehicleControls::controllerLook(float x) {
  lookX_ = deadZone(x, kStickDeadZone);
  applyController();
}

void VehicleControls::touchLook(float push) { engine_.input().setAxis("Orbit", kScreen, std::clamp(push, -1.0f, 1.0f)); }

void VehicleControls::controllerLost() {
  stickX_ = stickY_ = accelerate_ = brake_ = lookX_ = 0.0f;
  padHandbrake_ = false;
  applyController();
}

void VehicleControls::applyController() {
  Input& in = engine_.input();
  const float triggers = accelerate_ - brake_;
  in.setAxis("Horizontal", kController, stickX_);
  // The stronger of triggers and stick wins, and a tie goes to the stick: triggers at 1 and 0.4
  // give 0.6, which beats a stick at 0.5.
  in.setAxis("Vertical", kController, std::abs(triggers) > std::abs(stickY_) ? triggers : stickY_);
  in.setAxis(kHandbrakeAxis, kController, padHandbrake_ ? 1.0f : 0.0f);
  in.setAxis("Orbit", kController, lookX_);
}

void VehicleControls::pressButton(TouchButton button, bool down) {
  const bool steering = button == TouchButton::Left || button == TouchButton::Right;
  // Releases still pass, so a steering button held across a mode switch can be let go.
  if (down && steering && mode_ != ControlMode::TouchButtons) return;  // not shown
  // held() must be asked before the button's new state is stored below, or no press would look
  // new.
  if (down && !held(button) && latches()) {
    if (button == TouchButton::Accelerate) setLatch(!latched_);
    if (button == TouchButton::Brake) setLatch(false);
  }
  buttons_[static_cast<int>(button)] = down;
  applyScreen();
}

void VehicleControls::wheelDrag(float degrees) {
  if (mode_ != ControlMode::SteeringWheel) return;
  wheel_ = std::clamp(degrees, -kWheelLock, kWheelLock);
  wheelHeld_ = true;
  applyScreen();
}

// The angle stays as it is here; input() turns it back over the following frames.
void VehicleControls::wheelRelease() { wheelHeld_ = false; }

void VehicleControls::applyScreen() {
  Input& in = engine_.input();
  const auto on = [this](TouchButton b) { return buttons_[static_cast<int>(b)]; };
  float steer = 0.0f;
  if (mode_ == ControlMode::SteeringWheel)
    steer = wheel_ / kWheelLock;
  else
    steer = pair(on(TouchButton::Left), on(TouchButton::Right));
  in.setAxis("Horizontal", kScreen, steer);
  in.setAxis("Vertical", kScreen, pair(on(TouchButton::Brake), !latches() && on(TouchButton::Accelerate)));
  in.setAxis(kHandbrakeAxis, kScreen, on(TouchButton::Handbrake) ? 1.0f : 0.0f);
}

// Clears the fields and applies them source by source, so every axis written here returns to 0.
// The control mode is kept.
void VehicleControls::releaseAll() {
  for (bool* keys : {keyLeft_, keyRight_, keyUp_, keyDown_}) keys[0] = keys[1] = false;
  space_ = orbitLeft_ = orbitRight_ = false;
  applyKeys();
  controllerLost();
  for (bool& b : buttons_) b = false;
  wheel_ = 0.0f;
  wheelHeld_ = false;
  applyScreen();
  touchLook(0.0f);
  setLatch(false);
}

// Read from the store on every call, so a changed setting counts from the next event or input
// step.
bool VehicleControls::latches() const {
  return readSetting(engine_.store(), &engine_.log(), settingKeys::kToggleAccelerate) == 1;
}

void VehicleControls::setLatch(bool on) {
  latched_ = on;
  engine_.input().setAxis("Vertical", kLatch, on ? 1.0f : 0.0f);
}

void VehicleControls::input() {
  const ControlMode mode = mode_;
  // setMode only records the mode; comparing it with the last one seen here makes the clearing
  // happen once per switch.
  if (mode != lastMode_) {
    // The layer that went away lets go of what it held.
    lastMode_ = mode;
    buttons_[static_cast<int>(TouchButton::Left)] = buttons_[static_cast<int>(TouchButton::Right)] = false;
    wheel_ = 0.0f;
    wheelHeld_ = false;
    applyScreen();
  }
  if (latched_ && !latches()) {
    setLatch(false);
    applyKeys();  // a key still held drives again
    // As with the keys, a pedal still held was left out while presses toggled and has to be
    // written again.
    applyScreen();
  }
  if (!wheelHeld_ && wheel_ != 0.0f) {
    const float back = kWheelReturnRate * engine_.time().unscaledDeltaTime();
    // Snaps to 0 once the rest is within one step, so the wheel cannot swing past centre: a 0.02 s
    // frame turns it back 10.8 degrees, taking 30 to 19.2 but 10 straight to 0.
    wheel_ = std::abs(wheel_) <= back ? 0.0f : wheel_ - std::copysign(back, wheel_);
    applyScreen();
  }
}

}  // namespace rc
