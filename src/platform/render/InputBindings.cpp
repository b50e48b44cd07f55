/*
 * Keeps the table of actions with their default keys and controller buttons, and the codes now
 * bound to each action's slots. The table's row order matters twice: actions index it directly,
 * and load() lets earlier rows claim a key or button first. load() fills the slots from the
 * settings, while bind() and restoreDefaults() change the slots and the store together. find()
 * searches the other way, from code to action, and serves both bind()'s swap and keyFor()'s
 * translation of a pressed key.
 */
#include "platform/render/InputBindings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace rc {
namespace {

// -1 rather than SDL's own value for no key, which is 0: that is also the number of controller
// button A.
constexpr int kNone = -1;
constexpr SDL_Keycode kNoKey = SDLK_UNKNOWN;

int none(BindDevice) { return kNone; }

bool usable(BindDevice d, int code) {
  if (d == BindDevice::Controller) return code >= 0 && code < SDL_CONTROLLER_BUTTON_MAX;
  if (code == kNoKey || code == kNone || reservedKey(code)) return false;
  const char* name = SDL_GetKeyName(code);
  return name && *name;
}

}  // namespace

// Rows must stand in the order of the Action enum, since actionInfo() uses the action's number as
// the row index: Brake is 3, so it is the fourth row. The empty key names of the work actions make
// keyFor() answer "" for their keys.
const std::array<ActionInfo, kActionCount>& actionTable() {
  static const std::array<ActionInfo, kActionCount> table{{
      {Action::SteerLeft, "SteerLeft", "Steer left", {"Left", "A"}, {SDLK_LEFT, SDLK_a}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kNone, kNone}},
      {Action::SteerRight, "SteerRight", "Steer right", {"Right", "D"}, {SDLK_RIGHT, SDLK_d}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kNone, kNone}},
      {Action::Accelerate, "Accelerate", "Accelerate", {"Up", "W"}, {SDLK_UP, SDLK_w}, {SDL_CONTROLLER_BUTTON_DPAD_UP, kNone, kNone}},
      {Action::Brake, "Brake", "Brake / reverse", {"Down", "S"}, {SDLK_DOWN, SDLK_s}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kNone, kNone}},
      {Action::Handbrake, "Handbrake", "Handbrake", {"Space", "Space"}, {SDLK_SPACE, kNoKey}, {SDL_CONTROLLER_BUTTON_X, kNone, kNone}},
      {Action::OrbitLeft, "OrbitLeft", "Look left", {"Q", "Q"}, {SDLK_q, kNoKey}, {kNone, kNone, kNone}},
      {Action::OrbitRight, "OrbitRight", "Look right", {"E", "E"}, {SDLK_e, kNoKey}, {kNone, kNone, kNone}},
      {Action::Back, "Back", "Pause / back", {"Escape", "Escape"}, {SDLK_ESCAPE, kNoKey},
       {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START}},
      {Action::Confirm, "Confirm", "Confirm", {"Return", "Return"}, {SDLK_RETURN, SDLK_KP_ENTER}, {SDL_CONTROLLER_BUTTON_A, kNone, kNone}},
      // One vehicle's work buttons at a time are on screen, so each of these stands for the
      // like button of every vehicle. The crane has six usable at once, hence six actions.
      {Action::Raise, "Raise", "Raise (body, bucket, boom)", {"", ""}, {SDLK_r, kNoKey}, {SDL_CONTROLLER_BUTTON_Y, kNone, kNone}},
      {Action::Lower, "Lower", "Lower (body, bucket, boom)", {"", ""}, {SDLK_f, kNoKey}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kNone, kNone}},
      {Action::Open, "Open", "Open door / grab", {"", ""}, {SDLK_t, kNoKey}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kNone, kNone}},
      {Action::Close, "Close", "Close door / release", {"", ""}, {SDLK_g, kNoKey}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kNone, kNone}},
      {Action::SwingLeft, "SwingLeft", "Swing left", {"", ""}, {SDLK_x, kNoKey}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, kNone, kNone}},
      {Action::SwingRight, "SwingRight", "Swing right", {"", ""}, {SDLK_c, kNoKey}, {SDL_CONTROLLER_BUTTON_MISC1, kNone, kNone}},
  }};
  return table;
}

