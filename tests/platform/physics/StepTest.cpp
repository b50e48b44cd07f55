// The physics world's own step takes bodies exactly where Bullet's stepSimulation takes them:
// a body falling onto the ground and a held (kinematic) body that stands, is moved and stands
// again, compared bit for bit after every step.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/RayWorld.h"

namespace rc::testing {
namespace {

// Runs the same small scene in two Bullet worlds, the library's own btDiscreteDynamicsWorld and
// RayWorld, and demands identical bytes after every step. The template builds both scenes with one
// constructor, so bodies, shapes and the order of adding match and the world type is the only
// difference. The test applies each move to both sites, steps both once and compares them body by
// body, stopping at the first step where they part.
template <class World>
struct Site {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape box{btVector3(1, 1, 1)};
  btBoxShape ground{btVector3(50, 1, 50)};
  // Bodies are on the heap so the two raw pointers below stay good as the vector grows. The
  // destructor takes each out of the world first, because the vector is destroyed before the
  // world, which would otherwise still hold freed bodies.
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* falling;
  btRigidBody* held;

  Site() {
    world.setGravity(btVector3(0, -9.81f, 0));
    add(0, ground, {0, -1, 0});
    falling = add(2, box, {0, 3, 0});
    falling->setAngularVelocity(btVector3(0.3f, 1.1f, -0.2f));
    held = add(0, box, {4, 1.5f, 0}, true);
  }
  ~Site() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  // A held body is made one before it joins the world, as the physics world does.
  btRigidBody* add(float mass, btCollisionShape& shape, btVector3 at, bool kinematic = false) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = bodies.back().get();
    if (kinematic) {
      // Bullet marks a body of zero mass static, so that flag has to be taken off as the kinematic
      // one goes on.
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
    }
    world.addRigidBody(body);
    return body;
  }
  // Moved as the physics world teleports a body, or only its world transform.
  void move(bool teleport, const btTransform& to) {
    if (teleport) {
      held->setCenterOfMassTransform(to);
      // For a kinematic body setCenterOfMassTransform keeps the old pose as the interpolation
      // pose, and Bullet derives its velocity from the two; making them equal leaves a teleport
      // without speed.
      held->setInterpolationWorldTransform(to);
    } else {
      held->setWorldTransform(to);
    }
  }
};

template <class T>
bool same(const T& a, const T& b) {
  // Bytes, not values: 0.0 and -0.0 differ here, and a btVector3's fourth float counts too.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(PhysicsStep, OurStepIsBulletsStepBitForBit) {
  Site<btDiscreteDynamicsWorld> theirs;
  Site<RayWorld> ours;
  const btScalar dt = 0.02f;
  btTransform slid = theirs.held->getWorldTransform();
  // The first slide at step 20 starts from this half metre, so held goes from x = 4 to 4.6 and
  // then to 4.7, while turned keeps x = 4.5.
  slid.setOrigin(slid.getOrigin() + btVector3(0.5f, 0, 0));
  btTransform turned = slid;
  turned.setRotation(btQuaternion(btVector3(0, 1, 0), 0.4f));
  int sliding = 0;
  for (int i = 0; i < 120; ++i) {
    // Stands, slides, stands, is teleported turned, stands.
    if (i == 20 || i == 21) {
      slid.setOrigin(slid.getOrigin() + btVector3(0.1f, 0, 0));
      theirs.move(false, slid);
      ours.move(false, slid);
    }
    if (i == 60) {
      theirs.move(true, turned);
      ours.move(true, turned);
    }
    // Zero substeps makes Bullet take one step of exactly dt, with no time carried over.
    theirs.world.stepSimulation(dt, 0, dt);
    ours.world.step(dt);
    if (ours.held->getLinearVelocity().x() > 0) ++sliding;
    for (size_t b = 0; b < ours.bodies.size(); ++b) {
      const btRigidBody& a = *theirs.bodies[b];
      const btRigidBody& o = *ours.bodies[b];
      ASSERT_TRUE(same(a.getWorldTransform(), o.getWorldTransform())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getInterpolationWorldTransform(), o.getInterpolationWorldTransform())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getLinearVelocity(), o.getLinearVelocity())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getAngularVelocity(), o.getAngularVelocity())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getInterpolationLinearVelocity(), o.getInterpolationLinearVelocity())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getInterpolationAngularVelocity(), o.getInterpolationAngularVelocity())) << "body " << b << ", step " << i;
      ASSERT_TRUE(same(a.getTotalForce(), o.getTotalForce())) << "body " << b << ", step " << i;
    }
  }
  EXPECT_LT(ours.falling->getWorldTransform().getOrigin().y(), 1.5f) << "the box came down onto the ground";
  EXPECT_EQ(sliding, 2) << "the held body had a speed in the two steps it slid, and none standing";
}

}  // namespace
}  // namespace rc::testing
