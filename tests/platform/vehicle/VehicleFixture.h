/*
 * Sets up the world that vehicle tests share: a gtest fixture installs the vehicle layer into a
 * fresh engine, lays ground whose top face is at y = 0, and lets a test spawn trucks on it. A test
 * calls truck(), steps the engine with run() or runUntil(), then reads speedOf(). Both stepping
 * helpers take simulated seconds and advance at 60 frames a second unless told otherwise.
 */
#pragma once
// An engine with the vehicle layer, flat ground and a two-tonne truck standing at the origin,
// facing +z.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/Vehicles.h"

namespace rc::testing {

class VehicleTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  VehicleTest() : layer(installVehicles(engine)) {
    GameObject& g = engine.createObject("Ground");
    g.setPosition({0.0f, -0.5f, 0.0f});
    auto& c = g.add<Collider>();
    c.size = {1000.0f, 1.0f, 1000.0f};
  }

  GameObject& truck(const std::string& name = "Truck", Vec3 at = Vec3(0.0f), bool player = true) {
    GameObject& o = engine.createObject(name);
    o.setPosition(at);
    o.add<RigidBody>().setMass(2000.0f);
    auto& body = o.add<Collider>();
    body.size = {2.0f, 1.0f, 4.0f};
    body.center = {0.0f, 1.1f, 0.0f};
    auto& v = o.add<Vehicle>();
    v.player = player;
    for (float x : {-0.9f, 0.9f})
      for (float z : {1.4f, -1.4f}) {
        WheelMount w;
        w.position = {x, 0.8f, z};
        // The front pair, at z = 1.4, steers; the rear pair, at z = -1.4, takes the handbrake.
        w.steer = z > 0.0f;
        w.handbrake = !w.steer;
        v.wheels.push_back(w);
      }
    return o;
  }

  void run(double seconds, double dt = kFrame) { runFor(engine, seconds, dt); }
  bool runUntil(const std::function<bool()>& done, double seconds, double dt = kFrame) {
    return rc::testing::runUntil(engine, done, seconds, dt);
  }
  static float speedOf(const GameObject& o) { return o.require<Vehicle>().state.speed; }

  // Must stay above layer: members initialise in declaration order, and installVehicles needs a
  // constructed engine.
  Engine engine;
  VehicleLayer layer;
};

}  // namespace rc::testing
