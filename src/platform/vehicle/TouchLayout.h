#pragma once
// Where the on-screen driving pads and the wheel sit, for the player's pad size and opacity and
// the left-handed mirror. Canvas units, y up. Steering keeps to one bottom corner and the
// pedals to the other; a larger size grows the pads away from their corner, so they stay on
// screen and apart. The middle size, normal opacity, right-handed layout is the original one.
#include <vector>

#include "platform/core/Math.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc {

class Log;
class SettingsStore;

struct ControlPad {
  TouchButton button;
  Vec2 center;
  Vec2 size;
  bool round;
};

struct WheelPlace {
  Vec2 center;
  float radius;
};

struct TouchLayout {
  int size = 1;     // 0 small, 1 medium, 2 large
  int opacity = 1;  // 0 faint, 1 normal, 2 solid
  bool leftHanded = false;  // steering on the right, pedals on the left

  float scale() const;
  // What the pads' fill and marks are multiplied by.
  float alpha() const;
  bool operator==(const TouchLayout&) const = default;
};

// The layout the player chose ("Set.PadSize", "Set.PadOpacity", "Set.LeftHanded").
TouchLayout readTouchLayout(const SettingsStore& store, Log* log);

std::vector<ControlPad> touchPads(ControlMode mode, Vec2 canvasSize, const TouchLayout& layout);
WheelPlace touchWheel(Vec2 canvasSize, const TouchLayout& layout);

}  // namespace rc
