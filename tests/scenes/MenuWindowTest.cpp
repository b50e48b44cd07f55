// The game's menu screens drawn in a real window at three sizes: what looks chosen is what is
// chosen. The screenshots stay in the test's temporary folder for a look.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

#include "../platform/render/PngRead.h"
#include "../platform/render/WindowRun.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace rc::testing {
namespace {

namespace fs = std::filesystem;

struct Size {
  int w, h;
};
// The first size is 16:9 and shows the canvas at scale 1. The other two are 4:3 and share a canvas
// of 1280 x 960, at scales 0.625 and 0.5.
constexpr Size kSizes[] = {{1280, 720}, {800, 600}, {640, 480}};

// A screenshot of the scene after a few frames on a fresh store; `press` is pressed on frame 3.
PixelImage shoot(const std::string& scene, Size size, const std::string& press = "") {
  // The process id keeps test processes that run side by side out of each other's folder.
  const fs::path dir = fs::path(::testing::TempDir()) / ("roadcrew-menus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The name carries scene and size but not the pressed button, so a later shot of the same scene
  // and size replaces the earlier file. That is why the image is read back before returning.
  const std::string name = scene + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
  const std::string shot = (dir / name).string();
  WindowRun run;
  run.window.width = size.w;
  run.window.height = size.h;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame != 3 || press.empty()) return;
    GameObject* o = engine.findPath(press);
    ASSERT_TRUE(o) << press;
    // The result is not checked, because a refused press is a valid subject too: the locked level
    // test presses a button in order to see the refusal.
    engine.press(o->require<Button>());
  };
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must return
  // an image. The press on frame 3 leaves several of the 12 frames for the screen to change before
  // the run ends.
  EXPECT_EQ(run.run({"--scenes", RC_SCENES, "--scene", scene, "--frames", "12", "--ad-latency", "1", "--screenshot",
                     shot}),
            0)
      << run.err;
  return readPng(shot);
}

// A canvas point (y up from the bottom-left) in window pixels: the canvas keeps 1280 wide or
// 720 high and grows along the window's longer side.
struct Fit {
  // scale must be declared before canvasH, whose initialiser reads it.
  float scale, canvasH;
  int windowH;
  // The smaller ratio wins, so the whole 1280 x 720 area stays visible. For 640 x 480 that is
  // min(0.5, 0.667) = 0.5, which makes the canvas 480 / 0.5 = 960 high.
  explicit Fit(Size s) : scale(std::min(s.w / 1280.0f, s.h / 720.0f)), canvasH(s.h / scale), windowH(s.h) {}
  const uint8_t* at(const PixelImage& img, float x, float y) const {
    // Image rows count down from the top, so y is flipped. At 640 x 480 the canvas point (190,
    // 595) becomes column 95 and row int(480 - 297.5) = 182. y must be above 0, as 0 would give
    // the row just past the last one.
    return img.at(int(x * scale), int(windowH - y * scale));
  }
};

