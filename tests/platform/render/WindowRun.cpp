/*
 * A game run happens inside the test process: run swaps in a front end factory whose product wraps
 * the desktop front end and calls the test's hooks around pump and present. From those hooks a
 * test queues made-up SDL events or moves the virtual controller, and the wrapped front end meets
 * them as it would real input. Once the run has ended, traceValues reads back what it traced. The
 * SDL drivers are chosen in a static initialiser at the end, ahead of the first test.
 */
#include "WindowRun.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/App.h"
#include "app/Frontend.h"
#include "platform/core/Engine.h"

namespace rc::testing {
namespace {

// Holds a reference to the WindowRun, which must outlive it.
class HookedFrontend final : public Frontend {
 public:
  HookedFrontend(WindowRun& run, const FrontendOptions& o)
      : run_(run), inner_(std::make_unique<DesktopFrontend>(o, run.window)) {}
  void attach(Engine& engine) override { inner_->attach(engine); }
  bool pump(Engine& engine) override {
    // Called first, so that events pushed by the hook are already queued when the inner front end
    // pumps.
    if (run_.beforeFrame) run_.beforeFrame(frame_, engine, *inner_);
    return inner_->pump(engine);
  }
  double frameTime() override {
    const double dt = inner_->frameTime();
    run_.frameTimes.push_back(dt);
    return dt;
  }
  void present(Engine& engine, bool last) override {
    inner_->present(engine, last);
    if (run_.afterPresent) run_.afterPresent(frame_, engine, *inner_);
    // Counted up only after the hook, so beforeFrame and afterPresent see the same number for one
    // frame.
    ++frame_;
  }

 private:
  WindowRun& run_;
  std::unique_ptr<DesktopFrontend> inner_;
  int64_t frame_ = 0;
};

}  // namespace

std::string renderFixtures() { return std::string(RC_TEST_DIR) + "/platform/render/fixtures"; }

int WindowRun::run(std::vector<std::string> args) {
  // The program name goes first, as in a real argv, and the caller's arguments follow the fixed
  // ones.
  args.insert(args.begin(), {"roadcrew", "--scenes", renderFixtures(), "--store", ":memory:"});
  std::vector<const char*> argv;
  // These pointers refer to the strings in args, which must not change until the run returns.
  for (auto& a : args) argv.push_back(a.c_str());
  // Put back after the run, because the new factory captures this and would otherwise be left
  // pointing at a WindowRun that may be gone.
  FrontendFactory previous = frontendFactory();
  setFrontendFactory([this](const FrontendOptions& o) { return std::make_unique<HookedFrontend>(*this, o); });
  std::ostringstream o, e;
  const int status = runRoadcrew(static_cast<int>(argv.size()), argv.data(), o, e);
  setFrontendFactory(previous);
  // Both texts are replaced by each run, while frameTimes keeps growing if the same WindowRun is
  // run again.
  out = o.str();
  err = e.str();
  return status;
}

void pushMouse(float x, float y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  SDL_PushEvent(&e);
}

void pushMouseMove(float x, float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(x);
  e.motion.y = static_cast<Sint32>(y);
  SDL_PushEvent(&e);
}

namespace {
// SDL gives finger positions as fractions of the window, so points are divided by its size: x 125
// of 1280 becomes about 0.098. All fingers share one touch id and so belong to one touch device.
void pushFingerEvent(Uint32 type, int64_t finger, float x, float y, float w, float h) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x / w;
  e.tfinger.y = y / h;
  e.tfinger.pressure = 1.0f;
  SDL_PushEvent(&e);
}
}  // namespace

void pushFinger(int64_t finger, float x, float y, bool down, float w, float h) {
  pushFingerEvent(down ? SDL_FINGERDOWN : SDL_FINGERUP, finger, x, y, w, h);
}

void pushFingerMove(int64_t finger, float x, float y, float w, float h) {
  pushFingerEvent(SDL_FINGERMOTION, finger, x, y, w, h);
}

void pushKey(int sym, bool down, uint16_t mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  // Looked up from the key symbol, so that code reading either field sees the same key.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void pushWindowEvent(uint32_t windowId, int event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = static_cast<Uint8>(event);
  SDL_PushEvent(&e);
}

// A failed ASSERT leaves only this function; the calling hook and the run carry on with the test
// marked as failed.
void VirtualController::plug() {
  device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device_, 0) << SDL_GetError();
  joystick_ = SDL_JoystickOpen(device_);
  ASSERT_TRUE(joystick_) << SDL_GetError();
}

void VirtualController::unplug() {
  // The destructor also comes here, possibly after the run has shut SDL's joysticks down; the
  // handle is then no longer valid and must not be closed.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  if (joystick_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  // Cleared so that a second unplug, such as the destructor's after an explicit one, does nothing.
  joystick_ = nullptr;
  device_ = -1;
}

// Needs a plugged controller. SDL applies the new value at its next joystick update, not at once.
void VirtualController::button(int button, bool down) {
  SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), button, down ? 1 : 0);
}

void VirtualController::axis(int axis, int16_t value) {
  SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), axis, value);
}

// A file that cannot be opened gives an empty list; a line that is not JSON throws.
std::vector<std::string> traceValues(const std::string& file, const std::string& kind, const std::string& object) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line);
    if (j.value("kind", "") != kind) continue;
    if (!object.empty() && j.value("object", "") != object) continue;
    // A line without a value is returned whole. Strings come without quotes and the rest as JSON
    // text, so 1 and "1" both give 1.
    const auto& v = j.contains("value") ? j["value"] : j;
    out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  }
  return out;
}

}  // namespace rc::testing

namespace {
// Tests never play sound on the machine's speakers. Their windows are SDL's offscreen ones even
// under X: ctest runs them side by side, and on one X display each new window would take the
// focus from the others, which then hold their runs as a player's game does in the background.
// Mesa's libraries stay loaded to the end, so LeakSanitizer can name what they keep (see
// scripts/lsan.supp) instead of reporting it from an unloaded module; absent ones are skipped.
[[maybe_unused]] const bool environment = [] {
  // The final 0 keeps a value already set in the environment, so another driver can still be
  // chosen from outside.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (const char* lib : {"libGL.so.1", "libEGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  return true;
}();
}  // namespace
