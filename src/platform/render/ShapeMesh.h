#pragma once
// The low-poly meshes of the shape kinds, built once in code. Each fits the unit cube
// (-0.5..0.5 on every axis) and is scaled by the shape's size; faces are flat (one normal per
// triangle) and wound counter-clockwise seen from outside.
//   box       the cube
//   cylinder  upright (axis y), 16 sides
//   sphere    a once-subdivided icosahedron
//   wedge     a ramp rising toward +z: full floor, full wall at z = +0.5, slope up from z = -0.5
//   wheel     a tyre rolling about x (axis x) with chamfered edges, 18 sides
//   plane     the square y = 0, facing up (a ground: it draws behind shapes lying on it)
//   cone      base at y = -0.5, tip at y = +0.5, 16 sides
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Math.h"

namespace rc {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

// Triangles, three vertices each.
std::vector<MeshVertex> buildShapeMesh(Shape::Kind kind);

inline constexpr Shape::Kind kAllShapeKinds[] = {Shape::Kind::Box,   Shape::Kind::Cylinder, Shape::Kind::Sphere,
                                                 Shape::Kind::Wedge, Shape::Kind::Wheel,    Shape::Kind::Plane,
                                                 Shape::Kind::Cone};

}  // namespace rc