const ActionInfo& actionInfo(Action a) { return actionTable()[static_cast<size_t>(a)]; }

std::optional<Action> actionNamed(std::string_view name) {
  for (const ActionInfo& info : actionTable())
    if (info.name == name) return info.action;
  return std::nullopt;
}

// Relies on the enum listing the work actions last, from Raise on; a driving action added after
// Raise would drop out of drivingKeys().
bool workAction(Action a) { return a >= Action::Raise; }

// Slots count from 0 in code but from 1 in the store, and the first goes without a suffix: Back's
// controller slots are "Set.Pad.Back", "Set.Pad.Back.2" and "Set.Pad.Back.3".
std::string storeKey(BindDevice device, Action a, int slot) {
  std::string k = device == BindDevice::Keyboard ? "Set.Key." : "Set.Pad.";
  k += actionInfo(a).name;
  if (slot > 0) k += "." + std::to_string(slot + 1);
  return k;
}

bool reservedKey(SDL_Keycode key) { return key == SDLK_F11 || key == SDLK_F3; }

InputBindings::InputBindings() {
  for (const ActionInfo& info : actionTable()) {
    const size_t i = static_cast<size_t>(info.action);
    for (int s = 0; s < kKeySlots; ++s) keys_[i][s] = info.keys[s] == kNoKey ? kNone : info.keys[s];
    for (int s = 0; s < kPadSlots; ++s) pad_[i][s] = info.pad[s];
  }
}

// Walks the slots in table order and remembers the codes already given out, so that none is given
// twice. With only W stored for SteerLeft's first slot, Accelerate's second slot finds its default
// W taken and ends up empty. The store is only read: a rejected value stays in it.
void InputBindings::load(const SettingsStore& store, Log* log) {
  // Read again whenever the store changes: a bad value is said once, not at every read.
  static std::map<std::string, int, std::less<>> reported;
  const auto readDevice = [&](BindDevice d, auto& slots, int count, auto defaults) {
    // One list per device, as a key code and a controller button may share a number without
    // clashing.
    std::vector<int> taken;
    const auto isTaken = [&](int c) { return c != none(d) && std::find(taken.begin(), taken.end(), c) != taken.end(); };
    for (const ActionInfo& info : actionTable()) {
      const size_t i = static_cast<size_t>(info.action);
      for (int s = 0; s < count; ++s) {
        const int fallback = defaults(info, s);
        const std::string key = storeKey(d, info.action, s);
        int value = fallback;
        if (store.hasKey(key)) {
          value = store.getInt(key);
          std::string why;
          if (value != none(d) && !usable(d, value))
            why = d == BindDevice::Keyboard ? "no key this game binds" : "no controller button";
          else if (isTaken(value))
            why = "taken by another action";
          if (why.empty()) {
            reported.erase(key);
          } else {
            const int bad = value;
            // An earlier slot's default counts as taken as well: with W stored for Brake's first
            // slot and nothing else stored, Accelerate keeps W and Brake falls back to Down.
            value = isTaken(fallback) ? none(d) : fallback;
            auto it = reported.find(key);
            // Logged when the bad value is new for this store key. With no log nothing is
            // remembered, so a later load with one still reports it; a good value erases the
            // entry, so the same mistake made again is reported again.
            if (log && (it == reported.end() || it->second != bad)) {
              reported[key] = bad;
              log->write("settings: " + key + " holds " + std::to_string(bad) + ", " + why + "; using " +
                         bindingName(d, value));
            }
          }
        } else if (isTaken(value)) {
          value = none(d);
        }
        slots[i][s] = value;
        if (value != none(d)) taken.push_back(value);
      }
    }
  };
  readDevice(BindDevice::Keyboard, keys_, kKeySlots, [](const ActionInfo& a, int s) { return a.keys[s] == kNoKey ? kNone : static_cast<int>(a.keys[s]); });
  readDevice(BindDevice::Controller, pad_, kPadSlots, [](const ActionInfo& a, int s) { return a.pad[s]; });
}

int InputBindings::code(BindDevice device, Action a, int slot) const {
  const size_t i = static_cast<size_t>(a);
  if (device == BindDevice::Keyboard) return slot >= 0 && slot < kKeySlots ? keys_[i][slot] : kNone;
  return slot >= 0 && slot < kPadSlots ? pad_[i][slot] : kNone;
}

