// The game in a real window on the fixture scenes: SDL events in, trace and screenshot out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include <unistd.h>

#include "PngRead.h"
#include "WindowRun.h"
#include "platform/adsdk/AdScreen.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/render/InputBindings.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DesktopInput.h"
#include "platform/render/GlWindow.h"
#include "platform/core/SettingsStore.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc::testing {
namespace {

namespace fs = std::filesystem;

fs::path outDir() {
  // One folder per process: ctest runs these side by side, and so may another checkout.
  fs::path dir = fs::path(::testing::TempDir()) / ("roadcrew-window-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

std::string file(const std::string& name) { return (outDir() / name).string(); }

// Menu fixture, 1280x720 window points: the PLAY button (bound to save, key Return), the
// locked Levels button (also bound to save) and the settings button (quit, key Escape).
constexpr float kPlayX = 640, kPlayY = 320, kLockedY = 450;

TEST(WindowTest, ClicksTapsAndKeysPressTheButtonUnderThem) {
  WindowRun run;
  const std::string trace = file("presses.jsonl");
  RecordingAudio* audio = nullptr;  // the engine's
  size_t clicks = 0;
  run.afterPresent = [&](int64_t, Engine&, DesktopFrontend&) { clicks = audio->played.size(); };
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      case 0: {
        auto recording = std::make_unique<RecordingAudio>();
        audio = recording.get();
        engine.setAudio(std::move(recording));
        break;
      }
      case 2: pushMouse(kPlayX, kPlayY, true); pushMouse(kPlayX, kPlayY, false); break;            // 1
      case 4: pushMouse(kPlayX, kLockedY, true); pushMouse(kPlayX, kLockedY, false); break;        // locked
      case 6: pushMouse(kPlayX, kPlayY, true); pushMouse(100, 600, false); break;                  // slid off
      case 8: pushFinger(3, kPlayX, kPlayY, true, 1280, 720); pushFinger(3, kPlayX, kPlayY, false, 1280, 720); break;  // 2
      case 10: pushKey(SDLK_RETURN, true); pushKey(SDLK_RETURN, false); break;                     // 3
      case 12: pushKey(SDLK_ESCAPE, true); break;                                                  // quits
      default: break;
    }
  };
  ASSERT_EQ(run.run({"--frames", "60", "--trace", trace}), 0) << run.err;
  EXPECT_EQ(traceValues(trace, "store", ""), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(traceValues(trace, "quit", "").size(), 1u);
  EXPECT_LT(run.frameTimes.size(), 20u) << "Escape presses the settings button, which quits";
  EXPECT_EQ(clicks, 4u) << "every press clicks, and only presses";
}

TEST(WindowTest, F11AndAltEnterSwitchFullScreenAndPressNothing) {
  WindowRun run;
  const std::string trace = file("fullscreen.jsonl");
  std::map<int64_t, bool> full;
  run.beforeFrame = [](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 1) pushKey(SDLK_F11, true);
    if (frame == 4) pushKey(SDLK_RETURN, true, KMOD_LALT);
  };
  run.afterPresent = [&](int64_t frame, Engine&, DesktopFrontend& fe) { full[frame] = fe.window().fullscreen(); };
  ASSERT_EQ(run.run({"--frames", "7", "--trace", trace}), 0) << run.err;
  EXPECT_FALSE(full[0]);
  EXPECT_TRUE(full[2]);
  EXPECT_FALSE(full[6]);
  EXPECT_TRUE(traceValues(trace, "store", "").empty()) << "Alt+Enter is not Enter for the PLAY button";
}

TEST(WindowTest, AVirtualControllerDrivesTheAxesAndIsLetGoWhenUnplugged) {
  WindowRun run;
  const std::string trace = file("controller.jsonl");
  VirtualController pad;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    if (frame == 1) {
      pad.plug();
    }
    if (frame == 4) {
      EXPECT_EQ(fe.input().controllers(), 1u);
    }
    if (frame == 5) pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // stick up
    if (frame == 8) pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    if (frame == 11) pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);  // brake
    if (frame == 14) {
      pad.unplug();
    }
    if (frame == 17) {
      EXPECT_EQ(fe.input().controllers(), 0u);
    }
  };
  ASSERT_EQ(run.run({"--frames", "20", "--trace", trace}), 0) << run.err;
  EXPECT_EQ(traceValues(trace, "text", "Canvas/Axis"),
            (std::vector<std::string>{"Vertical 1", "Vertical 0", "Vertical -1", "Vertical 0"}));
}

// How a paused frame's time is left out is the pacer's (FramePacerTest); here the run must
// really stop: no frame is presented while the window is away.
TEST(WindowTest, LosingFocusHoldsTheRunAndLetsGoOfHeldKeys) {
  struct Away {
    std::atomic<int> presented{0};
    std::atomic<int> presentedWhenBack{-1};
    Uint32 window = 0;
  } away;
  WindowRun run;
  const std::string trace = file("focus.jsonl");
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    if (frame == 2) pushKey(SDLK_UP, true);
    if (frame == 5) {
      away.window = fe.window().id();
      pushWindowEvent(away.window, SDL_WINDOWEVENT_FOCUS_LOST);
      SDL_AddTimer(
          300,
          [](Uint32, void* data) -> Uint32 {
            auto* a = static_cast<Away*>(data);
            a->presentedWhenBack = a->presented.load();
            pushWindowEvent(a->window, SDL_WINDOWEVENT_FOCUS_GAINED);
            return 0;
          },
          &away);
    }
  };
  run.afterPresent = [&](int64_t, Engine&, DesktopFrontend&) { ++away.presented; };
  ASSERT_EQ(run.run({"--frames", "10", "--trace", trace}), 0) << run.err;
  EXPECT_EQ(away.presentedWhenBack.load(), 5) << "frames went on while the window was away";
  EXPECT_EQ(away.presented.load(), 10) << "and carried on once it was back";
  EXPECT_EQ(traceValues(trace, "text", "Canvas/Axis"), (std::vector<std::string>{"Vertical 1", "Vertical 0"}));
}

