/*
 * Setters here return early on an equal value, so repeats add neither trace lines nor dirty bits.
 * The RigidBody ones also mark what changed, and takeDirty later hands those bits over and clears
 * them.
 */
#include "platform/core/Components.h"

#include "platform/core/Engine.h"

namespace rc {
namespace {
template <class V>
void traceValue(const Component& c, const char* kind, const V& value) {
  Trace& t = c.engine().trace();
  // Asking on first avoids building the arguments when this kind is not traced for the object.
  if (t.on(kind, &c.object())) t.emit(kind, &c.object(), {{"value", value}});
}
}  // namespace

void RigidBody::setMass(float mass) {
  if (mass_ == mass) return;
  mass_ = mass;
  dirty_ |= kDirtyMass;
  traceValue(*this, "mass", mass);
}

void RigidBody::setDrag(float drag) {
  if (drag_ == drag) return;
  drag_ = drag;
  dirty_ |= kDirtyDrag;
  traceValue(*this, "drag", drag);
}

void RigidBody::setKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  dirty_ |= kDirtyKinematic;
  traceValue(*this, "kinematic", kinematic);
}

void Button::setInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  traceValue(*this, "interactable", interactable);
}

void Text::setText(std::string_view text) {
  if (text_ == text) return;
  text_.assign(text);  // labels that change every frame keep their buffer
  traceValue(*this, "text", text_);
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
  // Plays clipName, not the clip member, and scales by the source's volume: 0.5 at scale 0.5 asks
  // for 0.25.
  engine().playSound(object(), clipName, volume * volumeScale);
}

}  // namespace rc
