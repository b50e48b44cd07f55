#include "platform/vehicle/TouchLayout.h"

#include "platform/core/PlayerSettings.h"

namespace rc {
namespace {

// `p` is measured from the steering corner (bottom-left) or, for `fromRight`, from the pedal
// corner (bottom-right, x leftwards); the mirror swaps the corners.
Vec2 place(Vec2 p, bool fromRight, Vec2 canvas, const TouchLayout& layout) {
  const Vec2 at = p * layout.scale();
  const bool right = fromRight != layout.leftHanded;
  return {right ? canvas.x - at.x : at.x, at.y};
}

}  // namespace

float TouchLayout::scale() const {
  static constexpr float kScales[] = {0.8f, 1.0f, 1.25f};
  return kScales[size < 0 || size > 2 ? 1 : size];
}

float TouchLayout::alpha() const {
  static constexpr float kAlphas[] = {0.5f, 1.0f, 1.6f};
  return kAlphas[opacity < 0 || opacity > 2 ? 1 : opacity];
}

TouchLayout readTouchLayout(const SettingsStore& store, Log* log) {
  TouchLayout l;
  l.size = readSetting(store, log, settingKeys::kPadSize);
  l.opacity = readSetting(store, log, settingKeys::kPadOpacity);
  l.leftHanded = readSetting(store, log, settingKeys::kLeftHanded) == 1;
  return l;
}

std::vector<ControlPad> touchPads(ControlMode mode, Vec2 canvas, const TouchLayout& layout) {
  const float k = layout.scale();
  std::vector<ControlPad> out;
  if (mode == ControlMode::TouchButtons) {
    out.push_back({TouchButton::Left, place({125.0f, 125.0f}, false, canvas, layout), Vec2(150.0f) * k, true});
    out.push_back({TouchButton::Right, place({315.0f, 125.0f}, false, canvas, layout), Vec2(150.0f) * k, true});
    // Mirrored, the arrows still point the way they steer: left stays the left one of the two.
    if (layout.leftHanded) std::swap(out[0].center, out[1].center);
  }
  out.push_back({TouchButton::Accelerate, place({115.0f, 150.0f}, true, canvas, layout), Vec2(130.0f, 220.0f) * k, false});
  out.push_back({TouchButton::Brake, place({270.0f, 115.0f}, true, canvas, layout), Vec2(130.0f, 150.0f) * k, false});
  out.push_back({TouchButton::Handbrake, place({270.0f, 280.0f}, true, canvas, layout), Vec2(100.0f) * k, true});
  return out;
}

WheelPlace touchWheel(Vec2 canvas, const TouchLayout& layout) {
  return {place({215.0f, 215.0f}, false, canvas, layout), 165.0f * layout.scale()};
}

}  // namespace rc