// A window manager's focus change may never reach SDL, and a release made while another
// window has the keys never does: when the window comes back, what drives is what the devices
// hold then. Here SDL's own record (nothing was really pressed) stands for the devices, and
// the virtual controller's button is held through a focus loss.
TEST(WindowTest, WhenTheWindowComesBackOnlyWhatIsHeldNowDrives) {
  WindowRun run;
  VirtualController pad;
  // Pads at 1280x720 (window points): Left (125, 595), Handbrake (1010, 440).
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    const Uint32 window = fe.window().id();
    switch (frame) {
      case 1:
        pad.plug();
        break;
      case 2:
        pushKey(SDLK_UP, true);
        pushMouse(1010, 440, true);
        pushFinger(5, 125, 595, true, 1280, 720);
        break;
      case 4: pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED); break;  // back, its loss unseen
      case 6: pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, 1); break;
      case 9:
        pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
        pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
      case 11: {
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
        SDL_Event e{};  // SDL takes a press after the return for a key it thinks still down
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_LEFT;
        e.key.repeat = 1;
        SDL_PushEvent(&e);
        break;
      }
      case 13: pushKey(SDLK_LEFT, false); break;
      case 15:
        pad.unplug();
        break;
      default: break;
    }
  };
  struct Seen {
    float h, v, handbrake;
  };
  std::map<int64_t, Seen> seen;
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    const Input& in = engine.input();
    seen[frame] = {in.axisRaw("Horizontal"), in.axisRaw("Vertical"), in.axisRaw("Handbrake")};
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "17", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_EQ(seen[3].h, -1.0f);
  EXPECT_EQ(seen[3].v, 1.0f);
  EXPECT_EQ(seen[3].handbrake, 1.0f);
  EXPECT_EQ(seen[4].h, 0.0f) << "the finger is gone";
  EXPECT_EQ(seen[4].v, 0.0f) << "the key was let go elsewhere";
  EXPECT_EQ(seen[4].handbrake, 0.0f) << "the mouse button was let go elsewhere";
  EXPECT_EQ(seen[8].v, 1.0f);
  EXPECT_EQ(seen[9].v, 1.0f) << "the controller's button was held through";
  EXPECT_EQ(seen[12].h, -1.0f);
  EXPECT_EQ(seen[12].v, 0.0f);
  EXPECT_EQ(seen[14].h, 0.0f);
}

// Without a window manager the focus may follow the pointer, and SDL hears of no focus coming
// back: a click on the window brings the game back. (A focus event after a long wait ends the
// run should the click not.)
TEST(WindowTest, AClickOnTheWindowBringsTheGameBackWithoutAFocusEvent) {
  // Static: the timers may outlive the run.
  static struct Away {
    std::atomic<bool> clicked{false}, rescued{false};
    Uint32 window = 0;
  } away;
  std::atomic<bool> rescuedFirst{false};
  SDL_TimerID rescue = 0;
  WindowRun run;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    if (frame != 3) return;
    away.window = fe.window().id();
    pushWindowEvent(away.window, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_AddTimer(
        200,
        [](Uint32, void* data) -> Uint32 {
          auto* a = static_cast<Away*>(data);
          SDL_Event e{};
          e.type = SDL_MOUSEBUTTONDOWN;
          e.button.windowID = a->window;
          e.button.button = SDL_BUTTON_LEFT;
          e.button.x = 2;
          e.button.y = 2;
          SDL_PushEvent(&e);
          a->clicked = true;
          return 0;
        },
        &away);
    rescue = SDL_AddTimer(
        20000,
        [](Uint32, void* data) -> Uint32 {
          auto* a = static_cast<Away*>(data);
          a->rescued = true;
          pushWindowEvent(a->window, SDL_WINDOWEVENT_FOCUS_GAINED);
          return 0;
        },
        &away);
  };
  run.afterPresent = [&](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 4) rescuedFirst = away.rescued.load();
  };
  const int status = run.run({"--frames", "6"});
  SDL_RemoveTimer(rescue);
  ASSERT_EQ(status, 0) << run.err;
  EXPECT_TRUE(away.clicked);
  EXPECT_FALSE(rescuedFirst) << "the game stayed held until the focus event";
}

// Frames that would show nothing new are not drawn; the hover of a button, the screenshot and
// a moving vehicle are.
TEST(WindowTest, AStillScreenIsNotDrawnAgain) {
  std::vector<int64_t> drawn;
  int64_t before = 0;
  WindowRun run;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    before = fe.framesDrawn();
    if (frame == 0) SDL_WarpMouseInWindow(fe.window().sdl(), 2, 2);
    if (frame == 10) pushMouseMove(kPlayX, kPlayY);
    if (frame == 20) pushMouseMove(2, 2);
  };
  run.afterPresent = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    if (fe.framesDrawn() > before) drawn.push_back(frame);
  };
  ASSERT_EQ(run.run({"--frames", "30", "--screenshot", file("still.png")}), 0) << run.err;
  EXPECT_EQ(drawn, (std::vector<int64_t>{0, 10, 20, 29}));

  drawn.clear();
  WindowRun drive;
  drive.afterPresent = run.afterPresent;
  drive.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    before = fe.framesDrawn();
    if (frame == 10) pushKey(SDLK_UP, true);
  };
  ASSERT_EQ(drive.run({"--scene", "Drive", "--frames", "30", "--fixed-dt", "0.05"}), 0) << drive.err;
  EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](int64_t f) { return f >= 10; }), 20)
      << "the truck moves every frame once it drives";
}

