#pragma once
// Window-system input into the engine: the mouse and fingers go to the advertising network's
// views first, then to the UI where it takes the press, else to the on-screen driving layer;
// keys press scene buttons and drive; game controllers (hot-plugged) drive and press the
// buttons keyed "Return" (A) and "Escape" (B, Back, Start). Keys and controller buttons go
// through the player's bindings (the engine's BindingDesk, read again when the store changes);
// while a controls page listens for a new binding, the desk takes key and button presses first.
// Those of a work action press the on-screen button bound to it. The right stick, or two
// fingers dragged where no pad or button is, swing the camera round the vehicle.
//
// A full-screen advertisement takes every press and key while it is shown: its close control,
// Escape, Return or a controller's A or B closes it when it can be closed. A press on a banner
// belongs to the banner.
//
// What drives is what is held now: when the window comes back (focus, the pointer, shown or
// restored) the keys, mouse button, fingers and controllers held are read from the devices, so
// a release made while another window had them counts, and so does a hold kept through. Under
// X a held driving key is also checked with the server every frame, since a release that
// another window takes never reaches us.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/BindingDesk.h"
#include "platform/render/DrivingControls.h"
#include "platform/render/FramePainter.h"
#include "platform/render/InputBindings.h"

namespace rc {

class AdScreen;
class Engine;
class SettingsStore;
class UiInput;
class VehicleControls;

class DesktopInput {
 public:
  enum class Outcome { None, Quit, ToggleFullscreen, ToggleFrameTimes };
  using LogFn = std::function<void(const std::string& line)>;

  // Needs the engine's UiInput and VehicleControls. Opens the game-controller subsystem; a
  // mapping file (SDL's gamecontrollerdb.txt format) adds or corrects controller layouts.
  DesktopInput(Engine& engine, UiInput& ui, VehicleControls& controls, LogFn log,
               const std::string& mappingFile = {});
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // `windowSize`: the window in the points mouse events use.
  Outcome handle(const SDL_Event& e, Vec2 windowSize);
  // Once a frame before the events: hides the driving layer when nothing is driven, and names
  // the advertising views on screen (the engine's network, or none).
  void beginFrame(AdScreen* ads);
  // Lets go of every pointer, key and stick (focus lost).
  void releaseAll();
  // Holds what the devices hold now and lets go of the rest; presses nothing on the UI.
  void matchDevices(Vec2 windowSize);
  // The window whose keyboard is asked about held keys.
  void setWindow(SDL_Window* window) { window_ = window; }

  PointerLooks looks(Vec2 windowSize) const;
  DrivingControls& driving() { return driving_; }
  size_t controllers() const { return pads_.size(); }
  const InputBindings& bindings() const { return bindings_; }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    float x = 0.0f, y = 0.0f, accelerate = 0.0f, brake = 0.0f, look = 0.0f;
    bool dpad[4] = {};  // left, right, up, down
    bool handbrake = false;
  };
  void pointerDown(int64_t pointer, Vec2 point, Vec2 windowSize);
  void pointerMove(int64_t pointer, Vec2 point, Vec2 windowSize);
  void pointerUp(int64_t pointer, Vec2 point, Vec2 windowSize);
  // `name`: the key's own window-system name; the bindings say what it stands for.
  void key(const std::string& name, bool down);
  // A key name as the UI takes it (after the bindings).
  void uiKey(const std::string& name);
  // The work button bound to the action, pressed as a click would.
  void workPress(Action a);
  // A driving key, held or let go without touching the UI.
  void drivingKey(const std::string& name, bool down);
  std::string boundName(const std::string& name) const;
  void holdPointerNow(int64_t pointer, Vec2 point, Vec2 windowSize);
  void dropPointer(int64_t pointer);
  void readPad(Pad& pad);
  bool keyPresses(const std::string& name) const;
  void openController(int deviceIndex);
  void closeController(SDL_JoystickID id);
  void controllerButton(Pad& pad, int button, bool down);
  void applyPads();
  // Two fingers down where nothing else takes them look round; one went down or up.
  void lookFingersChanged();
  void applyLook();
  AdScreen* ads() const { return ads_; }

  Engine& engine_;
  UiInput& ui_;
  VehicleControls& controls_;
  DrivingControls driving_;
  LogFn log_;
  bool controllerSystem_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
  std::set<SDL_JoystickID> unmapped_;  // joysticks without a controller layout, reported once
  std::set<int64_t> swallowed_;        // pointers that went down on an advertisement
  std::map<int64_t, ObjectId> clicks_;  // pointer -> button it went down on, for the click sound
  struct LookFinger {
    Vec2 from, at;  // canvas points
  };
  std::map<int64_t, LookFinger> lookFingers_;
  std::optional<Vec2> mouse_;          // inside the window, window points
  bool drivingShown_ = false;
  AdScreen* ads_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::map<std::string, std::string> keysHeld_;  // driving keys held -> the key they stand for
  BindingDesk& desk_;
  const InputBindings& bindings_;
  const SettingsStore* settingsSeen_ = nullptr;  // the store and revision bindings_ were read from
  uint64_t settingsRevision_ = 0;

};

// Whether the UI takes a press at this window point: an enabled button, or a panel that
// blocks input, is the topmost element under it.
bool uiTakesPress(Engine& engine, Vec2 windowPoint, Vec2 windowSize);

}  // namespace rc