// These four tests read the first three bytes of a pixel and exclude one another, so a pixel
// passes at most one of them. The bounds are ranges, so a slightly different shade still counts.
bool yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 70; }
bool dark(const uint8_t* p) { return p[0] < 90 && p[1] < 90 && p[2] < 100; }
bool white(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool red(const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 80; }

// Shoots the scene at every size and hands `check` the canvas point reader and the fit.
using Pixel = std::function<const uint8_t*(float x, float y)>;
void atEverySize(const std::string& scene, const std::string& press,
                 const std::function<void(const Pixel&, const Fit&)>& check) {
  for (Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const PixelImage img = shoot(scene, size, press);
    // The size must be right before any probing, since Fit works out its points from the requested
    // size and not from the image. A failure here also skips the remaining sizes.
    ASSERT_EQ(img.width, size.w);
    ASSERT_EQ(img.height, size.h);
    const Fit fit(size);
    // The reader refers to img and fit, which live for one round of the loop, so check must not
    // keep it or the pointers it returns.
    check([&](float x, float y) { return fit.at(img, x, y); }, fit);
  }
}

TEST(MenuWindow, TheSoundButtonOfTheStoredSettingLooksChosen) {
  atEverySize("MainMenu", "", [](const Pixel& px, const Fit&) {
    // Bottom-left panel: ON spans canvas x 40..230, OFF 240..430, both y 40..98 from the bottom.
    EXPECT_TRUE(yellow(px(260, 90))) << "a fresh store is muted: OFF is chosen";
    // Both probes sit 20 units in from the left edge of their button and 8 below its top: 260 -
    // 240 and 60 - 40 across, 98 - 90 down.
    EXPECT_TRUE(dark(px(60, 90))) << "and ON is not";
  });
}

TEST(MenuWindow, TheLevelScreenOpensWithLevelOneFramedAndPlayUsable) {
  atEverySize("LevelSelection", "", [](const Pixel& px, const Fit& fit) {
    // Level 1 is centred at canvas (190, middle + 115); its frame's ring runs 77..83 out.
    EXPECT_TRUE(white(px(190 - 80, fit.canvasH / 2 + 115))) << "level 1 wears the frame";
    EXPECT_TRUE(yellow(px(500, 40))) << "PLAY is drawn usable, not greyed out";
  });
}

TEST(MenuWindow, TheSettingsScreenOpensOverTheMainMenu) {
  // The offsets are taken from the middle of the canvas because its height differs with the
  // window: middle is 330 at 1280 x 720 and 450 at the two 4:3 sizes.
  atEverySize("MainMenu", "Canvas/Settings", [](const Pixel& px, const Fit& fit) {
    // The card is 1160 x 460, 30 below the middle, clear of the top banner; BACK sits 30 above
    // its bottom edge, 76 high.
    const float middle = fit.canvasH / 2 - 30;
    // The card reaches 230 below its middle, so BACK spans -200 to -124 and -162 is its centre
    // line. The 110 to the right moves the probe away from the centre of the button.
    EXPECT_TRUE(yellow(px(640 + 110, middle - 162))) << "BACK is drawn";
    // The card's left edge is at 640 - 580 = 60, so x = 62 is 2 units inside it. At scale 0.5 that
    // is a single pixel.
    EXPECT_TRUE(yellow(px(640 - 578, middle))) << "the card's border";
    // The same column, 60 above the card's top edge at +230.
    EXPECT_FALSE(yellow(px(640 - 578, middle + 290))) << "the card ends below the banner";
    EXPECT_FALSE(yellow(px(640, middle - 40))) << "PLAY is covered";
  });
}

// Escape on the settings screen goes back to the menu under it, and only then opens the exit
// question.
TEST(MenuWindow, EscapeClosesTheSettingsScreenFirst) {
  WindowRun run;
  std::map<int64_t, std::pair<bool, bool>> shown;  // settings, exit question
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 3) engine.press(engine.findPath("Canvas/Settings")->require<Button>());
    // Escape is released between the two presses, so the second arrives as a new key press and not
    // as one held down.
    if (frame == 6 || frame == 9) pushKey(SDLK_ESCAPE, true);
    if (frame == 7 || frame == 10) pushKey(SDLK_ESCAPE, false);
  };
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    // Recorded after each frame is drawn, so the checks further down can pick the frame after each
    // input: 4 for the press on 3, 7 and 10 for the Escapes on 6 and 9.
    shown[frame] = {engine.findPath("SettingsScreen/Screen")->live(), engine.findPath("Canvas/ExitPanel")->live()};
  };
  ASSERT_EQ(run.run({"--scenes", RC_SCENES, "--scene", "MainMenu", "--frames", "12"}), 0) << run.err;
  EXPECT_EQ(shown[4], std::make_pair(true, false));
  EXPECT_EQ(shown[7], std::make_pair(false, false)) << "Escape closed the settings, nothing else";
  EXPECT_EQ(shown[10], std::make_pair(false, true)) << "then Escape asks about leaving";
}

