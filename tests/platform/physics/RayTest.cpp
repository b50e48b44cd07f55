// Rays through the physics world meet boxes of any size, turned boxes, boxes inside a body's
// compound and other shapes where they truly are, with the normal of the face they cross.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <optional>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsFixture.h"

namespace rc::testing {
namespace {

class RayTest : public PhysicsTest {
 protected:
  struct Hit {
    Vec3 point;
    Vec3 normal;
  };
  std::optional<Hit> cast(Vec3 from, Vec3 to, int mask) {
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback hit(a, b);
    hit.m_collisionFilterGroup = PhysicsWorld::kRayGroup;
    hit.m_collisionFilterMask = mask;
    physics.bullet().rayTest(a, b, hit);
    if (!hit.hasHit()) return std::nullopt;
    const btVector3& p = hit.m_hitPointWorld;
    const btVector3& n = hit.m_hitNormalWorld;
    return Hit{{p.x(), p.y(), p.z()}, {n.x(), n.y(), n.z()}};
  }
};

TEST_F(RayTest, MeetsEachShapeWhereItIs) {
  // A site 4.4 km long whose top is at y = 0, spanning x from 0 to 4400.
  GameObject& site = engine.createObject("Site");
  site.setPosition({2200.0f, -450.0f, 0.0f});
  addBox(site, {4400.0f, 900.0f, 900.0f});
  // A crate turned 30 degrees about z, at (10, 3, 0): its top faces up and to the left.
  GameObject& crate = engine.createObject("Crate");
  crate.setPosition({10.0f, 3.0f, 0.0f});
  crate.setRotation(quatFromEulerDegrees({0.0f, 0.0f, 30.0f}));
  addBox(crate, {2.0f, 2.0f, 2.0f});
  // A held body whose only collider is a child deck, its top at y = 2.25.
  GameObject& cart = engine.createObject("Cart");
  cart.setPosition({20.0f, 0.0f, 0.0f});
  cart.add<RigidBody>().setKinematic(true);
  GameObject& deck = engine.createObject("Deck", &cart);
  deck.setLocalPosition({0.0f, 2.0f, 0.0f});
  addBox(deck, {2.0f, 0.5f, 2.0f});
  GameObject& ball = engine.createObject("Ball");
  ball.setPosition({30.0f, 1.0f, 0.0f});
  auto& sphere = ball.add<Collider>();
  sphere.kind = Collider::Kind::Sphere;
  sphere.radius = 1.0f;
  physics.sync();

  const Vec3 up{0.0f, 1.0f, 0.0f};
  const float tilt = 30.0f * 3.14159265f / 180.0f;
  struct Case {
    const char* what;
    Vec3 from, to;
    int mask;
    std::optional<Hit> expected;
  };
  const Case cases[] = {
      {"near the site's end", {4399.0f, 0.8f, 5.0f}, {4399.0f, -0.8f, 5.0f}, PhysicsWorld::kSolidMask, Hit{{4399.0f, 0.0f, 5.0f}, up}},
      {"far from its centre", {1500.0f, 0.8f, 400.0f}, {1500.0f, -0.8f, 400.0f}, PhysicsWorld::kSolidMask, Hit{{1500.0f, 0.0f, 400.0f}, up}},
      {"off centre", {2500.0f, 0.8f, -3.0f}, {2500.0f, -0.8f, -3.0f}, PhysicsWorld::kSolidMask, Hit{{2500.0f, 0.0f, -3.0f}, up}},
      {"its side, level", {-5.0f, -2.0f, 0.0f}, {5.0f, -2.0f, 0.0f}, PhysicsWorld::kSolidMask, Hit{{0.0f, -2.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}},
      {"from inside it", {1000.0f, -1.0f, 0.0f}, {1000.0f, -3.0f, 0.0f}, PhysicsWorld::kSolidMask, std::nullopt},
      {"past its end", {4401.0f, 0.8f, 0.0f}, {4401.0f, -0.8f, 0.0f}, PhysicsWorld::kSolidMask, std::nullopt},
      {"only bodies asked for", {1500.0f, 0.8f, 0.0f}, {1500.0f, -0.8f, 0.0f}, PhysicsWorld::kDynamicGroup, std::nullopt},
      {"the turned crate", {10.0f, 10.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, PhysicsWorld::kSolidMask,
       Hit{{10.0f, 3.0f + 1.0f / std::cos(tilt), 0.0f}, {-std::sin(tilt), std::cos(tilt), 0.0f}}},
      {"the deck of the body", {20.3f, 10.0f, 0.5f}, {20.3f, 0.0f, 0.5f}, PhysicsWorld::kSolidMask, Hit{{20.3f, 2.25f, 0.5f}, up}},
      {"bodies only, the deck", {20.3f, 10.0f, 0.5f}, {20.3f, 0.0f, 0.5f}, PhysicsWorld::kKinematicGroup, Hit{{20.3f, 2.25f, 0.5f}, up}},
      {"the ball", {30.0f, 10.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, PhysicsWorld::kSolidMask, Hit{{30.0f, 2.0f, 0.0f}, up}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Hit> hit = cast(c.from, c.to, c.mask);
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (!hit) continue;
    EXPECT_LT(glm::length(hit->point - c.expected->point), 1e-3f)
        << hit->point.x << " " << hit->point.y << " " << hit->point.z;
    EXPECT_LT(glm::length(hit->normal - c.expected->normal), 1e-3f)
        << hit->normal.x << " " << hit->normal.y << " " << hit->normal.z;
  }
}

}  // namespace
}  // namespace rc::testing
