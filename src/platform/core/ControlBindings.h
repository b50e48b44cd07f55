#pragma once
// What a controls page asks of the layer that owns the key and button bindings: the actions in
// order with their bindings' names, "listen for the next key (or controller button) and bind it
// to this slot", what that came to, and each device's defaults back. The engine keeps the one
// answering as a system: `engine.findSystem<ControlBindings>()`, nullptr when no layer offers
// bindings. Actions are indexes into the bindings' own table, slots count from 0.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/System.h"

namespace rc {

enum class BindDevice { Keyboard, Controller };

struct BindingSlot {
  BindDevice device = BindDevice::Keyboard;
  size_t action = 0;
  int slot = 0;
  friend bool operator==(const BindingSlot&, const BindingSlot&) = default;
};

// What one press came to while listening.
struct BindingAnswer {
  enum class Kind {
    Bound,      // the slot has the new key or button (or already had it)
    Swapped,    // and the action that had it got the slot's old one; `detail` is its label
    Reserved,   // the key is the game's own; `detail` is its name; still listening
    Cancelled,  // Escape: nothing changed
  };
  Kind kind = Kind::Bound;
  BindingSlot slot;
  std::string detail;
};

class ControlBindings : public EngineSystem {
 public:
  virtual size_t actionCount() const = 0;
  virtual std::string actionLabel(size_t action) const = 0;
  // The action whose keys and buttons press a UI button bound to `bind` ("Raise"), if any.
  virtual std::optional<size_t> buttonAction(std::string_view bind) const = 0;
  virtual int slots(BindDevice device) const = 0;
  // "W", "Left", "DPAD UP"; "-" for an empty slot.
  virtual std::string bindingName(const BindingSlot& slot) const = 0;

  // Whether a keyboard, or a controller, is there to take the next press from.
  virtual bool canListen(BindDevice device) const = 0;
  // Listens for the next press of the slot's device, in place of any earlier request.
  virtual void listen(const BindingSlot& slot) = 0;
  virtual void stopListening() = 0;
  virtual std::optional<BindingSlot> listening() const = 0;
  // Each answer once, oldest first.
  virtual std::optional<BindingAnswer> takeAnswer() = 0;

  virtual void restoreDefaults(BindDevice device) = 0;
};

}  // namespace rc
