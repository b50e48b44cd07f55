#pragma once
// The on-screen driving layer of the process-wide control mode, shown while a vehicle is
// driven: touch buttons (left and right at the bottom-left) or a steering wheel there, and the
// accelerate and brake pedals and the handbrake at the bottom-right, for both modes; the
// left-handed layout swaps the corners.
//
// Every pointer (the mouse, each finger) is tracked on its own, so one finger steers while
// another holds the pedal. A finger that slides from one pad to another lets go of the first
// and presses the second; a pad held by two fingers stays down until both let go. The wheel
// turns with the angle the finger sweeps round its centre, from where it took hold.
//
// Positions are canvas units (y up, the layout of platform/ui); the pads keep to the canvas
// corners, so they sit under the thumbs at any window shape.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/TouchLayout.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc {

class Engine;

class DrivingControls {
 public:
  explicit DrivingControls(VehicleControls& controls) : controls_(controls) {}

  // Whether the layer is on screen: some vehicle takes the player's controls.
  static bool shown(const Engine& engine);
  static std::vector<ControlPad> pads(ControlMode mode, Vec2 canvasSize, const TouchLayout& layout = {}) {
    return touchPads(mode, canvasSize, layout);
  }
  static WheelPlace wheel(Vec2 canvasSize, const TouchLayout& layout = {}) { return touchWheel(canvasSize, layout); }

  // The player's pad size, opacity and mirror; hit-testing and drawing follow it.
  void setLayout(const TouchLayout& layout);
  const TouchLayout& layout() const { return layout_; }

  // Returns whether the layer takes the pointer (it went down on a pad or the wheel).
  bool pointerDown(int64_t pointer, Vec2 canvasPoint, Vec2 canvasSize);
  void pointerMove(int64_t pointer, Vec2 canvasPoint, Vec2 canvasSize);
  void pointerUp(int64_t pointer);
  // Lets go of everything (focus lost, the layer hidden).
  void releaseAll();
  bool tracking(int64_t pointer) const { return grips_.count(pointer) > 0; }
  std::vector<int64_t> pointers() const;

  bool padHeld(TouchButton button) const;
  float wheelAngle() const { return controls_.wheelAngle(); }
  ControlMode mode() const { return controls_.mode(); }
  // The wheel as drawn: where the finger holds it, else turned as far as the driven vehicle
  // steers, whatever steers it (keys, a controller, the wheel springing back).
  float wheelShown(const Engine& engine) const;

 private:
  struct Grip {
    std::optional<TouchButton> pad;  // the pad under the finger now, if any
    bool wheel = false;
    float lastAngle = 0.0f;  // degrees, clockwise, of the finger round the wheel's centre
    float turned = 0.0f;     // the wheel's angle the finger has set
  };
  std::optional<TouchButton> padAt(Vec2 p, Vec2 canvasSize) const;
  void hold(TouchButton button);
  void letGo(TouchButton button);

  VehicleControls& controls_;
  std::map<int64_t, Grip> grips_;
  std::map<TouchButton, int> holders_;
  TouchLayout layout_;
};

}  // namespace rc
