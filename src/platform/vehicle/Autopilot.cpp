#include "platform/vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleSystem.h"

namespace rc {
namespace {

constexpr const char* kSource = "autopilot";
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kFullLockBearing = 25.0f * kDegrees;  // steer fully beyond this bearing
constexpr float kComfortBrake = 3.0f;                  // m/s^2 planned for the stop
constexpr float kTurnSpeed = 5.0f;                     // m/s while the target is well off the nose

}  // namespace

Autopilot::Autopilot(Engine& engine, VehicleSystem& vehicles)
    : engine_(engine),
      vehicles_(vehicles),
      steerAxis_(engine.input().axisIndex("Horizontal")),
      throttleAxis_(engine.input().axisIndex("Vertical")) {}

void Autopilot::driveTo(const GameObject& target, float radius, float maxSpeed) {
  target_ = target.id();
  radius_ = std::max(radius, 0.1f);
  maxSpeed_ = std::max(maxSpeed, 1.0f);
  distance_ = -1.0f;
  state_ = State::Driving;
  why_.clear();
}

void Autopilot::cancel() {
  if (state_ == State::Driving) state_ = State::Idle;
  release();
}

// Only the autopilot feeds its source, so what it gave an axis last is what the axis holds.
void Autopilot::give(size_t axis, float& given, float value) {
  if (value == given) return;
  given = value;
  engine_.input().setAxisAt(axis, kSource, value);
}

void Autopilot::release() {
  give(steerAxis_, steerGiven_, 0.0f);
  give(throttleAxis_, throttleGiven_, 0.0f);
}

void Autopilot::input() {
  if (state_ != State::Driving) return;
  const GameObject* target = GameObject::find(target_);
  if (!target) {
    state_ = State::Lost;
    why_ = "the target is gone";
    release();
    return;
  }
  Vehicle* setup = nullptr;
  GameObject* car = vehicles_.drivenVehicle(&setup);
  if (!car) {
    release();  // wait for a vehicle to take the controls
    return;
  }
  Vec3 carPosition;
  Quat carRotation;
  car->worldPose(carPosition, carRotation);
  Vec3 to = target->position() - carPosition;
  to.y = 0.0f;
  distance_ = glm::length(to);
  const float speed = setup->state.speed;
  if (distance_ <= radius_ && std::abs(speed) < kStopped) {
    state_ = State::Arrived;
    release();
    return;
  }
  const Vec3 local = glm::inverse(carRotation) * to;
  const float bearing = std::atan2(local.x, local.z);  // positive to the right
  const float steer = std::clamp(bearing / kFullLockBearing, -1.0f, 1.0f);

  // A speed from which the vehicle can still stop inside the radius, lower in sharp turns.
  float wanted = 0.0f;
  if (distance_ > radius_) {
    const float room = distance_ - 0.5f * radius_;
    wanted = std::min(maxSpeed_, std::sqrt(2.0f * kComfortBrake * room));
    if (std::abs(bearing) > 45.0f * kDegrees) wanted = std::min(wanted, kTurnSpeed);
  }
  float throttle = std::clamp((wanted - speed) * 0.5f, -1.0f, 1.0f);
  if (throttle < 0.0f && speed < kStopped) throttle = 0.0f;  // braking, never reversing
  give(steerAxis_, steerGiven_, steer);
  give(throttleAxis_, throttleGiven_, throttle);
}

}  // namespace rc
