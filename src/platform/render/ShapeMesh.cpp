/*
 * Builds the triangle list of a shape kind from scratch on each call. Box, wedge and plane are
 * written out corner by corner, cylinder, cone and wheel are profiles turned by lathe(), and the
 * sphere subdivides an icosahedron. All of them emit through Builder, which derives the normals
 * from the corner order, so a face listed the wrong way round is also lit from the wrong side.
 */
#include "platform/render/ShapeMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <numbers>
#include <utility>

namespace rc {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
  std::vector<MeshVertex> out;
  // The normal comes from the winding.
  void tri(Vec3 a, Vec3 b, Vec3 c) {
    // The three corners must span an area: with two of them equal the cross product is zero and
    // normalising it gives no usable normal.
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
  }
  // a b c d counter-clockwise seen from outside.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

std::vector<MeshVertex> box() {
  Builder m;
  const float h = 0.5f;
  m.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
  m.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -z
  m.quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +x
  m.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
  m.quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +y
  m.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -y
  return m.out;
}

// A solid of revolution about y from a profile of (radius, height) points, bottom to top.
std::vector<MeshVertex> lathe(const std::vector<std::pair<float, float>>& profile, int sides) {
  Builder m;
  auto at = [&](size_t p, int s) {
    // The modulo makes the last side end on exactly the points the first one starts from, so
    // rounding leaves no gap at the seam.
    const float a = 2.0f * kPi * static_cast<float>(s % sides) / static_cast<float>(sides);
    return Vec3(profile[p].first * std::cos(a), profile[p].second, -profile[p].first * std::sin(a));
  };
  for (int s = 0; s < sides; ++s)
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
      const Vec3 a = at(p, s), b = at(p, s + 1), c = at(p + 1, s + 1), d = at(p + 1, s);
      // At radius 0 all points of a ring coincide, so a equals b (or c equals d further up) and a
      // quad would contain an empty triangle. One triangle per side is enough there, as at the
      // cone's tip.
      if (profile[p].first == 0.0f)
        m.tri(a, c, d);
      else if (profile[p + 1].first == 0.0f)
        m.tri(a, b, c);
      else
        m.quad(a, b, c, d);
    }
  // Caps where the profile starts or ends off the axis.
  const Vec3 bottom(0.0f, profile.front().second, 0.0f), top(0.0f, profile.back().second, 0.0f);
  // The two caps run round the ring in opposite directions, so that the bottom one faces down and
  // the top one up. A 16-sided cylinder comes to 32 side and 32 cap triangles, 192 vertices.
  for (int s = 0; s < sides; ++s) {
    if (profile.front().first > 0.0f) m.tri(bottom, at(0, s + 1), at(0, s));
    if (profile.back().first > 0.0f) m.tri(top, at(profile.size() - 1, s), at(profile.size() - 1, s + 1));
  }
  return m.out;
}

std::vector<MeshVertex> sphere() {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : v) p = glm::normalize(p);
  std::vector<std::array<int, 3>> faces{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  std::map<std::pair<int, int>, int> middle;
  auto mid = [&](int a, int b) {
    // The sorted pair gives an edge the same key from both of its faces, so its middle is made
    // once: 30 edges add 30 points to the 12 corners.
    auto key = std::minmax(a, b);
    auto it = middle.find(key);
    if (it != middle.end()) return it->second;
    // Normalising pushes the middle of the edge out onto the unit sphere; left on the edge, the
    // subdivision would not make the shape any rounder.
    v.push_back(glm::normalize(v[static_cast<size_t>(a)] + v[static_cast<size_t>(b)]));
    return middle[key] = static_cast<int>(v.size() - 1);
  };
  Builder m;
  for (auto& f : faces) {
    const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
    // Three corner triangles and the one between the middles, each in the winding of the face: 20
    // faces become 80 triangles. The points have length 1 and are halved below to fit the unit
    // cube.
    const int tris[4][3] = {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}};
    for (auto& tr : tris)
      m.tri(0.5f * v[static_cast<size_t>(tr[0])], 0.5f * v[static_cast<size_t>(tr[1])],
            0.5f * v[static_cast<size_t>(tr[2])]);
  }
  return m.out;
}

std::vector<MeshVertex> wedge() {
  Builder m;
  const float h = 0.5f;
  m.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // floor
  m.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // wall at +z
  m.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, h}, {h, h, h});    // slope
  m.tri({h, -h, -h}, {h, h, h}, {h, -h, h});                   // side +x
  m.tri({-h, -h, -h}, {-h, -h, h}, {-h, h, h});                // side -x
  return m.out;
}

std::vector<MeshVertex> wheel() {
  // A chamfered tyre about y, then turned so its axis is x.
  std::vector<MeshVertex> mesh = lathe({{0.40f, -0.5f}, {0.5f, -0.38f}, {0.5f, 0.38f}, {0.40f, 0.5f}}, 18);
  for (MeshVertex& v : mesh) {
    // A quarter turn about z, (x, y, z) to (y, -x, z). Swapping x and y without the minus would
    // mirror the mesh and turn its winding inside out.
    v.position = Vec3(v.position.y, -v.position.x, v.position.z);
    v.normal = Vec3(v.normal.y, -v.normal.x, v.normal.z);
  }
  return mesh;
}

std::vector<MeshVertex> plane() {
  Builder m;
  m.quad({-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f});
  return m.out;
}

}  // namespace

std::vector<MeshVertex> buildShapeMesh(Shape::Kind kind) {
  switch (kind) {
    case Shape::Kind::Box: return box();
    case Shape::Kind::Cylinder: return lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, 16);
    case Shape::Kind::Sphere: return sphere();
    case Shape::Kind::Wedge: return wedge();
    case Shape::Kind::Wheel: return wheel();
    case Shape::Kind::Plane: return plane();
    case Shape::Kind::Cone: return lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, 16);
  }
  // Reached with a value outside the enumeration; such a shape becomes a box.
  return box();
}

}  // namespace rc
