// Rigid bodies: drag, the kinematic flag, teleports, static bodies and leaving the world.
#include <cmath>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsFixture.h"

namespace rc::testing {
namespace {

float speed(const GameObject& o) { return glm::length(o.require<RigidBody>().velocity()); }

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, DragDividesTheVelocityEachFixedStep) {
  struct Case {
    float drag;
    float below;  // after 1 s, from 10 m/s
    float above;
  };
  const Case cases[] = {{100.0f, 0.5f, 0.0f}, {10.0f, 1.0f, 0.0f}, {0.5f, 6.2f, 6.0f}, {0.01f, 10.0f, 9.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    GameObject& o = box("Drifter" + std::to_string(c.drag), {0.0f, 50.0f, 0.0f});
    RigidBody& rb = o.require<RigidBody>();
    rb.setUseGravity(false);
    rb.setDrag(c.drag);
    rb.setVelocity({10.0f, 0.0f, 0.0f});
    run(1.0);
    const float exact = 10.0f / std::pow(1.0f + c.drag * 0.02f, 50.0f);
    EXPECT_NEAR(speed(o), exact, 1e-3f);
    EXPECT_LT(speed(o), c.below);
    EXPECT_GE(speed(o), c.above);
    engine.destroy(o);
  }
}

TEST_F(BodyTest, KinematicFreezesTheBodyUntilCleared) {
  GameObject& o = box("Crate", {3.0f, 5.0f, -2.0f});
  run(0.1);
  const Vec3 held = o.position();
  RigidBody& rb = o.require<RigidBody>();
  rb.setKinematic(true);
  for (int i = 0; i < 500; ++i) {
    rb.setVelocity({4.0f, 0.0f, 4.0f});  // a kinematic body ignores velocity
    engine.step(kFrame);
  }
  EXPECT_LT(glm::length(o.position() - held), 1e-3f);
  rb.setKinematic(false);
  run(0.5);
  EXPECT_LT(o.position().y, held.y - 0.5f);  // falling again
}

// Nothing is moved by a script here, so each change must be seen from the body's own flags.
TEST_F(BodyTest, ChangesBetweenStepsApplyWhileNothingIsMoved) {
  GameObject& o = box("Floater", {0.0f, 50.0f, 0.0f});
  RigidBody& rb = o.require<RigidBody>();
  rb.setUseGravity(false);
  run(0.2);
  const Vec3 start = o.position();
  rb.setVelocity({5.0f, 0.0f, 0.0f});
  run(0.2);
  EXPECT_NEAR(o.position().x - start.x, 1.0f, 0.05f);
  rb.setUseGravity(true);
  run(0.5);
  EXPECT_LT(o.position().y, start.y - 0.5f);
}

TEST_F(BodyTest, PlacingAtAMarkerTeleportsTheBody) {
  ground();
  GameObject& marker = engine.createObject("Start");
  marker.setPosition({12.5f, 0.5f, -40.25f});
  marker.setRotation(quatFromEulerDegrees({0.0f, 135.0f, 0.0f}));
  GameObject& dyn = box("Truck", {0.0f, 0.5f, 0.0f}, 2000.0f);
  GameObject& kin = box("Frozen", {5.0f, 3.0f, 5.0f});
  kin.require<RigidBody>().setKinematic(true);
  run(0.5);

  dyn.placeAt(marker);
  kin.placeAt(marker);
  kin.setPosition(marker.position() + Vec3(0.0f, 3.0f, 0.0f));
  engine.step(0.02);  // one fixed step: gravity moves the dynamic body by g * dt^2 at most
  EXPECT_NEAR(dyn.position().x, 12.5f, 1e-4f);
  EXPECT_NEAR(dyn.position().z, -40.25f, 1e-4f);
  EXPECT_NEAR(dyn.position().y, 0.5f, 0.005f);
  EXPECT_NEAR(std::abs(glm::dot(dyn.rotation(), marker.rotation())), 1.0f, 1e-5f);
  run(1.0);
  EXPECT_NEAR(dyn.position().x, 12.5f, 1e-3f);
  EXPECT_NEAR(dyn.position().z, -40.25f, 1e-3f);
  EXPECT_EQ(kin.position(), marker.position() + Vec3(0.0f, 3.0f, 0.0f));
  EXPECT_NEAR(std::abs(glm::dot(kin.rotation(), marker.rotation())), 1.0f, 1e-6f);
}

TEST_F(BodyTest, BodiesRestOnStaticGroundAndAStaticObjectMovedByAScript) {
  GameObject& floor = ground();
  GameObject& shelf = engine.createObject("Shelf");
  addBox(shelf, {4.0f, 1.0f, 4.0f});
  shelf.setPosition({-30.0f, 2.0f, 0.0f});
  run(0.1);
  shelf.setPosition({30.0f, 2.0f, 0.0f});  // a static body that moves is refreshed then
  GameObject& a = box("OnShelf", {30.0f, 6.0f, 0.0f});
  GameObject& b = box("OnFloor", {-30.0f, 6.0f, 0.0f});
  run(3.0);
  EXPECT_NEAR(a.position().y, 3.0f, 0.05f);
  EXPECT_NEAR(b.position().y, 0.5f, 0.05f);
  (void)floor;
}

TEST_F(BodyTest, ObjectsThatAreNotLiveLeaveTheWorld) {
  ground();
  GameObject& group = engine.createObject("Level2");
  GameObject& crate = engine.createObject("Crate", &group);
  crate.setPosition({0.0f, 10.0f, 0.0f});
  crate.add<RigidBody>();
  addBox(crate, Vec3(1.0f));
  GameObject& gate = engine.createObject("Gate", &group);
  addBox(gate, {1.0f, 3.0f, 6.0f}, true);
  run(0.2);
  EXPECT_EQ(physics.bodiesInWorld(), 2u);
  EXPECT_EQ(physics.triggersInWorld(), 1u);
  ASSERT_NE(physics.bodyOf(crate), nullptr);

  group.setActive(false);  // leaves at once, not at the next step
  EXPECT_EQ(physics.bodiesInWorld(), 1u);
  EXPECT_EQ(physics.triggersInWorld(), 0u);
  EXPECT_EQ(physics.bodyOf(crate), nullptr);
  const float y = crate.position().y;
  run(1.0);
  EXPECT_EQ(crate.position().y, y);

  group.setActive(true);  // back where it was, and falling on
  run(0.5);
  EXPECT_EQ(physics.bodiesInWorld(), 2u);
  EXPECT_LT(crate.position().y, y - 0.5f);
}

TEST_F(BodyTest, ChildCollidersJoinTheBodyAndLeaveItWhenDeactivated) {
  ground();
  GameObject& cart = box("Cart", {0.0f, 3.0f, 0.0f}, 10.0f, {2.0f, 0.5f, 2.0f});
  GameObject& leg = engine.createObject("Leg", &cart);
  leg.setLocalPosition({0.0f, -1.0f, 0.0f});
  addBox(leg, {2.0f, 1.5f, 2.0f});  // bottom 1.75 below the cart's origin
  run(3.0);
  EXPECT_EQ(physics.bodiesInWorld(), 2u);  // the ground and the cart: the leg is part of it
  EXPECT_NEAR(cart.position().y, 1.75f, 0.05f);
  leg.setActive(false);
  run(3.0);
  EXPECT_NEAR(cart.position().y, 0.25f, 0.05f);
}

TEST_F(BodyTest, ABodyNeverHearsOfItsOwnTrigger) {
  // A body that carries a trigger of its own hears of others' bodies, never of itself.
  GameObject& o = box("Sensor", {0.0f, 5.0f, 0.0f});
  o.require<RigidBody>().setUseGravity(false);
  GameObject& probe = engine.createObject("Probe", &o);
  addBox(probe, Vec3(2.0f), true);
  auto& log = probe.add<ContactLog>();
  run(0.5);
  EXPECT_TRUE(log.hits.empty());
}

}  // namespace
}  // namespace rc::testing
