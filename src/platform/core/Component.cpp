/*
 * Switches components on and off, ignoring repeats, and reaches the engine through the owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace rc {

Engine& Component::engine() const { return owner_->engine(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Counted before enabledChanged, so an override that rereads flags sees the new count.
  ++switches_;
  Engine& e = engine();
  if (e.trace().on("enabled", owner_)) e.trace().emit("enabled", owner_, {{"component", typeName()}, {"value", enabled}});
  enabledChanged();
}

}  // namespace rc