struct Axes {
  float h, v;
};

TEST(WindowTest, TwoFingersSteerAndAccelerateTogether) {
  WindowRun run;
  float startZ = 0.0f;
  // Pads at 1280x720 (window points): Left (125, 595), Accelerate (1165, 570), Brake (1010, 605).
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 5) {
      startZ = engine.findPath("Truck")->position().z;
      pushFinger(1, 125, 595, true, 1280, 720);
      pushFinger(2, 1165, 570, true, 1280, 720);
    }
    if (frame == 15) pushFinger(1, 125, 595, false, 1280, 720);
    if (frame == 17) pushFingerMove(2, 1010, 605, 1280, 720);
    if (frame == 19) pushFinger(2, 1010, 605, false, 1280, 720);
  };
  struct Seen {
    float h, v;
  };
  std::map<int64_t, Seen> seen;
  float endZ = 0.0f;
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    seen[frame] = {engine.input().axisRaw("Horizontal"), engine.input().axisRaw("Vertical")};
    if (frame == 16) endZ = engine.findPath("Truck")->position().z;
    EXPECT_EQ(engine.input().axisRaw("Orbit"), 0.0f) << "two fingers on the pads drive, they do not look round";
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "21", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_EQ(seen[5].h, -1.0f);
  EXPECT_EQ(seen[5].v, 1.0f);
  EXPECT_EQ(seen[16].h, 0.0f);
  EXPECT_EQ(seen[16].v, 1.0f);
  EXPECT_EQ(seen[17].v, -1.0f) << "sliding onto the brake lets go of the pedal";
  EXPECT_EQ(seen[19].v, 0.0f);
  EXPECT_GT(endZ - startZ, 0.3f) << "the truck drove off";
}

// With the toggle setting a tap of Up, or of the accelerate pad, drives on until the next one.
TEST(WindowTest, ToggledAccelerateDrivesOnAfterTheKeyOrPadIsLetGo) {
  WindowRun run;
  std::map<int64_t, float> vertical;
  float startZ = 0.0f, endZ = 0.0f;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      case 0: engine.store().setInt("Set.ToggleAccelerate", 1); break;
      case 3: startZ = engine.findPath("Truck")->position().z; pushKey(SDLK_UP, true); break;
      case 4: pushKey(SDLK_UP, false); break;
      case 12: pushKey(SDLK_UP, true); pushKey(SDLK_UP, false); break;
      case 16: pushFinger(2, 1165, 570, true, 1280, 720); break;
      case 17: pushFinger(2, 1165, 570, false, 1280, 720); break;
      default: break;
    }
  };
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    vertical[frame] = engine.input().axisRaw("Vertical");
    if (frame == 11) endZ = engine.findPath("Truck")->position().z;
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "22", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_EQ(vertical[3], 1.0f);
  EXPECT_EQ(vertical[10], 1.0f) << "let go, it drives on";
  EXPECT_GT(endZ - startZ, 0.3f);
  EXPECT_EQ(vertical[13], 0.0f) << "the next tap ends it";
  EXPECT_EQ(vertical[20], 1.0f) << "a tap of the accelerate pad";
}

// Bindings from the store: I accelerates in place of Up, which then does nothing; W, given to
// braking, swaps with S; the controller's Y holds the handbrake in place of X.
TEST(WindowTest, RemappedKeysAndControllerButtonsDoTheirNewActions) {
  WindowRun run;
  VirtualController pad;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      case 0: {
        engine.store().setInt("Set.Key.Accelerate", SDLK_i);
        InputBindings b;
        b.load(engine.store(), &engine.log());
        b.bind(engine.store(), BindDevice::Keyboard, Action::Brake, 1, SDLK_w);  // swaps with W
        b.bind(engine.store(), BindDevice::Controller, Action::Handbrake, 0, SDL_CONTROLLER_BUTTON_Y);
        pad.plug();
        break;
      }
      case 2: pushKey(SDLK_i, true); break;
      case 3: pushKey(SDLK_i, false); pushKey(SDLK_UP, true); break;
      case 4: pushKey(SDLK_UP, false); pushKey(SDLK_w, true); break;
      case 5: pushKey(SDLK_w, false); pushKey(SDLK_s, true); break;
      case 6: pushKey(SDLK_s, false); pad.button(SDL_CONTROLLER_BUTTON_Y, 1); break;
      case 8: pad.button(SDL_CONTROLLER_BUTTON_Y, 0); pad.button(SDL_CONTROLLER_BUTTON_X, 1); break;
      case 10:
        pad.button(SDL_CONTROLLER_BUTTON_X, 0);
        pad.unplug();
        break;
      default: break;
    }
  };
  struct Seen {
    float v, handbrake;
  };
  std::map<int64_t, Seen> seen;
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    seen[frame] = {engine.input().axisRaw("Vertical"), engine.input().axisRaw("Handbrake")};
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "12", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_EQ(seen[2].v, 1.0f) << "I accelerates";
  EXPECT_EQ(seen[3].v, 0.0f) << "Up no longer does";
  EXPECT_EQ(seen[4].v, -1.0f) << "W brakes";
  EXPECT_EQ(seen[5].v, 1.0f) << "S took W's place";
  EXPECT_EQ(seen[7].handbrake, 1.0f) << "Y holds the handbrake";
  EXPECT_EQ(seen[9].handbrake, 0.0f) << "X no longer does";
}

