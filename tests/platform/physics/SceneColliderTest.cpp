// Colliders from scene files: every kind rests where its shape says, children join their body,
// triggers report, and bad collider keys are load errors that name the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TempDir.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneFiles.h"

namespace rc::testing {
namespace {

// Loads small JSON scenes through a real engine and checks what their collider keys lead to:
// bodies that come to rest at the height their shape gives, or a failed load with a message. The
// fixture writes one good scene, one scene per bad case and a build list into a temporary folder,
// then makes that folder the engine's scene source. Each test loads scenes by name and reads the
// result through object paths, physics counters or the error text. Fixture and test call one
// function for the bad cases, so an index names the same scene in both.
class Listener : public Script {
 public:
  void onContact(GameObject& other) override { heard.push_back(other.name()); }
  std::vector<std::string> heard;
  static void reflect(ClassInfo<Listener>&) {}
};
RC_SCRIPT(Listener);

// Both ground triangles are wound so that their normals point up. Ball starts straight above Pad,
// whose box spans y from 0 to 1, so it falls into the trigger and stays inside it at rest.
const char* kYard = R"({"objects": [
  {"name": "Ground", "collider": {"kind": "mesh",
    "vertices": [[-50, 0, -50], [50, 0, -50], [50, 0, 50], [-50, 0, 50]], "triangles": [[0, 2, 1], [0, 3, 2]]}},
  {"name": "Ball", "position": [0, 4, 0], "rigidbody": {}, "collider": {"kind": "sphere", "radius": 0.5},
   "scripts": [{"class": "Listener"}]},
  {"name": "Pill", "position": [5, 4, 0], "rigidbody": {}, "collider": {"kind": "capsule", "radius": 0.5, "height": 3}},
  {"name": "Drum", "position": [10, 4, 0], "rigidbody": {}, "collider": {"kind": "cylinder", "radius": 0.5, "height": 1.2}},
  {"name": "Cart", "position": [15, 4, 0], "rigidbody": {"mass": 10}, "collider": {"size": [2, 0.5, 2]},
   "children": [{"name": "Leg", "position": [0, -1, 0], "collider": {"size": [2, 1.5, 2], "center": [0, 0, 0]}}]},
  {"name": "Pad", "position": [0, 0.5, 0], "collider": {"size": [3, 1, 3], "trigger": true}}
]})";

struct Bad {
  std::string collider;
  std::string message;
};

class SceneColliderTest : public ::testing::Test {
 protected:
  SceneColliderTest() : physics(installPhysics(engine)) {
    const std::vector<Bad> cases = bad();
    std::string build = R"({"scenes": ["Yard")";
    for (size_t i = 0; i < cases.size(); ++i) {
      // Each name goes in with its own leading comma after "Yard", so two cases would give
      // ["Yard", "Bad0", "Bad1"] once the closing bracket is added.
      build += ", \"Bad" + std::to_string(i) + "\"";
      dir.write("Bad" + std::to_string(i) + ".json", cases[i].collider);
    }
    dir.write("build.json", build + "]}");
    dir.write("Yard.json", kYard);
    engine.setSceneSource(openSceneFolder(dir.path()));
  }
  static std::vector<Bad> bad() {
    auto one = [](const std::string& collider) {
      return R"({"objects": [{"name": "A", "collider": )" + collider + "}]}";
    };
    // One mesh holds 4096 triangles, so sixteen copies reach the limit of 65536 exactly and the
    // seventeenth, M16 counting from zero, is the first over it.
    std::string triangles = "[0, 1, 2]";
    for (int i = 1; i < 4096; ++i) triangles += ", [0, 1, 2]";
    return {
        {one(R"({"kind": "blob"})"), "A: collider.kind: expected \"box\", \"sphere\", \"capsule\", \"cylinder\" or \"mesh\""},
        {one(R"({"radius": 1})"), "A: collider.radius: does not apply to a box collider"},
        {one(R"({"size": [1, 0, 1]})"), "A: collider.size: every extent must be greater than 0"},
        {one(R"({"kind": "sphere", "radius": 0})"), "A: collider.radius: must be greater than 0"},
        {one(R"({"kind": "capsule", "radius": 1, "height": 1.5})"), "A: collider.height: a capsule's height must be at least twice"},
        {one(R"({"kind": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]]})"), "A: collider: a mesh needs \"vertices\" and \"triangles\""},
        {one(R"({"kind": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [[0, 1, 3]]})"),
         "A: collider.triangles[0]: vertex index 3 is not below 3"},
        {R"({"objects": [{"name": "A", "rigidbody": {}, "children": [{"name": "M", "collider":
            {"kind": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [[0, 1, 2]]}}]}]})",
         "A/M: collider.kind: a mesh collider must be static: A has a rigidbody"},
        {one(R"({"trigger": "yes"})"), "A: collider.trigger: expected true or false"},
        // what one scene may hold: a pile of boxes all touching each other would take seconds a frame
        {R"({"objects": [{"name": "B{i}", "repeat": {"count": 5000}, "rigidbody": {}, "collider": {}}]})",
         "B128: rigidbody: the scene has more than 128 rigid bodies"},
        {R"({"objects": [{"name": "C{i}", "repeat": {"count": 1025}, "collider": {}}]})",
         "C1024: collider: the scene has more than 1024 colliders"},
        {R"({"objects": [{"name": "M{i}", "repeat": {"count": 17}, "collider": {"kind": "mesh",
            "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [)" + triangles + "]}}]}",
         "M16: collider.triangles: the scene has more than 65536 mesh collider triangles"},
    };
  }
  // Throws on a missing path, so the test fails with the path's name instead of going on with a
  // null pointer.
  GameObject& at(const char* path) {
    GameObject* o = engine.findPath(path);
    if (!o) throw std::runtime_error(std::string("no ") + path);
    return *o;
  }

  TempDir dir;
  // Declared after the folder and before the physics reference, which is initialised from it; the
  // folder object therefore outlives the engine that reads its scenes.
  Engine engine;
  PhysicsWorld& physics;
};

TEST_F(SceneColliderTest, EachKindRestsOnMeshGroundAndChildrenJoinTheirBody) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("Yard", &error)) << error;
  for (int i = 0; i < 200; ++i) engine.step(0.02);
  EXPECT_NEAR(at("Ball").position().y, 0.5f, 0.05f);
  EXPECT_NEAR(at("Pill").position().y, 1.5f, 0.05f);  // upright, end to end
  EXPECT_NEAR(at("Drum").position().y, 0.6f, 0.05f);
  // The leg's centre is 1 below the cart's origin and its box reaches 0.75 further down, so the
  // origin rests at 1 + 0.75 = 1.75.
  EXPECT_NEAR(at("Cart").position().y, 1.75f, 0.05f);  // standing on its leg
  // Ground, Ball, Pill, Drum and Cart; Pad counts as a trigger and not as a body.
  EXPECT_EQ(physics.bodiesInWorld(), 5u);              // the leg is a part of the cart
  EXPECT_EQ(physics.triggersInWorld(), 1u);
  EXPECT_EQ(at("Ball").require<Listener>().heard, std::vector<std::string>{"Pad"});
}

TEST_F(SceneColliderTest, BadColliderKeysAreLoadErrors) {
  const std::vector<Bad> cases = bad();
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string error;
    EXPECT_FALSE(engine.loadSceneNow("Bad" + std::to_string(i), &error)) << cases[i].collider;
    EXPECT_NE(error.find(cases[i].message), std::string::npos) << "case " << i << ": " << error;
  }
}

}  // namespace
}  // namespace rc::testing
