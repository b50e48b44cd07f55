#pragma once
// The Bullet world with ray tests that stay exact on boxes of any size. Internal to physics.
//
// Bullet meets a box with a ray by a convex cast: its default cast errs by centimetres on a box
// a few hundred metres long, and both of its casts miss the top of a box a few kilometres long
// far from its centre, so wheel rays found no ground there and vehicles sank onto their
// chassis. Contacts between bodies and such a box are sound; only rays are not. Here a ray
// meets boxes, also inside compounds, by a slab test in the box's own frame; every other shape
// goes to Bullet, with its GJK cast unless the caller chose a cast.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace rc {

class RayWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // As Bullet's: every object the callback accepts, closest hits first as the callback keeps
  // them. A ray that starts inside a box does not meet that box, as with Bullet's own test.
  void rayTest(const btVector3& from, const btVector3& to, RayResultCallback& callback) const override;

  // As Bullet's, which looks at every object of the world (hundreds of statics and volumes) for
  // the few kinematic bodies. A body changes between kinematic and not only out of the world
  // here, so each kinematic body in the world is among its non-static rigid bodies.
  // A kinematic body that stands where it stood at the step before gets the velocities Bullet
  // worked out for it then, bit for bit, so they are kept rather than worked out again.
  void saveKinematicState(btScalar timeStep) override;
  void removeRigidBody(btRigidBody* body) override;

  // One step of `dt`: what stepSimulation(dt, 0, dt) does in a world whose bodies have no
  // motion states and that draws no debug lines, without its calls that would do nothing here.
  void step(btScalar dt);

 private:
  // What saving a standing body's state gave: it stood at `at` (with nothing to interpolate
  // from but `at`) and got these velocities for a step of `dt`.
  struct Standing {
    const btRigidBody* body;
    btTransform at;
    btScalar dt;
    btVector3 linear, angular;
  };
  std::vector<Standing> standing_;
};

}  // namespace rc
