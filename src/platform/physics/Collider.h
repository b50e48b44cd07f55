#pragma once
// A collision volume on a scene object. Colliders on an object with a RigidBody, or on its
// children that carry no RigidBody of their own, form that body's compound shape; a collider
// with no RigidBody above it is static. A trigger collider only reports overlaps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace rc {

class Collider final : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Cylinder, Mesh };

  std::string typeName() const override { return "Collider"; }

  Kind kind = Kind::Box;
  Vec3 size{1.0f};     // box: full extents
  float radius = 0.5f;  // sphere, capsule, cylinder
  float height = 2.0f;  // capsule (end to end) and cylinder, along the local y axis
  Vec3 center{0.0f};    // offset from the object's origin, in its local frame
  bool trigger = false;
  // Mesh: static ground only.
  std::vector<Vec3> vertices;
  std::vector<std::array<int32_t, 3>> triangles;

 protected:
  void enabledChanged() override;
};

}  // namespace rc