// Left-handed, the pedals are bottom-left: a finger there drives, one on the old accelerate spot
// steers right.
TEST(WindowTest, LeftHandedTheAcceleratePadIsBottomLeft) {
  WindowRun run;
  std::map<int64_t, Axes> seen;
  float startZ = 0.0f, endZ = 0.0f;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 8) engine.store().setInt("Set.LeftHanded", 1);
    if (frame == 12) {
      startZ = engine.findPath("Truck")->position().z;
      pushFinger(1, 115, 570, true, 1280, 720);
    }
    if (frame == 20) pushFinger(2, 1165, 570, true, 1280, 720);
  };
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    seen[frame] = {engine.input().axisRaw("Horizontal"), engine.input().axisRaw("Vertical")};
    if (frame == 19) endZ = engine.findPath("Truck")->position().z;
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "22", "--fixed-dt", "0.05", "--screenshot", file("lefthanded.png")}), 0)
      << run.err;
  EXPECT_EQ(seen[12].v, 1.0f);
  EXPECT_EQ(seen[12].h, 0.0f);
  EXPECT_GT(endZ - startZ, 0.3f) << "the truck drove off";
  EXPECT_EQ(seen[20].h, 1.0f) << "the right steering pad is where accelerate was";
}

// The eye's offset across the truck's heading, each frame.
WindowRun::Hook recordSide(std::map<int64_t, float>& side) {
  return [&side](int64_t frame, Engine& engine, DesktopFrontend&) {
    const CameraRig* rig = engine.findSystem<CameraRig>();
    const GameObject* truck = engine.findPath("Truck");
    if (!rig || !rig->view() || !truck) return;
    const Vec3 right = truck->rotation() * Vec3(1.0f, 0.0f, 0.0f);
    side[frame] = glm::dot(rig->view()->eye - truck->position(), right);
  };
}

// Q held swings the follow camera round to the truck's side; let go, it comes back behind.
TEST(WindowTest, HoldingQOrbitsTheCameraAndLettingGoBringsItBack) {
  WindowRun run;
  std::map<int64_t, float> side;  // the eye's offset across the truck's heading
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 2) pushKey(SDLK_q, true);
    if (frame == 10) pushKey(SDLK_q, false);
  };
  run.afterPresent = recordSide(side);
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "30", "--fixed-dt", "0.05"}), 0) << run.err;
  ASSERT_TRUE(side.count(1) && side.count(9) && side.count(29));
  EXPECT_NEAR(side[1], 0.0f, 0.2f) << "behind the truck";
  EXPECT_GT(std::abs(side[9]), 3.0f) << "swung round to a side";
  EXPECT_NEAR(side[29], 0.0f, 0.3f) << "sprung back";
}

// The right stick looks round as far as it is pushed, and so do two fingers dragged where no
// pad or button is; one finger alone does not. Centred or let go, the camera comes back.
TEST(WindowTest, TheRightStickAndATwoFingerDragLookRound) {
  WindowRun run;
  VirtualController pad;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend&) {
    switch (frame) {
      case 1:
        pad.plug();
        break;
      case 4: pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 16384); break;
      case 6: pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); break;
      case 14: pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0); break;
      case 36:
        pad.unplug();
        pushFinger(1, 560, 360, true, 1280, 720);
        pushFinger(2, 700, 360, true, 1280, 720);
        break;
      case 37: pushFingerMove(1, 800, 370, 1280, 720); pushFingerMove(2, 940, 370, 1280, 720); break;
      case 45: pushFinger(1, 800, 370, false, 1280, 720); pushFinger(2, 940, 370, false, 1280, 720); break;
      case 66: pushFinger(3, 560, 360, true, 1280, 720); break;
      case 67: pushFingerMove(3, 900, 360, 1280, 720); break;
      case 70: pushFinger(3, 900, 360, false, 1280, 720); break;
      default: break;
    }
  };
  std::map<int64_t, float> side, orbit;
  const WindowRun::Hook sides = recordSide(side);
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend& fe) {
    sides(frame, engine, fe);
    orbit[frame] = engine.input().axisRaw("Orbit");
  };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "72", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_NEAR(orbit[5], (0.5f - VehicleControls::kStickDeadZone) / (1.0f - VehicleControls::kStickDeadZone), 0.01f)
      << "half a push, less than half the swing";
  EXPECT_EQ(orbit[7], 1.0f);
  EXPECT_LT(side[13], -3.0f) << "swung round as E swings it, the eye to the left to look right";
  EXPECT_EQ(orbit[14], 0.0f);
  EXPECT_NEAR(side[35], 0.0f, 0.3f) << "the centred stick lets it spring back";
  EXPECT_EQ(orbit[37], 1.0f) << "two fingers dragged a long way right";
  EXPECT_LT(side[44], -3.0f);
  EXPECT_EQ(orbit[45], 0.0f);
  EXPECT_NEAR(side[65], 0.0f, 0.3f) << "let go, it springs back";
  EXPECT_EQ(orbit[67], 0.0f) << "one finger does not look round";
}

