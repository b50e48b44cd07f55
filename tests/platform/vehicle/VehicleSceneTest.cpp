// The "vehicle" key of scene files: wheel defaults, wheels placed by their objects, and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TempDir.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneFiles.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/Vehicles.h"

namespace rc::testing {
namespace {

// The vehicle text goes in as raw JSON and extra lands just before the closing brackets. So extra
// can end the truck's object and begin another: passing }, {"name": "Elsewhere" gives the scene a
// second root object, which the final brackets then close.
std::string truck(const std::string& vehicle, const std::string& extra = "") {
  return R"({"objects": [{"name": "T", "rigidbody": {"mass": 2000}, "collider": {"size": [2, 1, 4]}, "vehicle": )" +
         vehicle + extra + "}]}";
}

struct Case {
  std::string scene;
  std::string message;  // empty: loads
};

TEST(VehicleScene, WheelsTakeTheirDefaultsAndBadKeysAreLoadErrors) {
  std::string wheels = R"({"position": [0, 0, 1]})";
  for (int i = 1; i < 129; ++i) wheels += R"(, {"position": [0, 0, 1]})";
  const std::vector<Case> cases = {
      {R"({"objects": [{"name": "T", "rigidbody": {}, "position": [0, 2, 0], "rotation": [0, 90, 0],
          "vehicle": {"suspension": {"rest": 0.4}, "wheels": [{"object": "./Front"}, {"position": [0, 0.8, -1.5]}]},
          "children": [{"name": "Front", "position": [0, 0.5, 1.5]}]}]})",
       ""},
      {R"({"objects": [{"name": "T", "vehicle": {"wheels": [{"position": [0, 0, 1]}]}}]})",
       "T: vehicle: a vehicle needs a \"rigidbody\" on the same object"},
      {truck(R"({})"), "T: vehicle.wheels: is required"},
      {truck(R"({"wheels": [{}]})"), "T: vehicle.wheels[0]: needs a \"position\" or an \"object\""},
      {truck(R"({"wheels": [{"object": "Elsewhere"}]})", R"(}, {"name": "Elsewhere")"),
       "T: vehicle.wheels[0].object: Elsewhere is not a part of the vehicle"},
      {truck(R"({"steerAngle": 85, "wheels": [{"position": [0, 0, 1]}]})"), "T: vehicle.steerAngle: must be below 80 degrees"},
      {truck(R"({"topSpeed": 0, "wheels": [{"position": [0, 0, 1]}]})"), "T: vehicle.topSpeed: must be greater than 0"},
      {truck(R"({"suspension": {"springs": 1}, "wheels": [{"position": [0, 0, 1]}]})"), "T: vehicle.suspension.springs: unknown key"},
  };
  TempDir dir;
  // The list in build.json and the files on disk must use the same names, S0, S1 and so on by case
  // index, since the loop further down loads the scenes by those names.
  std::string build = R"({"scenes": [)";
  for (size_t i = 0; i < cases.size(); ++i) {
    build += (i ? ", " : "") + std::string("\"S") + std::to_string(i) + "\"";
    dir.write("S" + std::to_string(i) + ".json", cases[i].scene);
  }
  dir.write("build.json", build + "]}");
  Engine engine;
  installVehicles(engine);
  engine.setSceneSource(openSceneFolder(dir.path()));
  // One engine loads the scenes in turn, so a rejected scene must leave it able to take the next
  // one.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].scene);
    std::string error;
    const bool loaded = engine.loadSceneNow("S" + std::to_string(i), &error);
    if (cases[i].message.empty()) {
      ASSERT_TRUE(loaded) << error;
      const Vehicle& v = engine.findPath("T")->require<Vehicle>();
      ASSERT_EQ(v.wheels.size(), 2u);
      // The front wheel hangs where its object is, one suspension length below its mount, in
      // the vehicle's own frame though the vehicle is turned; it steers, the rear one brakes.
      EXPECT_NEAR(v.wheels[0].position.x, 0.0f, 1e-5f);
      // Front sits at y 0.5 and the suspension rests at 0.4, so the mount is at 0.5 + 0.4 = 0.9.
      EXPECT_NEAR(v.wheels[0].position.y, 0.9f, 1e-5f);
      EXPECT_NEAR(v.wheels[0].position.z, 1.5f, 1e-5f);
      // The scene text gives neither wheel a steer, handbrake or drive key, so the values checked
      // for those three are ones the loader fills in.
      EXPECT_TRUE(v.wheels[0].steer);
      EXPECT_FALSE(v.wheels[0].handbrake);
      EXPECT_EQ(v.wheels[0].visual, engine.findPath("T/Front")->id());
      EXPECT_FALSE(v.wheels[1].steer);
      EXPECT_TRUE(v.wheels[1].handbrake);
      EXPECT_TRUE(v.wheels[1].drive);
    } else {
      EXPECT_FALSE(loaded);
      // The expected text need only occur somewhere in the error, so the loader may put other
      // context around it.
      EXPECT_NE(error.find(cases[i].message), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace rc::testing
