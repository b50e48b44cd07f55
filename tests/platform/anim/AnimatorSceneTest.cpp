/*
 * Writes small scene files to a temporary folder and loads them into a real engine, to check how
 * animators described in JSON are built or refused. The helpers make the JSON for a truck and its
 * motions, and SceneFolder puts it on disk and loads it. Animation has to be installed in the
 * engine before the load. One test then steps frames and reads the poses reached; the other feeds
 * in one broken animator at a time and compares the error text.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneFiles.h"

namespace rc::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A scene folder with one scene, "Yard", whose objects are given.
class SceneFolder {
 public:
  // Writes the two files a load needs here: build.json, which lists the scene names, and Yard.json
  // with the objects. The process id keeps test processes running side by side apart, and the
  // counter does the same for folders within one process.
  explicit SceneFolder(const json& objects) {
    dir_ = fs::temp_directory_path() /
           ("rc-anim-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "build.json") << R"({"scenes": ["Yard"]})";
    std::ofstream(dir_ / "Yard.json") << json{{"objects", objects}}.dump(2);
  }
  // Removes the folder with its files, so a SceneFolder must live until its load is done.
  ~SceneFolder() { fs::remove_all(dir_); }
  // Loads "Yard" into the engine; the error is empty on success.
  std::string load(Engine& engine) const {
    engine.setSceneSource(openSceneFolder(dir_));
    std::string error;
    engine.loadSceneNow("Yard", &error);
    return error;
  }

 private:
  // Shared by all instances and raised for each, so that no two folders of a process get the same
  // name.
  static inline int counter_ = 0;
  fs::path dir_;
};

// Gives the hierarchy Truck/Arm/Bucket, with the bucket starting at 10 degrees about x. The
// animator goes in unchecked, so the same helper serves good and broken ones.
json truck(const json& animator) {
  return json{{"name", "Truck"},
              {"animator", animator},
              {"children", {{{"name", "Arm"}, {"children", {{{"name", "Bucket"}, {"rotation", {10, 0, 0}}}}}}}}};
}

// One part entry of a motion. By default it turns the bucket to -50 degrees at 1 s, which is
// exactly the end of the 1 s "Door" motions used here.
json tilt(const char* part = "Arm/Bucket", json keys = {{{"t", 1}, {"rotation", {-50, 0, 0}}}}) {
  return json{{"part", part}, {"keys", keys}};
}

TEST(AnimatorScene, MotionsFromTheFileMoveTheirParts) {
  const json gate = {{"name", "Gate"},
                     {"animator",
                      {{"enabled", false},
                       {"motions",
                        {{{"param", nullptr},
                          {"duration", 2},
                          {"parts", {{{"part", "Bar"}, {"keys", {{{"t", 2}, {"rotation", {0, 0, 80}}}}}}}}}}}}},
                     {"children", {{{"name", "Bar"}}}}};
  // The part "." is the animated object itself, not a child. Its only key is at time 0, so there
  // is nothing to blend from and the position is taken on the motion's first frame.
  const json lift = {{"part", "."}, {"keys", {{{"t", 0}, {"position", {0, 0, 1}}}}}};
  const json door = {{"param", "Door"}, {"value", true}, {"duration", 1}, {"parts", {tilt(), lift}}};
  SceneFolder folder(json{gate, truck({{"motions", {door}}})});

  Engine engine;
  installAnimation(engine);
  ASSERT_EQ(folder.load(engine), "");
  GameObject& bar = *engine.findPath("Gate/Bar");
  GameObject& truckObject = *engine.findPath("Truck");
  GameObject& bucket = *engine.findPath("Truck/Arm/Bucket");
  Animator& gateAnimator = engine.findPath("Gate")->require<Animator>();
  EXPECT_FALSE(gateAnimator.enabled());

  // One second with the gate's controller disabled. Its motion has no parameter, so being enabled
  // is all that it waits for.
  for (int i = 0; i < 100; ++i) engine.step(0.01);
  EXPECT_NEAR(eulerDegreesFromQuat(bar.localRotation()).z, 0.0f, 1e-4);  // the gate waits to be enabled
  gateAnimator.setEnabled(true);
  truckObject.require<Animator>().setBool("Door", true);
  // The first frame after the change is the motion's time 0, so 51 frames of 0.01 s reach 0.5 s.
  // The bar is then a quarter through its 2 s, 80 * 0.25 = 20 degrees. The bucket is half-way from
  // 10 to -50, which is -20.
  for (int i = 0; i < 51; ++i) engine.step(0.01);
  EXPECT_NEAR(eulerDegreesFromQuat(bar.localRotation()).z, 20.0f, 1e-3);
  EXPECT_NEAR(eulerDegreesFromQuat(bucket.localRotation()).x, -20.0f, 1e-3);  // half-way from the file's 10
  EXPECT_EQ(truckObject.localPosition(), Vec3(0, 0, 1));                   // a key at 0 snaps
}

// Each case breaks one thing in an otherwise valid animator, and the error must name the exact
// place, with array indices such as motions[1] counted from 0.
TEST(AnimatorScene, BadAnimatorsAreLoadErrorsNamingTheKey) {
  const json door = {{"param", "Door"}, {"value", true}, {"duration", 1}, {"parts", {tilt()}}};
  auto with = [&](const char* key, json value) {
    json m = door;
    // Null means "leave the key out", except for "param", where null is a real value that marks
    // the default motion. Without the exception, the case of a default motion with a value could
    // not be written.
    if (value.is_null() && std::string(key) != "param")
      m.erase(key);
    else
      m[key] = value;
    return m;
  };
  // `key` is the path the error must name, and `what` is the text that must follow it.
  struct Case {
    json animator;
    std::string key;
    std::string what;  // empty: the loader's own wording, not checked here
  };
  const Case cases[] = {
      {{{"motion", json::array()}}, "animator.motion", "unknown key; expected one of motions"},
      {json::parse(R"({"motions": {"param": "Door"}})"), "animator.motions", "expected an array of motions"},
      {{{"motions", {with("value", nullptr)}}}, "animator.motions[0].value", "is required"},
      {{{"motions", {with("value", "yes")}}}, "animator.motions[0].value", "expected true or false"},
      {{{"motions", {with("param", nullptr)}}}, "animator.motions[0].value",
       "the default motion (\"param\": null) takes no value"},
      {{{"motions", {door, door}}}, "animator.motions[1].param", "a second motion for \"Door\": true"},
      {{{"motions", {with("duration", 0)}}}, "animator.motions[0].duration", "a motion needs a duration above 0 seconds"},
      {{{"motions", {with("parts", json::array())}}}, "animator.motions[0].parts", "expected a non-empty array of parts"},
      {{{"motions", {with("parts", {tilt(), tilt()})}}}, "animator.motions[0].parts[1].part",
       "the part \"Arm/Bucket\" is listed twice in this motion"},
      {{{"motions", {with("parts", {tilt("../Gate")})}}}, "animator.motions[0].parts[0].part",
       "\"../Gate\" is not a part of this object: give a path below it (\"Arm/Bucket\") or \".\""},
      {{{"motions", {with("parts", {tilt("Arm/Spoon")})}}}, "animator.motions[0].parts[0].part", ""},
      {{{"motions", {with("parts", {tilt("Arm/Bucket", {{{"t", 0.5}, {"position", {0, 1, 0}}}, {{"t", 0.5}, {"position", {0, 2, 0}}}})})}}},
       "animator.motions[0].parts[0].keys[1].t", "key times must rise"},
      {{{"motions", {with("parts", {tilt("Arm/Bucket", {{{"t", 1.5}, {"position", {0, 1, 0}}}})})}}},
       "animator.motions[0].parts[0].keys[0].t", "a key time must lie within the motion's 0 to 1 seconds"},
      {{{"motions", {with("parts", {tilt("Arm/Bucket", {{{"t", 1}}})})}}}, "animator.motions[0].parts[0].keys[0]",
       "a key needs \"position\", \"rotation\" or both"},
      {{{"motions", {with("parts", {tilt("Arm/Bucket", {{{"t", 1}, {"rotation", {1, 2}}}})})}}},
       "animator.motions[0].parts[0].keys[0].rotation", "expected [x, y, z]"},
      {{{"motions", {with("parts", {tilt("Arm/Bucket", {{{"t", 1}, {"scale", {1, 1, 1}}}})})}}},
       "animator.motions[0].parts[0].keys[0].scale", "unknown key; expected one of t, position, rotation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new folder and engine for each case, so that nothing from an earlier load can affect the
    // next one.
    SceneFolder folder(json{truck(c.animator)});
    Engine engine;
    installAnimation(engine);
    const std::string error = folder.load(engine);
    // The error reads from the outside in: file, object, key path, then the reason.
    const std::string where = "Yard.json: Truck: " + c.key + ": ";
    EXPECT_THAT(error, ::testing::HasSubstr(where));
    // With a text given, the error must also end there, so extra words after the reason fail. The
    // case with a missing child, "Arm/Spoon", leaves the text empty and checks only the place.
    if (!c.what.empty()) {
      EXPECT_THAT(error, ::testing::EndsWith(where + c.what));
    }
    EXPECT_EQ(engine.findPath("Truck"), nullptr);  // nothing of the scene was loaded
  }
}

}  // namespace
}  // namespace rc::testing
