#pragma once
// A drivable vehicle: its wheels, engine, brakes and steering. The object also needs a RigidBody
// (the chassis) and colliders; the vehicle layer (VehicleSystem) drives it while it is live.
// Frame: x right, y up, z forward, in the object's local frame. Forces in newtons, speeds in m/s,
// angles in degrees.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rc {

struct WheelMount {
  Vec3 position{0.0f};  // where the suspension meets the chassis
  float radius = 0.45f;
  bool steer = false;
  bool drive = true;
  bool handbrake = false;
  ObjectId visual;  // an object moved to show the wheel, or none
};

class Vehicle final : public Component {
 public:
  std::string typeName() const override { return "Vehicle"; }

  std::vector<WheelMount> wheels;
  // Takes the player's controls even when no driving camera follows it.
  bool player = false;

  float engineForce = 12000.0f;  // at full throttle, shared by the driven wheels
  float topSpeed = 16.0f;
  float reverseSpeed = 5.0f;
  float brakeForce = 16000.0f;
  float handbrakeForce = 12000.0f;  // on the handbrake wheels
  float coastForce = 600.0f;        // rolling resistance with no pedal pressed
  float steerAngle = 35.0f;         // at a standstill
  float steerAngleAtSpeed = 12.0f;  // at top speed
  float steerRate = 150.0f;         // how fast the wheels turn, degrees per second

  float suspensionRest = 0.35f;
  float suspensionTravel = 0.3f;
  float suspensionStiffness = 25.0f;  // per unit of the chassis mass
  float suspensionCompression = 2.5f;
  float suspensionRelaxation = 3.5f;
  float friction = 1.6f;       // tyre grip, as a friction coefficient
  float rollInfluence = 0.1f;  // below 1 keeps sideways grip from rolling the chassis over
  Vec3 centerOfMass{0.0f};
  float resetAfter = 3.0f;  // seconds on its side or roof before it is put upright

  // Kept up to date by the vehicle layer while the vehicle runs.
  struct State {
    bool running = false;  // live and in the physics world
    bool driven = false;   // taking the player's controls
    float speed = 0.0f;    // along its forward axis; negative in reverse
    float steering = 0.0f;  // current wheel angle in degrees, positive to the right
    float steeringShare = 0.0f;  // the same as a share of the lock at the current speed, -1..1
    float throttle = 0.0f;  // input -1..1 as the controller used it
    bool braking = false;
    bool handbrake = false;
  } state;
};

}  // namespace rc
