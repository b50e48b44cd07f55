// A level in a real window worked from the keyboard alone: the dump truck of level 3 drives to
// its work stop on Up, then R tips the body and T opens the door, as clicks on their buttons do.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <unistd.h>

#include "../platform/render/WindowRun.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"

namespace rc::testing {
namespace {

TEST(LevelWorkKeys, RTipsTheBodyAndTOpensTheDoorAtTheWorkStopOnly) {
  WindowRun run;
  run.window.width = 640;
  run.window.height = 480;
  int64_t stopped = -1;  // the frame the truck was held at the work stop
  float dragBefore = 0.0f, dragAfter = 0.0f;
  bool earlyTip = false, tipped = false, doorShown = false, opened = false;
  const auto live = [](Engine& engine, const char* path) {
    const GameObject* o = engine.findPath(path);
    return o && o->live();
  };
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 2) pushKey(SDLK_UP, true);
    if (frame == 4) {  // nothing to press before the stop
      pushKey(SDLK_r, true);
      pushKey(SDLK_r, false);
    }
    if (stopped < 0 && live(engine, "Canvas/Hints/Arrow0")) {
      stopped = frame;
      pushKey(SDLK_UP, false);
      pushKey(SDLK_r, true);
      pushKey(SDLK_r, false);
    }
    if (stopped >= 0 && frame == stopped + 25) {
      dragBefore = engine.findPath("Players/DumpTruck")->require<RigidBody>().drag();
      pushKey(SDLK_t, true);
      pushKey(SDLK_t, false);
    }
  };
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 6) earlyTip = live(engine, "Canvas/Hints/Arrow1");
    if (stopped >= 0 && frame == stopped + 2) {
      tipped = live(engine, "Canvas/Hints/Arrow1");
      doorShown = live(engine, "Canvas/Work/TruckUnload/DoorDown");
    }
    if (stopped >= 0 && frame == stopped + 27) {
      opened = !live(engine, "Canvas/Hints/Arrow1");
      dragAfter = engine.findPath("Players/DumpTruck")->require<RigidBody>().drag();
      engine.quit();
    }
  };
  // Left in the test's temporary folder for a look.
  const std::string shot = ::testing::TempDir() + "/roadcrew-workkeys-" + std::to_string(getpid()) + ".png";
  ASSERT_EQ(run.run({"--scenes", RC_SCENES, "--level", "2", "--store", ":memory:", "--frames", "260", "--fixed-dt",
                     "0.05", "--screenshot", shot}),
            0)
      << run.err;
  ASSERT_GE(stopped, 0) << "the truck never reached its work stop";
  EXPECT_FALSE(earlyTip) << "R does nothing before the stop";
  EXPECT_TRUE(tipped) << "R tipped the body: the guidance moved on";
  EXPECT_TRUE(doorShown);
  EXPECT_TRUE(opened) << "T opened the door";
  EXPECT_EQ(dragBefore, 100.0f);
  EXPECT_FLOAT_EQ(dragAfter, 0.01f) << "and the truck is let go";
}

}  // namespace
}  // namespace rc::testing
