/*
 * Converts Euler degrees to a unit quaternion and back through a rotation matrix.
 */
#include "platform/core/Math.h"

#include <glm/gtc/constants.hpp>

namespace rc {

Quat quatFromEulerDegrees(Vec3 d) {
  Vec3 r = glm::radians(d);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerDegreesFromQuat(Quat q) {
  // Inverse of quatFromEulerDegrees (Y * X * Z).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm indexes by column first, so this is -sin(x) negated. Rounding can push it just past 1,
  // where asin would give NaN, hence the clamp.
  float sx = -m[2][1];
  sx = sx > 1.0f ? 1.0f : (sx < -1.0f ? -1.0f : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, yaw and roll turn about the same axis, so yaw takes both: (90, 50,
    // 20) comes back as (90, 30, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return glm::degrees(Vec3(x, y, z));
}

}  // namespace rc
