#include "platform/physics/RayWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cstring>

namespace rc {
namespace {

// Where the segment from + t (to - from), t in [0, 1], enters the box of half extents `half`
// about the origin: its fraction and the outward normal of the face it crosses. No hit when
// it misses or starts inside.
bool enterBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
              btVector3& normal) {
  const btVector3 d = to - from;
  btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == btScalar(0)) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    btScalar near = (-half[i] - from[i]) / d[i];
    btScalar far = (half[i] - from[i]) / d[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    exit = std::min(exit, far);
  }
  if (axis < 0 || enter > exit || enter < btScalar(0) || enter > btScalar(1)) return false;
  fraction = enter;
  normal = btVector3(0, 0, 0);
  normal[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
  return true;
}

class Visit final : public btBroadphaseRayCallback {
 public:
  Visit(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback)
      : from_(from), to_(to), callback_(callback) {
    fromFrame_.setIdentity();
    fromFrame_.setOrigin(from);
    toFrame_.setIdentity();
    toFrame_.setOrigin(to);
    // The broadphase walks its tree along the ray's direction (as btCollisionWorld sets it up).
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (callback_.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!callback_.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
    btCollisionObjectWrapper wrap(nullptr, object->getCollisionShape(), object, object->getWorldTransform(), -1, -1);
    test(wrap, -1);
    return true;
  }

 private:
  // 1. A box: the slab test in its frame, reported when nearer than the best hit so far.
  // 2. A compound: each child in its place, recursively.
  // 3. Anything else: Bullet's own test of that one shape.
  void test(const btCollisionObjectWrapper& wrap, int child) {
    const btCollisionShape* shape = wrap.getCollisionShape();
    const btTransform& frame = wrap.getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const auto* box = static_cast<const btBoxShape*>(shape);
      const btTransform inverse = frame.inverse();
      btScalar fraction = 0;
      btVector3 normal;
      if (!enterBox(inverse * from_, inverse * to_, box->getHalfExtentsWithMargin(), fraction, normal)) return;
      if (fraction > callback_.m_closestHitFraction) return;
      btCollisionWorld::LocalShapeInfo info{-1, child};
      btCollisionWorld::LocalRayResult hit(wrap.getCollisionObject(), child >= 0 ? &info : nullptr,
                                           frame.getBasis() * normal, fraction);
      callback_.addSingleResult(hit, true);
      return;
    }
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        // The wrapper keeps a reference to the frame.
        const btTransform childFrame = frame * compound->getChildTransform(i);
        btCollisionObjectWrapper part(&wrap, compound->getChildShape(i), wrap.getCollisionObject(), childFrame, -1, i);
        test(part, i);
      }
      return;
    }
    const unsigned flags = callback_.m_flags;
    const unsigned casts = btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest |
                           btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (!(flags & casts)) callback_.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btCollisionWorld::rayTestSingleInternal(fromFrame_, toFrame_, &wrap, callback_);
    callback_.m_flags = flags;
  }

  btVector3 from_, to_;
  btTransform fromFrame_, toFrame_;
  btCollisionWorld::RayResultCallback& callback_;
};

}  // namespace

void RayWorld::rayTest(const btVector3& from, const btVector3& to, RayResultCallback& callback) const {
  Visit visit(from, to, callback);
  m_broadphasePairCache->rayTest(from, to, visit);
}

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Bullet works a kinematic body's velocities out of its interpolation and world transforms and
// the step alone, and leaves the two transforms equal; when both still hold the transform of a
// standing body's last save and its velocities are still what that save gave, saving again
// would write every value as it is.
void RayWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    auto kept = std::find_if(standing_.begin(), standing_.end(), [&](const Standing& s) { return s.body == body; });
    const btTransform& at = body->getWorldTransform();
    const bool standing = sameBits(at, body->getInterpolationWorldTransform());
    if (standing && kept != standing_.end() && kept->dt == timeStep && sameBits(kept->at, at) &&
        sameBits(kept->linear, body->getLinearVelocity()) && sameBits(kept->angular, body->getAngularVelocity()) &&
        sameBits(kept->linear, body->getInterpolationLinearVelocity()) &&
        sameBits(kept->angular, body->getInterpolationAngularVelocity()) && !body->getMotionState())
      continue;
    body->saveKinematicState(timeStep);
    if (!standing) continue;
    if (kept == standing_.end()) kept = standing_.insert(standing_.end(), Standing{body, at, timeStep, {}, {}});
    *kept = Standing{body, at, timeStep, body->getLinearVelocity(), body->getAngularVelocity()};
  }
}

void RayWorld::removeRigidBody(btRigidBody* body) {
  std::erase_if(standing_, [&](const Standing& s) { return s.body == body; });
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void RayWorld::step(btScalar dt) {
  m_fixedTimeStep = 0;
  m_localTime = m_latencyMotionStateInterpolation ? 0 : dt;
  if (!btFuzzyZero(dt)) {
    saveKinematicState(dt);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (btRigidBody* body = m_nonStaticRigidBodies[i]; body->isActive()) body->applyGravity();
    internalSingleStepSimulation(dt);
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->clearForces();
}

}  // namespace rc
