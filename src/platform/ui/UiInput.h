#pragma once
// Pointer, touch and key presses for the UI; the front end feeds it window events and tests
// drive it the same way. Events queue up and are handled in the frame's input phase, in the
// order they came, against the UI as it stands then.
//
//  - A press is a pointer (the mouse, or one finger: each id is tracked on its own) going down
//    over a button and coming up over the same button: its bindings then run once, through
//    Engine::press. Coming up anywhere else does nothing, and so does going down where
//    hitTest finds no button (a panel or a non-interactable button under the point).
//  - A key press ("Escape", "Return": the window system's key names, matched exactly) presses
//    the topmost live, enabled button whose `key` is that name; when that button is not
//    interactable nothing happens, as with a click on it. Feed key downs only, not repeats.
//  - An action press ("Raise": a player action the front end's bindings name) presses the
//    topmost live, enabled, interactable button whose `bind` is that action; when every such
//    button is not interactable, the topmost one is pressed and gives its refusal as a click
//    would.
//  - The UI's last press came from a finger (not the mouse, a key or an action) until some other
//    press comes: screens hide what only keys need then.
//  - Once a scene is loaded, each `bind` of its buttons that names no action of the engine's
//    bindings (when there are any) is logged once, so a misspelt one is seen.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/System.h"

namespace rc {

class Button;
class Engine;

class UiInput final : public EngineSystem {
 public:
  static constexpr int64_t kMouse = -1;  // finger ids from the window system are >= 0

  explicit UiInput(Engine& engine) : engine_(engine) {}

  // The window (or drawable) size that event points refer to; 1280x720 until set.
  void setWindowSize(Vec2 size) { windowSize_ = size; }
  Vec2 windowSize() const { return windowSize_; }

  void pointerDown(int64_t pointer, Vec2 windowPoint);
  void pointerUp(int64_t pointer, Vec2 windowPoint);
  // The pointer is gone without a release (focus lost, touch cancelled): no press.
  void pointerCancel(int64_t pointer);
  void keyDown(std::string key);
  void actionDown(std::string action);
  // The button an action press would press now, or null.
  Button* actionButton(const std::string& action) const;

  // Whether some pointer is holding `button` down, for the renderer's pressed look.
  bool held(const Button& button) const;
  bool touchedLast() const { return touchedLast_; }

  void input() override;
  void sceneLoaded() override;

 private:
  enum class Kind { Down, Up, Cancel, Key, Action };
  struct Event {
    Kind kind;
    int64_t pointer = 0;
    Vec2 point{0.0f};
    std::string key;
  };
  void handle(const Event& e);
  void pressKey(const std::string& key);

  Engine& engine_;
  Vec2 windowSize_{1280.0f, 720.0f};
  std::vector<Event> queue_;
  std::map<int64_t, ObjectId> down_;  // pointer -> object of the button it went down on
  bool touchedLast_ = false;
};

// Adds the UI input system to the engine (once) and returns it.
UiInput& installUi(Engine& engine);

}  // namespace rc