// R and the controller's Y press the button bound to raising; F and the shoulder press the one
// bound to lowering, which is not yet usable and so says why; T does nothing while its button is
// hidden; a key given to an action in the store presses in place of the default.
TEST(WindowTest, WorkKeysAndControllerButtonsPressTheButtonBoundToThem) {
  WindowRun run;
  VirtualController pad;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      case 1:
        pad.plug();
        break;
      case 3: pushKey(SDLK_r, true); pushKey(SDLK_r, false); break;             // 1
      case 5: pushKey(SDLK_f, true); pushKey(SDLK_f, false); break;             // 2, refused
      case 7: pushKey(SDLK_t, true); pushKey(SDLK_t, false); break;             // hidden
      case 9: pad.button(SDL_CONTROLLER_BUTTON_Y, 1); break;  // 3
      case 11: pad.button(SDL_CONTROLLER_BUTTON_Y, 0); break;
      case 13: pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1); break;  // 4, refused
      case 15:
        pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
        engine.store().setInt("Set.Key.Raise", SDLK_k);
        break;
      case 17: pushKey(SDLK_r, true); pushKey(SDLK_r, false); break;  // no longer
      case 19: pushKey(SDLK_k, true); pushKey(SDLK_k, false); break;  // 5
      case 21:
        pad.unplug();
        break;
      default: break;
    }
  };
  std::map<int64_t, int32_t> saved;
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) { saved[frame] = engine.store().getInt("Saved"); };
  ASSERT_EQ(run.run({"--scene", "Drive", "--frames", "23", "--fixed-dt", "0.05"}), 0) << run.err;
  EXPECT_EQ(saved[3], 1) << "R";
  EXPECT_EQ(saved[5], 2) << "F, refused";
  EXPECT_EQ(saved[7], 2) << "T, hidden";
  EXPECT_EQ(saved[10], 3) << "Y";
  EXPECT_EQ(saved[14], 4) << "the right shoulder, refused";
  EXPECT_EQ(saved[17], 4) << "R, now bound to nothing";
  EXPECT_EQ(saved[19], 5) << "K, given to raising";
  EXPECT_EQ(run.frameTimes.size(), 23u) << "no hidden or refusing button ran its click";
}

TEST(WindowTest, TheSteeringWheelTurnsWithTheFingerAndSpringsBack) {
  WindowRun run;
  // The wheel's centre at 1280x720 is (215, 505); the finger takes it right of the centre
  // and sweeps a quarter turn clockwise to below it.
  run.beforeFrame = [](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 0) setControlMode(engine, ControlMode::SteeringWheel);
    if (frame == 5) pushFinger(4, 315, 505, true, 1280, 720);
    if (frame == 6) pushFingerMove(4, 286, 576, 1280, 720);
    if (frame == 7) pushFingerMove(4, 215, 605, 1280, 720);
    if (frame == 9) pushFinger(4, 215, 605, false, 1280, 720);
  };
  std::map<int64_t, float> steer;
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    steer[frame] = engine.input().axisRaw("Horizontal");
  };
  const std::string shot = file("wheel.png");
  const int status = run.run({"--scene", "Drive", "--frames", "16", "--fixed-dt", "0.05", "--screenshot", shot});
  ASSERT_EQ(status, 0) << run.err;
  EXPECT_NEAR(steer[7], 0.5f, 0.02f);
  EXPECT_NEAR(steer[8], 0.5f, 0.02f) << "held, it stays where the finger put it";
  EXPECT_LT(steer[10], steer[8]);
  EXPECT_EQ(steer[15], 0.0f);
  // The wheel is drawn in place of the left and right pads.
  const PixelImage img = readPng(shot);
  const uint8_t* rim = img.at(108, 612);  // down and left of the centre, clear of spokes and mark
  EXPECT_LT(rim[0] + rim[1] + rim[2], 200);
  const uint8_t* leftPad = img.at(125, 595);  // inside the wheel: its see-through middle
  EXPECT_GT(leftPad[1], 60);
}

// At rest the wheel's light mark is at its top; steered to full lock it is at the bottom.
TEST(WindowTest, TheSteeringWheelShowsKeyboardSteering) {
  WindowRun run;
  run.beforeFrame = [](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 0) setControlMode(engine, ControlMode::SteeringWheel);
    if (frame == 3) pushKey(SDLK_RIGHT, true);
  };
  float share = 0.0f;
  run.afterPresent = [&](int64_t, Engine& engine, DesktopFrontend&) {
    if (const GameObject* truck = engine.findPath("Truck"))
      if (const Vehicle* v = truck->get<Vehicle>()) share = v->state.steeringShare;
  };
  const std::string shot = file("wheel-keys.png");
  const int status = run.run({"--scene", "Drive", "--frames", "12", "--fixed-dt", "0.05", "--screenshot", shot});
  ASSERT_EQ(status, 0) << run.err;
  EXPECT_EQ(share, 1.0f);
  const PixelImage img = readPng(shot);
  const auto light = [&](int x, int y) {
    const uint8_t* p = img.at(x, y);
    return p[0] + p[1] + p[2];
  };
  EXPECT_GT(light(215, 657), light(215, 353) + 150) << "the mark turned round to the bottom";
}

// ---------------------------------------------------------------- advertising

// The advertising network's visible state, as the front end sees it.
class FakeAds final : public AdScreen {
 public:
  std::vector<BannerView> shown;
  std::optional<FullScreenAdView> full;
  int bannerPresses = 0, closes = 0;
  std::vector<BannerView> banners() const override { return shown; }
  std::optional<FullScreenAdView> fullScreen() const override { return full; }
  void bannerPressed(size_t) override { ++bannerPresses; }
  void closePressed() override {
    ++closes;
    full.reset();
  }
};

