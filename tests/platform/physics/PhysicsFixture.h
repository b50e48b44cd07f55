#pragma once
// An engine with the physics world, and small builders for bodies, ground and trigger volumes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Script.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace rc::testing {

// Records the trigger contacts its object hears of; `onHit` runs inside the handler.
class ContactLog final : public Script {
 public:
  void onContact(GameObject& other) override {
    hits.push_back(other.name());
    if (onHit) onHit(other);
  }
  std::vector<std::string> hits;
  std::function<void(GameObject&)> onHit;
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.01;

  PhysicsTest() : physics(installPhysics(engine)) {}

  void run(double seconds, double dt = kFrame) { runFor(engine, seconds, dt); }
  // Runs until `done` holds or `seconds` pass; returns whether it held.
  bool runUntil(const std::function<bool()>& done, double seconds, double dt = kFrame) {
    return rc::testing::runUntil(engine, done, seconds, dt);
  }

  Collider& addBox(GameObject& o, Vec3 size, bool trigger = false) {
    auto& c = o.add<Collider>();
    c.kind = Collider::Kind::Box;
    c.size = size;
    c.trigger = trigger;
    return c;
  }
  // A flat static slab whose top is at y = 0.
  GameObject& ground(Vec3 size = {400.0f, 1.0f, 400.0f}) {
    GameObject& g = engine.createObject("Ground");
    g.setPosition({0.0f, -size.y * 0.5f, 0.0f});
    addBox(g, size);
    return g;
  }
  GameObject& box(const std::string& name, Vec3 at, float mass = 1.0f, Vec3 size = Vec3(1.0f)) {
    GameObject& o = engine.createObject(name);
    o.setPosition(at);
    o.add<RigidBody>().setMass(mass);
    addBox(o, size);
    return o;
  }
  GameObject& volume(const std::string& name, Vec3 at, Vec3 size, const std::string& tag = "") {
    GameObject& o = engine.createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    addBox(o, size, true);
    return o;
  }

  Engine engine;
  PhysicsWorld& physics;
};

}  // namespace rc::testing
