#pragma once
// The engine's answer to a controls page (ControlBindings): the bindings as the store has them
// (read again whenever it changes), bound and restored through InputBindings, so a new key that
// another action held is swapped with it. Whoever reads the devices (DesktopInput) says what
// there is to listen to and offers each key or button press first; without one (a headless run)
// the page still shows the bindings and cannot listen.
//
// While listening: Escape cancels, F11 and F3 are refused and listening goes on, any other key
// (or, for a controller slot, button) becomes the binding. A key offered while a controller slot
// listens is taken and does nothing else. A scene load ends listening.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/core/ControlBindings.h"
#include "platform/render/InputBindings.h"

namespace rc {

class Engine;
class SettingsStore;

class BindingDesk final : public ControlBindings {
 public:
  explicit BindingDesk(Engine& engine) : engine_(engine) {}

  size_t actionCount() const override;
  std::string actionLabel(size_t action) const override;
  std::optional<size_t> buttonAction(std::string_view bind) const override;
  int slots(BindDevice device) const override;
  std::string bindingName(const BindingSlot& slot) const override;
  bool canListen(BindDevice device) const override;
  void listen(const BindingSlot& slot) override;
  void stopListening() override { listening_.reset(); }
  std::optional<BindingSlot> listening() const override { return listening_; }
  std::optional<BindingAnswer> takeAnswer() override;
  void restoreDefaults(BindDevice device) override;
  void sceneLoaded() override { stopListening(); }

  // The bindings, read again first when the store changed; the object stays the same.
  const InputBindings& refresh() const;
  // The same object, as last read.
  const InputBindings& bindings() const { return bindings_; }

  // The device side. A device gone ends listening for it.
  void setListeners(bool keyboard, size_t controllers);
  // A key went down (not a repeat): true when listening took it.
  bool offerKey(SDL_Keycode key);
  // A controller button went down: true when a controller slot listening took it.
  bool offerButton(int button);

 private:
  void bindNow(const BindingSlot& at, int code);

  Engine& engine_;
  mutable InputBindings bindings_;
  mutable const SettingsStore* seen_ = nullptr;
  mutable uint64_t revision_ = 0;
  bool keyboard_ = false;
  size_t controllers_ = 0;
  std::optional<BindingSlot> listening_;
  std::deque<BindingAnswer> answers_;
};

// Adds the desk to the engine (once) and returns it.
BindingDesk& installBindingDesk(Engine& engine);

}  // namespace rc
