/*
 * Turns the "vehicle" value of a scene object into a Vehicle component in two stages. The first
 * checks the keys, writes the given settings over the component's defaults and adds one WheelMount
 * per array entry. Whatever depends on other objects, namely the rigid body and the wheels'
 * visuals, waits in a callback handed to afterObjects, which also works out the position of wheels
 * that gave only an object. Both stages find a wheel by its array index, so the mounts must stay
 * in file order.
 */
#include "platform/vehicle/VehicleReader.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Components.h"
#include "platform/scene/ComponentReader.h"
#include "platform/vehicle/Vehicle.h"

namespace rc {
namespace {

using namespace std::string_view_literals;  // keys looked up as views, without measuring C strings

using json = SceneJson;

// An absent key leaves `out` untouched, so the component's default stands. `at` only builds the
// path for errors: "radius" under "vehicle.wheels[2]" is reported as vehicle.wheels[2].radius.
void positive(const json& v, const char* name, float& out, ComponentContext& c, const std::string& at = "vehicle") {
  if (!v.contains(name)) return;
  const std::string key = at + "." + name;
  out = c.number(v[name], key);
  // The negated comparison also rejects NaN, which `out <= 0.0f` would let through.
  if (!(out > 0.0f)) c.fail(key, "must be greater than 0");
}

// Treats an absent key as positive() does, but accepts 0.
void atLeastZero(const json& v, const char* name, float& out, ComponentContext& c, const std::string& at = "vehicle") {
  if (!v.contains(name)) return;
  const std::string key = at + "." + name;
  out = c.number(v[name], key);
  if (out < 0.0f) c.fail(key, "must not be negative");
}

// The walk starts at the parent, so the root is not below itself and a vehicle cannot be its own
// wheel; a part at any depth counts.
bool isBelow(const GameObject& part, const GameObject& root) {
  for (const GameObject* p = part.parent(); p; p = p->parent())
    if (p == &root) return true;
  return false;
}

}  // namespace

void readVehicle(const json& value, ComponentContext& c) {
  c.onlyKeys(value, "vehicle",
             {"player", "engineForce", "topSpeed", "reverseSpeed", "brakeForce", "handbrakeForce", "coastForce",
              "steerAngle", "steerAngleAtSpeed", "steerRate", "suspension", "friction", "rollInfluence",
              "centerOfMass", "resetAfter", "wheels"});
  c.count(ComponentContext::Budget::Vehicles, 1, "vehicle");
  auto& v = c.object().add<Vehicle>();
  if (value.contains("player"sv)) v.player = c.boolean(value["player"sv], "vehicle.player");
  positive(value, "engineForce", v.engineForce, c);
  positive(value, "topSpeed", v.topSpeed, c);
  positive(value, "reverseSpeed", v.reverseSpeed, c);
  positive(value, "brakeForce", v.brakeForce, c);
  atLeastZero(value, "handbrakeForce", v.handbrakeForce, c);
  atLeastZero(value, "coastForce", v.coastForce, c);
  positive(value, "steerAngle", v.steerAngle, c);
  atLeastZero(value, "steerAngleAtSpeed", v.steerAngleAtSpeed, c);
  positive(value, "steerRate", v.steerRate, c);
  positive(value, "friction", v.friction, c);
  atLeastZero(value, "rollInfluence", v.rollInfluence, c);
  positive(value, "resetAfter", v.resetAfter, c);
  // Tests the resulting angle, so the default is covered as well as a value from the file: 79.5
  // passes, 80 does not.
  if (v.steerAngle >= 80.0f) c.fail("vehicle.steerAngle", "must be below 80 degrees");
  if (value.contains("centerOfMass"sv)) v.centerOfMass = c.vec3(value["centerOfMass"sv], "vehicle.centerOfMass");
  if (value.contains("suspension"sv)) {
    const json& s = value["suspension"sv];
    c.onlyKeys(s, "vehicle.suspension", {"rest", "travel", "stiffness", "compression", "relaxation"});
    positive(s, "rest", v.suspensionRest, c, "vehicle.suspension");
    positive(s, "travel", v.suspensionTravel, c, "vehicle.suspension");
    positive(s, "stiffness", v.suspensionStiffness, c, "vehicle.suspension");
    atLeastZero(s, "compression", v.suspensionCompression, c, "vehicle.suspension");
    atLeastZero(s, "relaxation", v.suspensionRelaxation, c, "vehicle.suspension");
  }
  if (!value.contains("wheels"sv)) c.fail("vehicle.wheels", "is required");
  const json& wheels = value["wheels"sv];
  if (!wheels.is_array() || wheels.empty()) c.fail("vehicle.wheels", "expected an array of wheels");
  c.count(ComponentContext::Budget::Wheels, wheels.size(), "vehicle.wheels");

  // A wheel whose object is resolved later. `placed` means the file gave a position, which then
  // wins over the object's.
  struct Pending {
    size_t index;
    json path;
    bool placed;
  };
  std::vector<Pending> visuals;
  for (size_t i = 0; i < wheels.size(); ++i) {
    const std::string at = "vehicle.wheels[" + std::to_string(i) + "]";
    const json& w = wheels[i];
    c.onlyKeys(w, at, {"position", "radius", "steer", "drive", "handbrake", "object"});
    WheelMount wheelSetup;
    if (!w.contains("position"sv) && !w.contains("object"sv)) c.fail(at, "needs a \"position\" or an \"object\"");
    if (w.contains("position"sv)) wheelSetup.position = c.vec3(w["position"sv], at + ".position");
    positive(w, "radius", wheelSetup.radius, c, at);
    // Without explicit flags, z = 1.3 makes a wheel steer and z = -1.3 puts it on the handbrake. A
    // wheel with only an object still has its default position here, so the callback decides both
    // again.
    wheelSetup.steer = w.contains("steer"sv) ? c.boolean(w["steer"sv], at + ".steer") : wheelSetup.position.z > 0.0f;
    if (w.contains("drive"sv)) wheelSetup.drive = c.boolean(w["drive"sv], at + ".drive");
    wheelSetup.handbrake = w.contains("handbrake"sv) ? c.boolean(w["handbrake"sv], at + ".handbrake") : !wheelSetup.steer;
    if (w.contains("object"sv)) visuals.push_back({i, w["object"sv], w.contains("position"sv)});
    v.wheels.push_back(wheelSetup);
  }

  GameObject* self = &c.object();
  Vehicle* vehicle = &v;
  // The pending list and the wheel JSON are copied into the callback, but the component and the
  // context are reached by pointer and reference, so both must still exist when it runs.
  c.afterObjects([self, vehicle, visuals, wheels, &c](const ComponentContext::Resolver& resolve) {
    if (!self->get<RigidBody>()) c.fail("vehicle", "a vehicle needs a \"rigidbody\" on the same object");
    for (const Pending& p : visuals) {
      const std::string key = "vehicle.wheels[" + std::to_string(p.index) + "].object";
      GameObject& wheel = resolve(p.path, key);
      if (!isBelow(wheel, *self)) c.fail(key, wheel.path() + " is not a part of the vehicle");
      WheelMount& wheelSetup = vehicle->wheels[p.index];
      wheelSetup.visual = wheel.id();
      // The offset is turned into the vehicle's own axes before the rest length is added: a wheel
      // 0.5 below the origin with a rest of 0.3 mounts at y = -0.2.
      if (!p.placed) {
        // The wheel's centre at rest hangs one suspension length below where it meets the chassis.
        wheelSetup.position = glm::inverse(self->rotation()) * (wheel.position() - self->position()) +
                        Vec3(0.0f, vehicle->suspensionRest, 0.0f);
        // The JSON tells an omitted flag from an explicit false, which must be kept. Steer is
        // settled first because the handbrake default is its opposite.
        const json& w = wheels[p.index];
        if (!w.contains("steer"sv)) wheelSetup.steer = wheelSetup.position.z > 0.0f;
        if (!w.contains("handbrake"sv)) wheelSetup.handbrake = !wheelSetup.steer;
      }
    }
  });
}

void registerVehicleReader() {
  static const bool once = registerComponentReader("vehicle", readVehicle);
  (void)once;
}

}  // namespace rc