// Settings chosen in one run are there in the next, from the settings file.
TEST(MenuWindow, SettingsChosenOnTheScreenAreThereAfterARestart) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("roadcrew-menus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string store = (dir / "settings-restart.db").string();
  // A file left by an earlier run could already hold these choices; without it, one press on each
  // row starts from the defaults.
  fs::remove(store);
  const std::string rows = "SettingsScreen/Screen/Card/";
  WindowRun first;
  first.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    const auto press = [&](const std::string& path) { engine.press(engine.findPath(path)->require<Button>()); };
    // The screen is opened a frame before its rows are pressed, and each row gets a frame of its
    // own.
    if (frame == 3) press("Canvas/Settings");
    if (frame == 4) press(rows + "CameraDistance/Value");
    if (frame == 5) press(rows + "ReducedMotion/Value");
  };
  ASSERT_EQ(first.run({"--scenes", RC_SCENES, "--scene", "MainMenu", "--store", store, "--frames", "8"}), 0) << first.err;
  WindowRun second;
  std::string distance, motion;
  // This run only opens the screen and changes nothing, so the labels it reads must come from the
  // file the first run wrote.
  second.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame == 2) engine.press(engine.findPath("Canvas/Settings")->require<Button>());
  };
  second.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    if (frame != 3) return;
    distance = engine.findPath(rows + "CameraDistance/Value/Label")->require<Text>().text();
    motion = engine.findPath(rows + "ReducedMotion/Value/Label")->require<Text>().text();
  };
  ASSERT_EQ(second.run({"--scenes", RC_SCENES, "--scene", "MainMenu", "--store", store, "--frames", "5"}), 0) << second.err;
  EXPECT_EQ(distance, "FAR");
  EXPECT_EQ(motion, "ON");
}

// The touch layout page: its rows store the layout and the steering choice, the preview follows
// them, and Escape closes the page back onto the settings.
TEST(MenuWindow, TheTouchLayoutPageStoresItsChoicesAndThePreviewFollows) {
  const std::string page = "TouchScreen/Screen/Card/";
  WindowRun run;
  float accelerateX = 0.0f, wheelX = 0.0f;
  // Each flag starts at the opposite of what is expected, so the test fails if the frame that
  // fills it is not reached.
  bool leftShown = true, wheelShown = false;
  std::map<std::string, int32_t> stored;
  std::pair<bool, bool> open{false, false};
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    const auto press = [&](const std::string& path) { engine.press(engine.findPath(path)->require<Button>()); };
    if (frame == 2) press("Canvas/Settings");
    if (frame == 3) press("SettingsScreen/Screen/Card/TouchLayout");
    if (frame == 4) press(page + "LeftHanded/Value");
    if (frame == 5) press(page + "ControlMode/Value");
    if (frame == 8) pushKey(SDLK_ESCAPE, true);
    if (frame == 9) pushKey(SDLK_ESCAPE, false);
  };
  run.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    // Two frames after the last choice and one before Escape, so the preview has followed both
    // rows and the page is still open.
    if (frame == 7) {
      accelerateX = engine.findPath(page + "Preview/Accelerate")->require<UIRect>().position.x;
      GameObject* wheel = engine.findPath(page + "Preview/Wheel");
      wheelShown = wheel->live();
      wheelX = wheel->require<UIRect>().position.x;
      leftShown = engine.findPath(page + "Preview/Left")->live();
      // Read during the run, as the store is in memory and leaves no file to look at afterwards.
      for (const char* key : {"Set.LeftHanded", "MyControl"}) stored[key] = engine.store().getInt(key);
    }
    if (frame == 11) open = {engine.findPath("TouchScreen/Screen")->live(), engine.findPath("SettingsScreen/Screen")->live()};
  };
  ASSERT_EQ(run.run({"--scenes", RC_SCENES, "--scene", "MainMenu", "--store", ":memory:", "--frames", "12"}), 0) << run.err;
  EXPECT_EQ(stored["Set.LeftHanded"], 1);
  EXPECT_EQ(stored["MyControl"], 0) << "the wheel, stored as the pause panel stores it";
  EXPECT_LT(accelerateX, 0.0f) << "the pedals are drawn on the left";
  EXPECT_TRUE(wheelShown);
  EXPECT_GT(wheelX, 0.0f) << "and the wheel on the right";
  EXPECT_FALSE(leftShown) << "no steering pads with the wheel";
  EXPECT_EQ(open, std::make_pair(false, true));
}

