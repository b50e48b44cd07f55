/*
 * Carries a controls page's requests to the stored bindings and queues the outcome for the page to
 * collect. A page starts listening for one slot, the device side offers presses, and a press that
 * is taken either binds at once, is refused or cancels. Answers wait in a queue, oldest first,
 * until takeAnswer removes them. Reads and changes go through refresh, so they work on the
 * bindings of the store as it is now.
 */
#include "platform/render/BindingDesk.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace rc {
namespace {

// A table position and an action's value are used interchangeably here, and buttonAction casts one
// to the other, so the table must stay in the order of the Action values.
Action actionAt(size_t index) { return actionTable()[index].action; }

std::string slotText(const BindingSlot& s) {
  return std::string(actionTable()[s.action].label) + (s.device == BindDevice::Keyboard ? " key " : " button ") +
         std::to_string(s.slot + 1);
}

}  // namespace

size_t BindingDesk::actionCount() const { return actionTable().size(); }

std::string BindingDesk::actionLabel(size_t action) const {
  return action < actionCount() ? std::string(actionTable()[action].label) : std::string();
}

std::optional<size_t> BindingDesk::buttonAction(std::string_view bind) const {
  const std::optional<Action> a = actionNamed(bind);
  if (!a || !workAction(*a)) return std::nullopt;
  return static_cast<size_t>(*a);
}

int BindingDesk::slots(BindDevice device) const { return device == BindDevice::Keyboard ? kKeySlots : kPadSlots; }

std::string BindingDesk::bindingName(const BindingSlot& s) const {
  if (s.action >= actionCount()) return "-";
  return rc::bindingName(s.device, refresh().code(s.device, actionAt(s.action), s.slot));
}

bool BindingDesk::canListen(BindDevice device) const {
  return device == BindDevice::Keyboard ? keyboard_ : controllers_ > 0;
}

void BindingDesk::listen(const BindingSlot& s) {
  // A request that cannot be met is dropped without an answer, and a slot already listening goes
  // on listening.
  if (s.action >= actionCount() || s.slot < 0 || s.slot >= slots(s.device) || !canListen(s.device)) return;
  listening_ = s;
}

std::optional<BindingAnswer> BindingDesk::takeAnswer() {
  if (answers_.empty()) return std::nullopt;
  BindingAnswer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void BindingDesk::restoreDefaults(BindDevice device) {
  listening_.reset();
  // The bindings are brought up to date before they are changed, so the change does not start from
  // an older reading.
  refresh();
  bindings_.restoreDefaults(engine_.store(), device);
  engine_.log().write(std::string("controls: ") + (device == BindDevice::Keyboard ? "keys" : "controller buttons") +
                      " back to their defaults");
}

const InputBindings& BindingDesk::refresh() const {
  const SettingsStore& store = engine_.store();
  // The address is compared as well as the revision, because another store could have the same
  // revision number.
  if (&store != seen_ || store.revision() != revision_) {
    seen_ = &store;
    revision_ = store.revision();
    bindings_.load(store, &engine_.log());
  }
  return bindings_;
}

void BindingDesk::setListeners(bool keyboard, size_t controllers) {
  keyboard_ = keyboard;
  controllers_ = controllers;
  if (listening_ && !canListen(listening_->device)) listening_.reset();
}

bool BindingDesk::offerKey(SDL_Keycode key) {
  if (!listening_) return false;
  const BindingSlot at = *listening_;
  // Tested before the device, so Escape also cancels a listening controller slot.
  if (key == SDLK_ESCAPE) {
    listening_.reset();
    answers_.push_back({BindingAnswer::Kind::Cancelled, at, {}});
    return true;
  }
  if (at.device != BindDevice::Keyboard) return true;
  if (reservedKey(key)) {
    answers_.push_back({BindingAnswer::Kind::Reserved, at, SDL_GetKeyName(key)});
    return true;
  }
  const char* name = SDL_GetKeyName(key);
  if (key == SDLK_UNKNOWN || !name || !*name) return true;  // no key the bindings can hold
  bindNow(at, key);
  return true;
}

bool BindingDesk::offerButton(int button) {
  if (!listening_ || listening_->device != BindDevice::Controller) return false;
  if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX) bindNow(*listening_, button);
  return true;
}

void BindingDesk::bindNow(const BindingSlot& at, int code) {
  listening_.reset();
  refresh();
  // The result names the action that gave up this code, if there was one; it turns the answer from
  // Bound into Swapped.
  const std::optional<Action> other = bindings_.bind(engine_.store(), at.device, actionAt(at.action), at.slot, code);
  BindingAnswer a{BindingAnswer::Kind::Bound, at, {}};
  std::string line = "controls: " + slotText(at) + " = " + rc::bindingName(at.device, code);
  if (other) {
    a.kind = BindingAnswer::Kind::Swapped;
    a.detail = std::string(actionInfo(*other).label);
    line += ", swapped with " + a.detail;
  }
  engine_.log().write(line);
  answers_.push_back(std::move(a));
}

BindingDesk& installBindingDesk(Engine& engine) {
  if (auto* existing = engine.findSystem<BindingDesk>()) return *existing;
  return engine.addSystem(std::make_unique<BindingDesk>(engine));
}

}  // namespace rc
