#pragma once
// Which keyboard keys and controller buttons do what. Every action has a few slots per device;
// the stored value of a slot ("Set.Key.<action>", "Set.Key.<action>.2", "Set.Pad.<action>",
// "Set.Pad.<action>.2", ...) is an SDL key code or controller button number, -1 for an empty
// slot. An absent slot holds its default (the game's original keys); a stored value that is no
// key or button, or one that an earlier action already has, reads as the default (or empty,
// when the default is taken) with one log line. A new binding that another action holds is
// swapped with it, so no key or button ever does two things.
#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ControlBindings.h"

namespace rc {

class Log;
class SettingsStore;

// BindDevice comes with the controls page's interface (platform/core/ControlBindings.h).

// The work actions press the on-screen work button a level's scene binds to them ("bind" in its
// button), as a click on it would.
enum class Action {
  SteerLeft, SteerRight, Accelerate, Brake, Handbrake, OrbitLeft, OrbitRight, Back, Confirm,
  Raise, Lower, Open, Close, SwingLeft, SwingRight
};
inline constexpr int kActionCount = 15;
inline constexpr int kKeySlots = 2;
inline constexpr int kPadSlots = 3;

struct ActionInfo {
  Action action;
  std::string_view name;   // in the store keys
  std::string_view label;  // on screen
  // What a key in each slot stands for towards the driving controls and the UI, by the
  // window-system names they were made for.
  std::array<std::string_view, kKeySlots> keyNames;
  std::array<SDL_Keycode, kKeySlots> keys;  // defaults; SDLK_UNKNOWN for none
  std::array<int, kPadSlots> pad;           // defaults; -1 for none
};

const std::array<ActionInfo, kActionCount>& actionTable();
const ActionInfo& actionInfo(Action a);
// The action of that store name ("Raise"), if any.
std::optional<Action> actionNamed(std::string_view name);
bool workAction(Action a);
std::string storeKey(BindDevice device, Action a, int slot);
// Keys the game keeps for itself (full screen, frame times): never bound.
bool reservedKey(SDL_Keycode key);

struct BoundSlot {
  Action action;
  int slot;
};

class InputBindings {
 public:
  InputBindings();  // the defaults
  // Reads every slot from the store, falling back slot by slot.
  void load(const SettingsStore& store, Log* log);

  // -1 for an empty slot.
  int code(BindDevice device, Action a, int slot) const;
  std::optional<BoundSlot> find(BindDevice device, int code) const;

  // Binds `code` to the action's slot and writes the store. When another action had it, that
  // action gets what this slot had, and is returned.
  std::optional<Action> bind(SettingsStore& store, BindDevice device, Action a, int slot, int code);
  // Every slot of the device back to its default, in the store too.
  void restoreDefaults(SettingsStore& store, BindDevice device);

  // A key, by its window-system name, as the driving controls and the UI should take it: the
  // name its slot stands for; "" for one of the original driving keys now bound to nothing; else
  // unchanged.
  std::string keyFor(SDL_Keycode key) const;
  // The key names held down for the keys of driving actions, and the keys behind them.
  std::vector<std::pair<std::string, SDL_Keycode>> drivingKeys() const;

 private:
  std::array<std::array<int, kKeySlots>, kActionCount> keys_{};
  std::array<std::array<int, kPadSlots>, kActionCount> pad_{};
};

// A key or button's name for the screen ("Left", "W", "A", "DPAD LEFT"); "-" for none.
std::string bindingName(BindDevice device, int code);

}  // namespace rc