// Levels 1 to 3 open: the screen opens on 3; the Left key moves to 2, a controller's d-pad
// right back to 3, and its A button plays (the loading overlay comes up).
TEST(MenuWindow, KeysAndAControllerMoveTheLevelChoiceAndPlayIt) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("roadcrew-menus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string trace = (dir / "choice.jsonl").string();
  WindowRun run;
  VirtualController pad;
  run.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      // Two stored levels open a third: the keys count from 0, so Level0 and Level1 stand for
      // levels 1 and 2, and level 3 becomes the newest one open.
      case 0:
        engine.store().setInt("Level0", 1);
        engine.store().setInt("Level1", 1);
        pad.plug();
        break;
      case 4: pushKey(SDLK_LEFT, true); break;
      case 5: pushKey(SDLK_LEFT, false); break;
      case 8: pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1); break;
      case 9: pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0); break;
      case 12: pad.button(SDL_CONTROLLER_BUTTON_A, 1); break;
      case 13: pad.button(SDL_CONTROLLER_BUTTON_A, 0); break;
      // The controller is unplugged while the run still has frames left, two before its end at 18.
      case 16:
        pad.unplug();
        break;
      default: break;
    }
  };
  ASSERT_EQ(run.run({"--scenes", RC_SCENES, "--scene", "LevelSelection", "--frames", "18", "--trace", trace}), 0)
      << run.err;
  // The lists hold changes, not one value per frame. Level 3's mark is on at the start, goes off
  // with the Left key and returns with the d-pad. Level 2's list has no leading false, though its
  // mark starts off.
  EXPECT_EQ(traceValues(trace, "active", "Canvas/Levels/Level3/Mark"),
            (std::vector<std::string>{"true", "false", "true"}));
  EXPECT_EQ(traceValues(trace, "active", "Canvas/Levels/Level2/Mark"), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(traceValues(trace, "active", "Canvas/AdsLoading"), (std::vector<std::string>{"true"})) << "A pressed PLAY";
}

