// The axis mover on a falling box: raw axes in, horizontal velocity replaced, gravity kept.
#include <gtest/gtest.h>

#include "flow/Move.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace game::testing {
namespace {

class MoveTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;  // one physics step a frame

  MoveTest() : crate(engine.createObject("Crate")) {
    rc::installPhysics(engine);
    crate.setPosition({0.0f, 100.0f, 0.0f});
    crate.add<rc::RigidBody>().setMass(10.0f);
    crate.add<rc::Collider>().size = rc::Vec3(1.0f);
    crate.add<Move>();
  }
  void axes(float horizontal, float vertical) {
    engine.input().setAxis("Horizontal", "test", horizontal);
    engine.input().setAxis("Vertical", "test", vertical);
  }
  rc::Vec3 velocity() const { return crate.require<rc::RigidBody>().velocity(); }

  rc::Engine engine;
  rc::GameObject& crate;
};

TEST_F(MoveTest, RawAxesSetTheHorizontalVelocityOutright) {
  struct Case {
    float horizontal, vertical;
    float x, z;
  };
  // Both at 1 is a diagonal of about 7.07: not normalised.
  const Case cases[] = {{1, 1, 5, 5}, {-1, 0, -5, 0}, {0, -1, 0, -5}, {0.5f, -0.25f, 2.5f, -1.25f}, {0, 0, 0, 0}};
  engine.step(kFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.horizontal << ", " << c.vertical);
    crate.require<rc::RigidBody>().setVelocity({9.0f, 0.0f, -9.0f});  // a push that the next step overrides
    axes(c.horizontal, c.vertical);
    engine.step(kFrame);  // the frame reads the axes
    engine.step(kFrame);  // the next physics step applies them, with no ramp
    EXPECT_EQ(velocity().x, c.x);
    EXPECT_EQ(velocity().z, c.z);
  }
}

TEST_F(MoveTest, GravityKeepsActingWhileItMoves) {
  // A twin without the script falls beside it: the vertical motion must be the same.
  rc::GameObject& twin = engine.createObject("Twin");
  twin.setPosition({50.0f, 100.0f, 0.0f});
  twin.add<rc::RigidBody>().setMass(10.0f);
  twin.add<rc::Collider>().size = rc::Vec3(1.0f);
  axes(1.0f, 1.0f);
  engine.step(kFrame);
  const rc::Vec3 from = crate.position();
  for (int i = 0; i < 50; ++i) engine.step(kFrame);  // one second
  EXPECT_EQ(velocity().x, 5.0f);
  EXPECT_EQ(velocity().z, 5.0f);
  EXPECT_LT(velocity().y, -9.0f);
  EXPECT_NEAR(velocity().y, twin.require<rc::RigidBody>().velocity().y, 1e-4f);
  EXPECT_NEAR(crate.position().y, twin.position().y, 1e-4f);
  EXPECT_NEAR(crate.position().x - from.x, 5.0f, 1e-3f);
  EXPECT_NEAR(crate.position().z - from.z, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace game::testing