// At 1280x720: the bottom banner spans x 480..800 over the bottom 50 points; the close control
// of a full-screen advertisement is centred at (980, 132).
TEST(WindowTest, AdvertisementsTakeThePressesThatLandOnThem) {
  WindowRun run;
  const std::string trace = file("ads.jsonl");
  FakeAds fake;
  FakeAds* ads = &fake;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    switch (frame) {
      case 0:
        fe.showAdsOf(ads);
        ads->shown.push_back(BannerView{BannerSlot::Bottom, {320.0f, 50.0f}, "Cement by the tonne"});
        break;
      case 2: pushMouse(640, 700, true); pushMouse(640, 700, false); break;
      case 3: ads->full = FullScreenAdView{FullScreenAdView::Kind::RewardedVideo, "Diggers", 0.3f, false, "Reward in 3"}; break;
      case 4:
        pushMouse(kPlayX, kPlayY, true), pushMouse(kPlayX, kPlayY, false);  // covered
        pushMouse(980, 132, true), pushMouse(980, 132, false);              // cannot close yet
        pushKey(SDLK_RETURN, true);                                           // taken by the ad
        break;
      case 6: ads->full->closable = true; break;
      case 7: pushKey(SDLK_ESCAPE, true); break;
      case 9: pushMouse(kPlayX, kPlayY, true), pushMouse(kPlayX, kPlayY, false); break;
      default: break;
    }
  };
  ASSERT_EQ(run.run({"--frames", "12", "--trace", trace}), 0) << run.err;
  EXPECT_EQ(ads->bannerPresses, 1);
  EXPECT_EQ(ads->closes, 1) << "Escape closed it once it could be closed; nothing else did";
  EXPECT_EQ(traceValues(trace, "store", ""), (std::vector<std::string>{"1"})) << "only the press after it closed";
  EXPECT_TRUE(traceValues(trace, "quit", "").empty()) << "the ad took the Escape key";
}

// ---------------------------------------------------------------- screenshots

struct Rgb {
  int r, g, b;
};
Rgb at(const PixelImage& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// Pixels in the box that are near white.
int whiteIn(const PixelImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near(at(img, x, y), {255, 255, 255}, 30);
  return n;
}

PixelImage shoot(const std::string& name, int w, int h, GlApi api, WindowRun::Hook setUp = {}) {
  WindowRun run;
  run.window.width = w;
  run.window.height = h;
  run.window.api = api;
  const std::string shot = file(name);
  fs::remove(shot);
  // Under X the pointer may rest over the PLAY button; the looks asked for here are unhovered.
  run.beforeFrame = [setUp](int64_t frame, Engine& engine, DesktopFrontend& fe) {
    if (frame == 0) SDL_WarpMouseInWindow(fe.window().sdl(), 2, 2);
    if (frame == 1) pushMouseMove(2, 2);
    if (setUp) setUp(frame, engine, fe);
  };
  EXPECT_EQ(run.run({"--frames", "3", "--screenshot", shot}), 0) << run.err;
  return readPng(shot);
}

struct ShotCase {
  const char* name;
  GlApi api;
  int w, h;
  // Window points of: a spot on the PLAY button clear of its label, the label's box, the
  // settings button's centre (top-right corner), the title's box.
  int playX, playY;
  int labelX0, labelY0, labelX1, labelY1;
  int settingsX, settingsY;
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ScreenshotTest : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ScreenshotTest, ShowsTheMenuOverTheWorld) {
  const ShotCase c = GetParam();
  const PixelImage img = shoot(std::string(c.name) + ".png", c.w, c.h, c.api);
  ASSERT_EQ(img.width, c.w);
  ASSERT_EQ(img.height, c.h);
  EXPECT_TRUE(near(at(img, c.playX, c.playY), {216, 58, 46}, 14)) << "PLAY button fill";
  EXPECT_GT(whiteIn(img, c.labelX0, c.labelY0, c.labelX1, c.labelY1), 40) << "PLAY label";
  EXPECT_TRUE(near(at(img, c.settingsX - 20, c.settingsY), {51, 51, 51}, 30)) << "settings button in the corner";
  const Rgb sky = at(img, 10, 10), ground = at(img, c.w - 30, c.h - 30);
  EXPECT_GT(sky.b, sky.r + 40) << "sky";
  EXPECT_GT(ground.g, ground.r + 10) << "grass";
  EXPECT_GT(ground.g, ground.b + 10) << "grass";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenshotTest,
    ::testing::Values(ShotCase{"core_1280x720", GlApi::Core33, 1280, 720, 510, 300, 560, 295, 720, 345, 1205, 75},
                      ShotCase{"es_1280x720", GlApi::Es30, 1280, 720, 510, 300, 560, 295, 720, 345, 1205, 75},
                      // scale 0.625: the centre and the corner keep their places, nothing stretches
                      ShotCase{"core_800x600", GlApi::Core33, 800, 600, 319, 263, 350, 259, 450, 291, 753, 47}),
    [](const auto& shot) { return std::string(shot.param.name); });

TEST(ScreenshotTest, AButtonLightensUnderTheMouseAndDarkensWhileHeld) {
  const Rgb normal{216, 58, 46};
  const PixelImage hovered = shoot("hovered.png", 1280, 720, GlApi::Core33, [](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 2) pushMouseMove(kPlayX, kPlayY);
  });
  const Rgb h = at(hovered, 510, 300);
  EXPECT_GT(h.g, normal.g + 20) << "lighter";
  const PixelImage held = shoot("held.png", 1280, 720, GlApi::Core33, [](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 2) pushMouse(kPlayX, kPlayY, true);
  });
  EXPECT_TRUE(near(at(held, 510, 300), {173, 46, 37}, 12)) << "the pressed colour (0.8 of the image)";
}

