/*
 * Turns the value of a scene object's "collider" key into a Collider component on that object.
 * readCollider checks the key names and adds the component, then the kind decides which further
 * keys may appear and which fields are filled; a field whose key is absent keeps the component's
 * default. Mesh data has its own helper, and the ban on meshes under a rigidbody is checked in a
 * callback queued for later. Problems are reported through the context's fail() with the path of
 * the key.
 */
#include "platform/physics/ColliderReader.h"

#include <string>
#include <string_view>

#include "platform/core/Components.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentReader.h"

namespace rc {
namespace {

using namespace std::string_view_literals;  // keys looked up as views, without measuring C strings

using json = SceneJson;

float positive(const json& v, const std::string& key, ComponentContext& c) {
  const float x = c.number(v, key);
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with 0 and negative values.
  if (!(x > 0.0f)) c.fail(key, "must be greater than 0");
  return x;
}

void readMesh(const json& value, Collider& collider, ComponentContext& c) {
  // The lookups below need both keys to be present, so this check has to come first and counts on
  // fail() not returning.
  if (!value.contains("vertices"sv) || !value.contains("triangles"sv))
    c.fail("collider", "a mesh needs \"vertices\" and \"triangles\"");
  const json& vs = value["vertices"sv];
  if (!vs.is_array() || vs.size() < 3) c.fail("collider.vertices", "expected an array of at least 3 points");
  for (size_t i = 0; i < vs.size(); ++i)
    collider.vertices.push_back(c.vec3(vs[i], "collider.vertices[" + std::to_string(i) + "]"));
  const json& ts = value["triangles"sv];
  if (!ts.is_array() || ts.empty()) c.fail("collider.triangles", "expected an array of index triples");
  // The whole array is counted against the budget before any triangle is stored.
  c.count(ComponentContext::Budget::MeshTriangles, ts.size(), "collider.triangles");
  // The vertices must be read before the triangles, since their number bounds the indices: with 4
  // vertices, 0 to 3 pass and 4 fails.
  const int n = static_cast<int>(collider.vertices.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    const std::string key = "collider.triangles[" + std::to_string(i) + "]";
    if (!ts[i].is_array() || ts[i].size() != 3) c.fail(key, "expected 3 vertex indices");
    std::array<int32_t, 3> t{};
    for (size_t k = 0; k < 3; ++k) {
      t[k] = c.integer(ts[i][k], key);
      if (t[k] < 0 || t[k] >= n) c.fail(key, "vertex index " + std::to_string(t[k]) + " is not below " + std::to_string(n));
    }
    collider.triangles.push_back(t);
  }
}

}  // namespace

void readCollider(const json& value, ComponentContext& c) {
  c.onlyKeys(value, "collider", {"kind", "size", "radius", "height", "center", "trigger", "vertices", "triangles"});
  c.count(ComponentContext::Budget::Colliders, 1, "collider");
  auto& collider = c.object().add<Collider>();
  const std::string kind = value.contains("kind"sv) ? c.text(value["kind"sv], "collider.kind") : "box";
  // onlyKeys accepts the keys of every kind together; this narrows them to the chosen one. A
  // sphere with "height" fails here, while "center" and "trigger" suit all kinds.
  auto only = [&](std::initializer_list<const char*> allowed) {
    for (auto& [k, v] : value.items()) {
      if (k == "kind" || k == "center" || k == "trigger") continue;
      bool ok = false;
      for (const char* a : allowed) ok = ok || k == a;
      if (!ok) c.fail("collider." + k, "does not apply to a " + kind + " collider");
    }
  };
  if (kind == "box") {
    only({"size"});
    collider.kind = Collider::Kind::Box;
    if (value.contains("size"sv)) {
      collider.size = c.vec3(value["size"sv], "collider.size");
      if (!(collider.size.x > 0 && collider.size.y > 0 && collider.size.z > 0))
        c.fail("collider.size", "every extent must be greater than 0");
    }
  } else if (kind == "sphere") {
    only({"radius"});
    collider.kind = Collider::Kind::Sphere;
    if (value.contains("radius"sv)) collider.radius = positive(value["radius"sv], "collider.radius", c);
  } else if (kind == "capsule" || kind == "cylinder") {
    only({"radius", "height"});
    collider.kind = kind == "capsule" ? Collider::Kind::Capsule : Collider::Kind::Cylinder;
    if (value.contains("radius"sv)) collider.radius = positive(value["radius"sv], "collider.radius", c);
    if (value.contains("height"sv)) collider.height = positive(value["height"sv], "collider.height", c);
    // Checked after both keys are read, so defaults count too: a radius of 1.5 with no height
    // leaves 2.0, which is below 3.0 and fails.
    if (collider.kind == Collider::Kind::Capsule && collider.height < 2.0f * collider.radius)
      c.fail("collider.height", "a capsule's height must be at least twice its radius");
  } else if (kind == "mesh") {
    only({"vertices", "triangles"});
    collider.kind = Collider::Kind::Mesh;
    readMesh(value, collider, c);
  } else {
    c.fail("collider.kind", "expected \"box\", \"sphere\", \"capsule\", \"cylinder\" or \"mesh\", not \"" + kind + "\"");
  }
  if (value.contains("center"sv)) collider.center = c.vec3(value["center"sv], "collider.center");
  if (value.contains("trigger"sv)) collider.trigger = c.boolean(value["trigger"sv], "collider.trigger");
  if (collider.kind == Collider::Kind::Mesh) {
    // Triangle meshes are for static ground: the body's rigidbody may be read after this key.
    GameObject* self = &c.object();
    c.afterObjects([self, &c](const ComponentContext::Resolver&) {
      // The walk starts at the object itself and goes up to the root, because a rigidbody on any
      // ancestor would make this collider part of a moving body.
      for (GameObject* p = self; p; p = p->parent())
        if (p->get<RigidBody>()) c.fail("collider.kind", "a mesh collider must be static: " + p->path() + " has a rigidbody");
    });
  }
}

void registerColliderReader() {
  static const bool once = registerComponentReader("collider", readCollider);
  (void)once;
}

}  // namespace rc
