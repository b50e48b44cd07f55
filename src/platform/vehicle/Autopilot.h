#pragma once
// Drives the vehicle the player drives toward an object through the same axes a player's
// controls feed: steering from the target's bearing, throttle and brake from its distance, so
// that the vehicle comes to rest within the given radius. Scenarios and level playbooks use it
// (the `drive_to` step); it never moves a body itself.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/System.h"

namespace rc {

class Engine;
class VehicleSystem;

class Autopilot final : public EngineSystem {
 public:
  enum class State { Idle, Driving, Arrived, Lost };
  static constexpr float kDefaultSpeed = 10.0f;
  static constexpr float kStopped = 0.5f;  // m/s: slower than this counts as standing

  Autopilot(Engine& engine, VehicleSystem& vehicles);

  // Starts driving; an earlier drive is replaced. Arrived once the vehicle stands within
  // `radius` metres of the target (measured on the ground plane); Lost when the target is
  // destroyed. While no vehicle is driven it waits.
  void driveTo(const GameObject& target, float radius, float maxSpeed = kDefaultSpeed);
  void cancel();
  State state() const { return state_; }
  const std::string& why() const { return why_; }
  // The distance left on the ground plane, for messages; -1 when not driving.
  float distance() const { return distance_; }

  void input() override;

 private:
  void release();
  void give(size_t axis, float& given, float value);

  Engine& engine_;
  VehicleSystem& vehicles_;
  ObjectId target_;
  float radius_ = 0.0f;
  float maxSpeed_ = kDefaultSpeed;
  float distance_ = -1.0f;
  State state_ = State::Idle;
  std::string why_;
  size_t steerAxis_, throttleAxis_;
  float steerGiven_ = 0.0f;  // what the autopilot's source holds on each axis
  float throttleGiven_ = 0.0f;
};

}  // namespace rc
