/*
 * Turns pointers on the canvas into button presses and wheel angles for VehicleControls.
 * pointerDown records a grip on a pad or on the wheel; pointerMove and pointerUp act only on
 * pointers that have one, so a move or release without a taken press is ignored. Pad holds are
 * counted per button in holders_, while the wheel has one grip at most. Hit-testing reads layout_,
 * which changes only once the grips are gone.
 */
#include "platform/render/DrivingControls.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleSystem.h"

namespace rc {
namespace {

// Degrees, clockwise from the right, of `p` round `c` in y-up canvas units.
float clockwise(Vec2 p, Vec2 c) { return -glm::degrees(std::atan2(p.y - c.y, p.x - c.x)); }

// Brings a difference of two angles to the short way round: from 170 to -170 degrees the raw
// difference is -340, which becomes +20.
float wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

bool DrivingControls::shown(const Engine& engine) {
  const auto* physics = engine.findSystem<PhysicsWorld>();
  const auto* vehicles = physics ? physics->findExtension<VehicleSystem>() : nullptr;
  return vehicles && vehicles->drivenVehicle() != nullptr;
}

void DrivingControls::setLayout(const TouchLayout& layout) {
  // Setting the same layout again must not knock fingers off the pads they hold.
  if (layout == layout_) return;
  // The pads move under the fingers: let go rather than hold what is no longer there.
  releaseAll();
  layout_ = layout;
}

float DrivingControls::wheelShown(const Engine& engine) const {
  if (controls_.wheelHeld()) return controls_.wheelAngle();
  const auto* physics = engine.findSystem<PhysicsWorld>();
  const auto* vehicles = physics ? physics->findExtension<VehicleSystem>() : nullptr;
  const GameObject* driven = vehicles ? vehicles->drivenVehicle() : nullptr;
  const Vehicle* v = driven ? driven->get<Vehicle>() : nullptr;
  return v ? v->state.steeringShare * VehicleControls::kWheelLock : controls_.wheelAngle();
}

std::optional<TouchButton> DrivingControls::padAt(Vec2 p, Vec2 canvas) const {
  for (const ControlPad& pad : pads(controls_.mode(), canvas, layout_)) {
    const Vec2 d = p - pad.center, half = pad.size * 0.5f;
    // A round pad uses half its width as the radius. Edges count as inside, and where pads overlap
    // the first in the list wins.
    const bool inside = pad.round ? glm::length(d) <= half.x : std::abs(d.x) <= half.x && std::abs(d.y) <= half.y;
    if (inside) return pad.button;
  }
  return std::nullopt;
}

void DrivingControls::hold(TouchButton b) {
  // Only the first holder presses and only the last one releases: two fingers on a pad count 1, 2,
  // then 1, 0, and the button goes up at 0.
  if (holders_[b]++ == 0) controls_.pressButton(b, true);
}

void DrivingControls::letGo(TouchButton b) {
  auto it = holders_.find(b);
  if (it == holders_.end() || it->second == 0) return;
  if (--it->second == 0) controls_.pressButton(b, false);
}

bool DrivingControls::padHeld(TouchButton b) const {
  auto it = holders_.find(b);
  return it != holders_.end() && it->second > 0;
}

bool DrivingControls::pointerDown(int64_t pointer, Vec2 p, Vec2 canvas) {
  pointerUp(pointer);  // a pointer that never came up lets go first
  if (auto pad = padAt(p, canvas)) {
    grips_[pointer] = Grip{pad, false, 0.0f, 0.0f};
    hold(*pad);
    return true;
  }
  if (controls_.mode() == ControlMode::SteeringWheel) {
    const WheelPlace w = wheel(canvas, layout_);
    const bool alreadyHeld = std::any_of(grips_.begin(), grips_.end(), [](auto& g) { return g.second.wheel; });
    if (!alreadyHeld && glm::length(p - w.center) <= w.radius) {
      // The grip starts from the wheel's present angle, so taking hold anywhere on it does not
      // make it jump.
      grips_[pointer] = Grip{std::nullopt, true, clockwise(p, w.center), controls_.wheelAngle()};
      controls_.wheelDrag(controls_.wheelAngle());
      return true;
    }
  }
  return false;
}

void DrivingControls::pointerMove(int64_t pointer, Vec2 p, Vec2 canvas) {
  auto it = grips_.find(pointer);
  if (it == grips_.end()) return;
  Grip& g = it->second;
  if (g.wheel) {
    const WheelPlace w = wheel(canvas, layout_);
    // Near the centre the angle jumps about; hold the wheel still there.
    if (glm::length(p - w.center) < 0.15f * w.radius) return;
    const float now = clockwise(p, w.center);
    // Past the lock the surplus is dropped while lastAngle follows the finger, so turning back
    // takes effect at once instead of first unwinding the overshoot.
    g.turned = std::clamp(g.turned + wrap180(now - g.lastAngle), -VehicleControls::kWheelLock,
                          VehicleControls::kWheelLock);
    g.lastAngle = now;
    controls_.wheelDrag(g.turned);
    return;
  }
  const std::optional<TouchButton> under = padAt(p, canvas);
  // Also covers a finger that stays off the pads. Its grip remains with no pad, so it can slide
  // back onto one, but it cannot take the wheel, which only pointerDown grants.
  if (under == g.pad) return;
  if (g.pad) letGo(*g.pad);
  g.pad = under;
  if (under) hold(*under);
}

void DrivingControls::pointerUp(int64_t pointer) {
  auto it = grips_.find(pointer);
  if (it == grips_.end()) return;
  if (it->second.pad) letGo(*it->second.pad);
  if (it->second.wheel) controls_.wheelRelease();
  grips_.erase(it);
}

std::vector<int64_t> DrivingControls::pointers() const {
  std::vector<int64_t> out;
  for (auto& [p, g] : grips_) out.push_back(p);
  return out;
}

void DrivingControls::releaseAll() {
  // Walks a copy of the ids, since pointerUp erases from grips_.
  for (int64_t p : pointers()) pointerUp(p);
}

}  // namespace rc
