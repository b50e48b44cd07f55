#pragma once
// The Bullet shape of one collider, with the mesh data it points into. Internal to physics.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace rc {

class Collider;

struct ColliderShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
};

// The collider's centre is not part of the shape: the caller places it.
std::unique_ptr<ColliderShape> buildShape(const Collider& collider);

}  // namespace rc