// The controls page in a window: I is pressed for accelerate, W (accelerate's second key) for
// brake, which swaps it and says so; F11 is refused, a click binds nothing and Escape cancels
// without closing the page; the controller's Y takes the handbrake. The next run, in a level,
// drives by the new keys from the settings file, and restoring the keyboard brings Up back.
TEST(MenuWindow, TheControlsPageRebindsKeysAndButtonsAndTheLevelUsesThem) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("roadcrew-menus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string store = (dir / "controls.db").string();
  // The swap and the label "Left" expected further down depend on default bindings, so the file
  // must not carry over from an earlier run.
  fs::remove(store);
  const std::string page = "ControlsScreen/Screen/Card/";
  // Stricter than a plain press: the button must exist and accept it, so a refused step is
  // reported where it happens.
  const auto press = [](Engine& engine, const std::string& path) {
    GameObject* o = engine.findPath(path);
    ASSERT_TRUE(o) << path;
    EXPECT_TRUE(engine.press(o->require<Button>())) << path;
  };
  const auto text = [&](Engine& engine, const std::string& path) {
    return engine.findPath(page + path)->require<Text>().text();
  };
  int device = -1;
  SDL_Joystick* joy = nullptr;
  std::map<std::string, std::string> seen;
  // The three page flags start opposite to what is expected, so a frame that is not reached shows
  // up as a failure.
  bool pageOpenAfterCancel = false, pageOpenAtEnd = true, settingsOpenAtEnd = false, fullscreen = false;
  WindowRun first;
  first.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      case 0:
        // A virtual controller stands in for hardware. It is attached on frame 0, well before its
        // first button on frame 15, and opened because the button calls need its handle.
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(device);
        break;
      case 2: press(engine, "Canvas/Settings"); break;
      case 3: press(engine, "SettingsScreen/Screen/Card/Controls"); break;
      case 4: press(engine, page + "Rows/Row2/Key1"); break;  // accelerate
      case 5: pushKey(SDLK_i, true); break;
      case 6: pushKey(SDLK_i, false); press(engine, page + "Rows/Row3/Key1"); break;  // brake
      // W is the second key of accelerate, so the two slots trade: brake gets W, and accelerate
      // gets Down, which brake held until now. The second run relies on exactly this.
      case 7: pushKey(SDLK_w, true); pushKey(SDLK_w, false); break;
      // This slot goes on listening through the F11 press on frame 10 and the click on frame 11,
      // until the Escape on frame 12 gives it back its old key.
      case 9: press(engine, page + "Rows/Row0/Key1"); break;  // steer left
      case 10: pushKey(SDLK_F11, true); pushKey(SDLK_F11, false); break;
      case 11: pushMouse(640, 700, true); pushMouse(640, 700, false); break;  // the card's edge
      case 12: pushKey(SDLK_ESCAPE, true); pushKey(SDLK_ESCAPE, false); break;
      case 14: press(engine, page + "Rows/Row4/Pad1"); break;  // handbrake
      case 15: SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_Y, 1); break;
      case 16: SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_Y, 0); break;
      // Nothing is listening any more, since Y bound the handbrake on frame 15, so this Escape
      // reaches the page and closes it.
      case 18: pushKey(SDLK_ESCAPE, true); pushKey(SDLK_ESCAPE, false); break;
      case 20:
        // Closed before it is detached, and both while the run still has frames left.
        SDL_JoystickClose(joy);
        SDL_JoystickDetachVirtual(device);
        break;
      default: break;
    }
  };
  // Each label is read after the frame that changed it was drawn. A reading that is missed leaves
  // an empty string in seen, which fails its comparison.
  first.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend& fe) {
    if (frame == 4) seen["listening"] = text(engine, "Rows/Row2/Key1/Label");
    if (frame == 5) seen["accelerate"] = text(engine, "Rows/Row2/Key1/Label");
    if (frame == 7) seen["swap"] = text(engine, "Toast/Message");
    if (frame == 10) seen["reserved"] = text(engine, "Toast/Message");
    if (frame == 11) seen["after click"] = text(engine, "Rows/Row0/Key1/Label");
    if (frame == 12) {
      seen["cancelled"] = text(engine, "Rows/Row0/Key1/Label");
      pageOpenAfterCancel = engine.findPath("ControlsScreen/Screen")->live();
      // Taken two frames after F11, so a switch to fullscreen would have had time to show.
      fullscreen = fe.window().fullscreen();
    }
    if (frame == 14) seen["pad listening"] = text(engine, "Rows/Row4/Pad1/Label");
    if (frame == 15) seen["handbrake"] = text(engine, "Rows/Row4/Pad1/Label");
    if (frame == 18) {
      pageOpenAtEnd = engine.findPath("ControlsScreen/Screen")->live();
      settingsOpenAtEnd = engine.findPath("SettingsScreen/Screen")->live();
    }
  };
  ASSERT_EQ(first.run({"--scenes", RC_SCENES, "--scene", "MainMenu", "--store", store, "--frames", "22"}), 0)
      << first.err;
  EXPECT_EQ(seen["listening"], "Press a key\u2026");
  EXPECT_EQ(seen["accelerate"], "I");
  EXPECT_EQ(seen["swap"], "Swapped with Accelerate");
  EXPECT_EQ(seen["reserved"], "F11 is the game's own key");
  EXPECT_FALSE(fullscreen) << "F11 pressed while listening is refused, not acted on";
  EXPECT_EQ(seen["after click"], "Press a key\u2026") << "a click binds nothing";
  EXPECT_EQ(seen["cancelled"], "Left");
  EXPECT_TRUE(pageOpenAfterCancel) << "the Escape that cancels does not close the page";
  EXPECT_EQ(seen["pad listening"], "Press a button\u2026");
  EXPECT_EQ(seen["handbrake"], "Y");
  EXPECT_FALSE(pageOpenAtEnd) << "the next Escape closes the page";
  EXPECT_TRUE(settingsOpenAtEnd) << "back onto the settings";

  // A level in a new run, on the same settings file.
  WindowRun second;
  std::map<int64_t, float> vertical;
  std::string restored;
  int32_t storedAfterRestore = 0;
  second.beforeFrame = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    switch (frame) {
      // Each frame releases the last key as it presses the next, so the axis reading of frames 3
      // to 6 belongs to one key each: I, Up, W, Down.
      case 3: pushKey(SDLK_i, true); break;
      case 4: pushKey(SDLK_i, false); pushKey(SDLK_UP, true); break;
      case 5: pushKey(SDLK_UP, false); pushKey(SDLK_w, true); break;
      case 6: pushKey(SDLK_w, false); pushKey(SDLK_DOWN, true); break;
      case 7: pushKey(SDLK_DOWN, false); break;
      // All driving keys are up by frame 7, before the menus open. The way to the controls page
      // then takes one button per frame.
      case 9: press(engine, "Canvas/Hud/Pause"); break;
      case 10: press(engine, "Canvas/Panels/Settings/More"); break;
      case 11: press(engine, "SettingsScreen/Screen/Card/Controls"); break;
      case 12: press(engine, page + "RestoreKeys"); break;
      default: break;
    }
  };
  second.afterPresent = [&](int64_t frame, Engine& engine, DesktopFrontend&) {
    // Raw axis values, so a key reads as a full 1, 0 or -1 in the very frame it goes down, without
    // easing.
    vertical[frame] = engine.input().axisRaw("Vertical");
    if (frame == 12) {
      restored = text(engine, "Rows/Row2/Key1/Label");
      // Read together with the label, to show that restoring changes the stored key as well as the
      // text on the page.
      storedAfterRestore = engine.store().getInt("Set.Key.Accelerate");
    }
  };
  ASSERT_EQ(second.run({"--scenes", RC_SCENES, "--scene", "Game", "--store", store, "--frames", "14"}), 0)
      << second.err;
  EXPECT_EQ(vertical[3], 1.0f) << "I accelerates";
  EXPECT_EQ(vertical[4], 0.0f) << "Up does nothing now";
  EXPECT_EQ(vertical[5], -1.0f) << "W brakes";
  EXPECT_EQ(vertical[6], 1.0f) << "Down took W's place on accelerate";
  EXPECT_EQ(restored, "Up");
  // The store keeps the SDL key code itself, so it can be compared directly with SDLK_UP.
  EXPECT_EQ(storedAfterRestore, SDLK_UP);
}

TEST(MenuWindow, ALockedLevelSaysWhyOnTheCard) {
  atEverySize("LevelSelection", "Canvas/Levels/Level8", [](const Pixel& px, const Fit& fit) {
    // The card hangs from the middle of the canvas, so its bottom edge moves with the window's
    // shape: 360 + 25 - 248 = 137 at 1280 x 720, and 257 at the 4:3 sizes. The probe is 14 above
    // it.
    const float cardBottom = fit.canvasH / 2 + 25 - 248;
    EXPECT_TRUE(red(px(100, cardBottom + 14))) << "the notice covers the hint line";
  });
}

TEST(MenuWindow, TheGarageTellsBeforeBuyThatTheCoinsAreShort) {
  // One press of Right moves from the dump truck to the loader. The store is fresh, so there are
  // no coins, and the tag must show before BUY is pressed at all.
  atEverySize("Mode", "Canvas/Shop/Right", [](const Pixel& px, const Fit&) {
    EXPECT_TRUE(red(px(500, 150))) << "a red tag over BUY: 0 coins do not buy the loader";
  });
}

}  // namespace
}  // namespace rc::testing