std::optional<BoundSlot> InputBindings::find(BindDevice device, int code) const {
  // Without this, asking for -1 would match the first empty slot.
  if (code == none(device)) return std::nullopt;
  for (const ActionInfo& info : actionTable()) {
    const int count = device == BindDevice::Keyboard ? kKeySlots : kPadSlots;
    for (int s = 0; s < count; ++s)
      if (this->code(device, info.action, s) == code) return BoundSlot{info.action, s};
  }
  return std::nullopt;
}

// Keeps each code in one slot by trading places. Under the defaults, binding W to SteerLeft's
// first slot moves Left to Accelerate's second slot and returns Accelerate. A trade between two
// slots of one action returns nothing, and binding -1 empties the slot without a trade. The slot
// must be in range and the code one that load() accepts, or the next load replaces it.
std::optional<Action> InputBindings::bind(SettingsStore& store, BindDevice device, Action a, int slot, int code) {
  const size_t i = static_cast<size_t>(a);
  int& mine = device == BindDevice::Keyboard ? keys_[i][slot] : pad_[i][slot];
  std::optional<Action> swapped;
  if (const auto other = find(device, code); other && !(other->action == a && other->slot == slot)) {
    const size_t j = static_cast<size_t>(other->action);
    int& theirs = device == BindDevice::Keyboard ? keys_[j][other->slot] : pad_[j][other->slot];
    // Must come before mine is overwritten, or the code this slot held would be lost.
    theirs = mine;
    store.setInt(storeKey(device, other->action, other->slot), theirs);
    if (other->action != a) swapped = other->action;
  }
  mine = code;
  store.setInt(storeKey(device, a, slot), code);
  return swapped;
}

// Writes the slots directly, without bind()'s swaps, since the defaults replace the whole set and
// do not clash. Empty defaults are stored as -1.
void InputBindings::restoreDefaults(SettingsStore& store, BindDevice device) {
  const InputBindings defaults;
  for (const ActionInfo& info : actionTable()) {
    const size_t i = static_cast<size_t>(info.action);
    const int count = device == BindDevice::Keyboard ? kKeySlots : kPadSlots;
    for (int s = 0; s < count; ++s) {
      const int v = defaults.code(device, info.action, s);
      (device == BindDevice::Keyboard ? keys_[i][s] : pad_[i][s]) = v;
      store.setInt(storeKey(device, info.action, s), v);
    }
  }
}

// With J bound in place of D, J yields "D" and D itself yields "", so code that knows the original
// names follows the new binding.
std::string InputBindings::keyFor(SDL_Keycode key) const {
  if (const auto b = find(BindDevice::Keyboard, key)) return std::string(actionInfo(b->action).keyNames[b->slot]);
  const std::string name = SDL_GetKeyName(key);
  for (const ActionInfo& info : actionTable())
    for (std::string_view n : info.keyNames)
      if (n == name) return {};
  return name;
}

std::vector<std::pair<std::string, SDL_Keycode>> InputBindings::drivingKeys() const {
  std::vector<std::pair<std::string, SDL_Keycode>> out;
  for (const ActionInfo& info : actionTable()) {
    if (info.action == Action::Back || info.action == Action::Confirm || workAction(info.action)) continue;
    for (int s = 0; s < kKeySlots; ++s)
      if (const int k = code(BindDevice::Keyboard, info.action, s); k != kNone)
        out.emplace_back(std::string(info.keyNames[s]), k);
  }
  return out;
}

std::string bindingName(BindDevice device, int code) {
  if (code == none(device)) return "-";
  if (device == BindDevice::Keyboard) {
    const char* n = SDL_GetKeyName(code);
    return n && *n ? n : "?";
  }
  const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(code));
  if (!n) return "?";
  std::string s(n);
  // SDL's mapping names run words together: "dpleft", "leftshoulder".
  constexpr std::pair<std::string_view, std::string_view> kWords[] = {{"dp", "dpad"}, {"left", "left"}, {"right", "right"}};
  // A name that is only the word itself stays whole, thanks to the size test; "leftshoulder"
  // becomes "left shoulder", and "a" matches no word.
  for (const auto& [word, said] : kWords)
    if (s.size() > word.size() && s.starts_with(word)) {
      s = std::string(said) + " " + s.substr(word.size());
      break;
    }
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace rc