TEST(ScreenshotTest, OpenGlEsDrawsTheSameFrameAsCore) {
  const PixelImage core = shoot("same_core.png", 640, 360, GlApi::Core33);
  const PixelImage es = shoot("same_es.png", 640, 360, GlApi::Es30);
  ASSERT_EQ(core.pixels.size(), es.pixels.size());
  double diff = 0.0;
  for (size_t i = 0; i < core.pixels.size(); ++i) diff += std::abs(int(core.pixels[i]) - int(es.pixels[i]));
  EXPECT_LT(diff / static_cast<double>(core.pixels.size()), 1.0);
}

// The truck's shadow on the Drive fixture: shapes that cast only ever darken what they hide
// from the sun, and they darken a good part of the ground under the truck.
TEST(ScreenshotTest, CastersOnlyDarkenTheGroundTheyHideFromTheSun) {
  auto shot = [](const std::string& name, bool cast) {
    WindowRun run;
    run.window.width = 640;
    run.window.height = 360;
    run.beforeFrame = [cast](int64_t frame, Engine& engine, DesktopFrontend&) {
      if (frame != 0 || cast) return;
      auto noShadows = [](auto& self, GameObject& o) -> void {
        for (const auto& c : o.components())
          if (auto* s = dynamic_cast<Shape*>(c.get())) s->castShadow = false;
        for (GameObject* child : o.children()) self(self, *child);
      };
      for (GameObject* root : engine.roots()) noShadows(noShadows, *root);
    };
    const std::string path = file(name);
    fs::remove(path);
    EXPECT_EQ(run.run({"--scene", "Drive", "--frames", "3", "--fixed-dt", "0.05", "--screenshot", path}), 0) << run.err;
    return readPng(path);
  };
  const PixelImage lit = shot("no_casters.png", false), shaded = shot("casters.png", true);
  ASSERT_EQ(lit.pixels.size(), shaded.pixels.size());
  int darker = 0, lighter = 0;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x) {
      const Rgb a = at(lit, x, y), b = at(shaded, x, y);
      const int change = (b.r + b.g + b.b) - (a.r + a.g + a.b);
      darker += change < -6;
      lighter += change > 2;
    }
  EXPECT_GT(darker, 800) << "the truck's shadow";
  EXPECT_EQ(lighter, 0);
}

TEST(ScreenshotTest, BannersSitAtTheirSlotAndAFullScreenAdvertisementCoversEverything) {
  const BannerView banner{BannerSlot::Top, {0.0f, 60.0f}, "Cement by the tonne"};  // smart: full width
  FakeAds bannerOnly;
  bannerOnly.shown = {banner};
  const PixelImage withBanner = shoot("banner_1280x720.png", 1280, 720, GlApi::Core33,
                                      [&](int64_t frame, Engine&, DesktopFrontend& fe) {
                                        if (frame == 0) fe.showAdsOf(&bannerOnly);
                                      });
  EXPECT_TRUE(near(at(withBanner, 1000, 30), {247, 247, 242}, 10)) << "the banner spans the top";
  EXPECT_FALSE(near(at(withBanner, 1000, 70), {247, 247, 242}, 10)) << "and is 60 high";

  FakeAds video;
  video.shown = {banner};
  video.full = FullScreenAdView{FullScreenAdView::Kind::RewardedVideo, "Diggers of the year", 0.4f, true, "Close"};
  const PixelImage full = shoot("ad_1280x720.png", 1280, 720, GlApi::Core33, [&](int64_t frame, Engine&, DesktopFrontend& fe) {
    if (frame == 0) fe.showAdsOf(&video);
  });
  EXPECT_TRUE(near(at(full, 20, 200), {5, 5, 8}, 12)) << "the game behind is covered";
  EXPECT_TRUE(near(at(full, 1000, 30), {5, 5, 8}, 20)) << "and so is the banner";
  EXPECT_TRUE(near(at(full, 640, 400), {41, 51, 71}, 12)) << "the card";
  EXPECT_GT(whiteIn(full, 890, 100, 1070, 164), 1000) << "the close control";
}

TEST(WindowTest, NoDisplayIsABadStartWithItsReason) {
  const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  WindowRun run;
  const int status = run.run({"--frames", "2"});
  setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(run.err.rfind("roadcrew: cannot open the window: no video system", 0), 0u) << run.err;
}

// A screenshot that would replace something other than a file, or can never be written, is
// refused before the run (status 2) and the thing is left alone; one that fails at the end is
// lost output (status 3).
TEST(ScreenshotTest, AnUnwritableFileFailsTheRunWithItsReason) {
  std::ofstream(file("plain")) << "not a folder";
  const std::string folder = file("shots");
  fs::create_directories(folder);
  const std::pair<std::string, std::string> refused[] = {
      {folder, " is a folder; it would not be replaced"},
      {file("plain") + "/shot.png", " cannot be examined (Not a directory); it would not be replaced"},
  };
  for (const auto& [shot, reason] : refused) {
    WindowRun run;
    EXPECT_EQ(run.run({"--frames", "2", "--screenshot", shot}), 2);
    EXPECT_EQ(run.err, "roadcrew: --screenshot " + shot + reason + "\n");
  }
  EXPECT_TRUE(fs::is_empty(folder));

  const std::string shot = folder + "/shot.png";
  WindowRun run;
  run.beforeFrame = [&](int64_t frame, Engine&, DesktopFrontend&) {
    if (frame == 1) fs::remove(folder);
  };
  EXPECT_EQ(run.run({"--frames", "2", "--screenshot", shot}), 3);
  EXPECT_NE(run.err.find("cannot write the screenshot " + shot + ": No such file or directory"), std::string::npos)
      << run.err;
}

