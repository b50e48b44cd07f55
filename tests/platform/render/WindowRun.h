#pragma once
// Runs the game in this process with the real window front end, through its command line, with
// hooks around each frame: a test pushes SDL events (clicks, fingers, keys, window events) or
// moves a virtual controller before a frame's pump, and reads the engine after its present.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/DesktopFrontend.h"

namespace rc {
class Engine;
}

namespace rc::testing {

// The fixture scenes of this folder.
std::string renderFixtures();

struct WindowRun {
  using Hook = std::function<void(int64_t frame, Engine& engine, DesktopFrontend& frontend)>;
  Hook beforeFrame;   // frame counts from 0, before its pump
  Hook afterPresent;  // after its present
  WindowOptions window;
  std::vector<double> frameTimes;  // what the front end gave each frame
  std::string out, err;

  // roadcrew with these arguments (--scenes is added); returns the exit status.
  int run(std::vector<std::string> args);
};

// SDL event helpers: window points, y down.
void pushMouse(float x, float y, bool down);
void pushMouseMove(float x, float y);
void pushFinger(int64_t finger, float x, float y, bool down, float windowW, float windowH);
void pushFingerMove(int64_t finger, float x, float y, float windowW, float windowH);
void pushKey(int sym, bool down, uint16_t mod = 0);
void pushWindowEvent(uint32_t windowId, int event);

// A virtual game controller, as SDL makes them for tests: plugged in and out by the test.
class VirtualController {
 public:
  void plug();  // fails the test when SDL cannot make one
  void unplug();
  void button(int button, bool down);  // an SDL_GameControllerButton
  void axis(int axis, int16_t value);  // an SDL_GameControllerAxis
  ~VirtualController() { unplug(); }

 private:
  int device_ = -1;
  void* joystick_ = nullptr;  // SDL_Joystick
};

// A trace file's lines of one kind for one object ("" for any), as their "value"s in order.
std::vector<std::string> traceValues(const std::string& file, const std::string& kind, const std::string& object);

}  // namespace rc::testing
