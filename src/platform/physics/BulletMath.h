#pragma once
// Conversions between the engine's glm types and Bullet's.
#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rc {

inline btVector3 toBullet(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBullet(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
// The object's world pose.
inline btTransform worldPose(const GameObject& o) {
  Vec3 position;
  Quat rotation;
  o.worldPose(position, rotation);
  return btTransform(toBullet(rotation), toBullet(position));
}
// A shift without a turn. Its basis is the one Bullet builds from the identity quaternion, worked
// out once: poses written back every step use it.
inline btTransform offset(Vec3 v) {
  static const btMatrix3x3 basis(btQuaternion::getIdentity());
  return btTransform(basis, toBullet(v));
}

}  // namespace rc