// Programs linked once are kept and loaded by later runs, which draw the very same frame; a kept
// file that is damaged, or a folder that cannot be made, only means compiling again.
TEST(ScreenshotTest, KeptProgramsDrawTheSameFrameAndDamagedOnesAreMadeAgain) {
  const char* before = std::getenv("ROADCREW_CACHE");
  const std::string previous = before ? before : "";
  auto shot = [](const fs::path& cache, const std::string& name) {
    setenv("ROADCREW_CACHE", cache.c_str(), 1);
    WindowRun run;
    run.window.width = 320;
    run.window.height = 180;
    const std::string path = file(name);
    fs::remove(path);
    EXPECT_EQ(run.run({"--scene", "Drive", "--frames", "2", "--fixed-dt", "0.05", "--screenshot", path}), 0) << run.err;
    return readPng(path).pixels;
  };
  // Each file's bytes and when it was written: a file written again with the same bytes counts
  // as written.
  auto contents = [](const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::string bytes(static_cast<size_t>(fs::file_size(e.path())), '\0');
      std::ifstream(e.path(), std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      files[e.path()] = std::to_string(fs::last_write_time(e.path()).time_since_epoch().count()) + '@' + bytes;
    }
    return files;
  };
  const fs::path cache = outDir() / "programs";
  fs::remove_all(cache);

  const auto compiled = shot(cache, "programs_compiled.png");
  ASSERT_FALSE(compiled.empty());
  const auto kept = contents(cache);
  ASSERT_GE(kept.size(), 2u) << "the shapes' and the interface's programs at least";
  for (const auto& [path, bytes] : kept) EXPECT_EQ(path.extension(), ".bin") << "no part files left";

  EXPECT_TRUE(shot(cache, "programs_loaded.png") == compiled) << "the same frame";
  EXPECT_TRUE(contents(cache) == kept) << "loaded, not written again";

  // One file with a byte changed inside the driver's part, one cut short.
  std::map<fs::path, std::string> damaged;
  for (const auto& [path, stamped] : kept) {
    damaged[path] = stamped.substr(stamped.find('@') + 1);
    if (damaged.size() == 2) break;
  }
  damaged.begin()->second[damaged.begin()->second.size() / 2] ^= 0x5a;
  std::next(damaged.begin())->second.resize(std::next(damaged.begin())->second.size() / 2);
  for (const auto& [path, bytes] : damaged) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const auto broken = contents(cache);
  EXPECT_TRUE(shot(cache, "programs_damaged.png") == compiled) << "the same frame";
  const auto remade = contents(cache);
  ASSERT_EQ(remade.size(), kept.size());
  for (const auto& [path, stamped] : broken)
    EXPECT_EQ(remade.at(path) != stamped, damaged.count(path) == 1) << path << ": only damaged files are made again";
  EXPECT_TRUE(shot(cache, "programs_remade.png") == compiled) << "the same frame";
  EXPECT_TRUE(contents(cache) == remade) << "what was made again is good";

  // What sources since changed left behind goes at the next start; a file another driver made,
  // a link, a folder and whatever is not named as ours stay.
  const std::string good = kept.begin()->second.substr(kept.begin()->second.find('@') + 1);
  auto madeBy = [](std::string bytes, const std::string& driver) {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 8, sizeof n);
    bytes.resize(bytes.size() - sizeof(uint64_t));
    bytes.replace(12, n, driver);
    n = static_cast<uint32_t>(driver.size());
    std::memcpy(bytes.data() + 8, &n, sizeof n);
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
  };
  auto put = [](const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
  put(cache / "00000000000000aa.bin", good);
  put(cache / "00000000000000bb.bin", std::string(64, 'x'));
  put(cache / "00000000000000cc.bin", madeBy(good, "Another vendor\nAnother renderer\n1.0"));
  put(cache / "notes.txt", good);
  fs::create_directory(cache / "00000000000000dd.bin");
  const fs::path outside = outDir() / "programs_outside.bin";
  put(outside, good);
  fs::create_symlink(outside, cache / "00000000000000ee.bin");
  EXPECT_TRUE(shot(cache, "programs_pruned.png") == compiled) << "the same frame";
  EXPECT_FALSE(fs::exists(cache / "00000000000000aa.bin")) << "no current program is made from it";
  EXPECT_FALSE(fs::exists(cache / "00000000000000bb.bin")) << "damaged";
  for (const char* stays : {"00000000000000cc.bin", "notes.txt", "00000000000000dd.bin"})
    EXPECT_TRUE(fs::exists(cache / stays)) << stays;
  EXPECT_TRUE(fs::is_symlink(cache / "00000000000000ee.bin"));
  EXPECT_TRUE(fs::exists(outside));
  for (const auto& [path, stamped] : remade) EXPECT_TRUE(fs::exists(path)) << path;

  const fs::path blocker = outDir() / "programs_blocker";
  std::ofstream(blocker) << "a file, not a folder";
  EXPECT_TRUE(shot(blocker / "programs", "programs_nowhere.png") == compiled) << "the same frame";

  if (before) setenv("ROADCREW_CACHE", previous.c_str(), 1);
  else unsetenv("ROADCREW_CACHE");
}

}  // namespace
}  // namespace rc::testing
