/*
 * Builds the Bullet shape that matches a collider's kind and dimensions. Each call returns a new
 * holder that owns the shape and, for a mesh, the arrays that Bullet reads in place without
 * copying. The holder must therefore live as long as anything that uses the shape.
 */
#include "platform/physics/ColliderShape.h"

#include <algorithm>

#include "platform/physics/Collider.h"

namespace rc {

std::unique_ptr<ColliderShape> buildShape(const Collider& c) {
  auto out = std::make_unique<ColliderShape>();
  switch (c.kind) {
    case Collider::Kind::Box:
      // Bullet takes half extents: a size of 2, 1, 4 becomes 1, 0.5, 2.
      out->shape = std::make_unique<btBoxShape>(btVector3(c.size.x, c.size.y, c.size.z) * 0.5f);
      break;
    case Collider::Kind::Sphere:
      out->shape = std::make_unique<btSphereShape>(c.radius);
      break;
    case Collider::Kind::Capsule:
      // Bullet's height is that of the cylinder between the two caps.
      out->shape = std::make_unique<btCapsuleShape>(c.radius, std::max(0.0f, c.height - 2.0f * c.radius));
      break;
    case Collider::Kind::Cylinder:
      out->shape = std::make_unique<btCylinderShape>(btVector3(c.radius, c.height * 0.5f, c.radius));
      break;
    case Collider::Kind::Mesh: {
      const auto n = static_cast<int32_t>(c.vertices.size());
      for (const Vec3& v : c.vertices) out->vertices.insert(out->vertices.end(), {v.x, v.y, v.z});
      // Triangles with an index outside the vertices are left out, as Bullet would read beyond the
      // array.
      for (const auto& t : c.triangles)
        if (std::all_of(t.begin(), t.end(), [n](int32_t i) { return i >= 0 && i < n; }))
          out->indices.insert(out->indices.end(), {t[0], t[1], t[2]});
      if (out->indices.empty()) {  // Bullet cannot build a tree of nothing
        out->shape = std::make_unique<btEmptyShape>();
        break;
      }
      // Both arrays must be complete by now: growing them later could move the data these pointers
      // refer to.
      out->mesh = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(out->indices.size() / 3), out->indices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(c.vertices.size()), out->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
      out->shape = std::make_unique<btBvhTriangleMeshShape>(out->mesh.get(), true);
      break;
    }
  }
  return out;
}

}  // namespace rc
