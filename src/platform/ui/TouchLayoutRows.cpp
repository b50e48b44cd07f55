/*
 * Switches the driving control mode and draws a small picture of the touch layout. Both scripts
 * read the mode from the engine every frame, so a change made by `Next` reaches the preview
 * without a binding. The preview takes pads and wheel in reference canvas units and shrinks them
 * by one factor, `k`.
 */
#include "platform/ui/TouchLayoutRows.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/UiLayout.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/TouchLayout.h"

namespace rc {

RC_SCRIPT(ControlModeStep);
RC_SCRIPT(TouchPreview);

void ControlModeStep::reflect(ClassInfo<ControlModeStep>& c) {
  c.field("key", &ControlModeStep::key)
      .field("wheelValue", &ControlModeStep::wheelValue)
      .field("buttonsValue", &ControlModeStep::buttonsValue)
      .field("names", &ControlModeStep::names)
      .field("label", &ControlModeStep::label);
  c.method("Next", &ControlModeStep::Next);
}

void TouchPreview::reflect(ClassInfo<TouchPreview>&) {}

void ControlModeStep::Next() {
  // Any mode but the wheel steps to the wheel, so the buttons are chosen only from there.
  const bool toWheel = controlMode(engine()) != ControlMode::SteeringWheel;
  // An empty `key` still switches the mode but stores nothing.
  if (!key.empty()) store().setInt(key, toWheel ? wheelValue : buttonsValue);
  setControlMode(engine(), toWheel ? ControlMode::SteeringWheel : ControlMode::TouchButtons);
  onFrame();
}

void ControlModeStep::onFrame() {
  const bool onWheel = controlMode(engine()) == ControlMode::SteeringWheel;
  const size_t bar = names.find('|');
  std::string name = onWheel ? "WHEEL" : "BUTTONS";
  // The buttons' name comes first: in "BUTTONS|WHEEL" the bar is at 7, so the wheel's name starts
  // at 8. Without a bar the built-in names stay.
  if (bar != std::string::npos) name = onWheel ? names.substr(bar + 1) : names.substr(0, bar);
  if (label->text() != name) label->setText(name);
}

namespace {

const char* padName(TouchButton b) {
  switch (b) {
    case TouchButton::Left: return "Left";
    case TouchButton::Right: return "Right";
    case TouchButton::Accelerate: return "Accelerate";
    case TouchButton::Brake: return "Brake";
    case TouchButton::Handbrake: return "Handbrake";
  }
  return "";
}

// Places a child of the preview at canvas centre `c`, size `size`, with `image` faded by `fade`.
void put(GameObject* o, Vec2 c, Vec2 size, float k, float round, Color fill, float fade) {
  // A preview without a child for this pad leaves it out.
  if (!o) return;
  o->setActive(true);
  if (UIRect* r = o->get<UIRect>()) {
    r->anchorMin = r->anchorMax = r->pivot = Vec2(0.5f);
    // With anchors and pivot centred, positions count from the middle: at `k` 0.25, a pad 400
    // units right of the canvas centre lands 100 right of the preview's.
    r->position = (c - kReferenceCanvas * 0.5f) * k;
    r->size = size * k;
  }
  if (Image* img = o->get<Image>()) {
    // Capped at opaque, since a `fade` above 1 could pass it: 0.75 * 1.5 for the border would be
    // 1.125.
    fill.a = std::min(1.0f, fill.a * fade);
    img->color = fill;
    img->cornerRadius = round;
    img->borderColor.a = std::min(1.0f, 0.75f * fade);
  }
}

}  // namespace

void TouchPreview::onFrame() {
  const TouchLayout layout = readTouchLayout(store(), &engine().log());
  const ControlMode mode = controlMode(engine());
  const UIRect* own = object().get<UIRect>();
  // Width alone sets the scale, which keeps the layout's proportions.
  const float k = own ? own->size.x / kReferenceCanvas.x : 0.25f;
  // `put` only switches children on, so these two go off first and return if the mode's pads
  // include them.
  for (const char* name : {"Left", "Right"})
    if (GameObject* o = object().findChild(name)) o->setActive(false);
  const Color fill{0.08f, 0.09f, 0.1f, 0.42f};
  // Round pads get half their width as corner radius, which makes a square one a circle.
  for (const ControlPad& pad : touchPads(mode, kReferenceCanvas, layout))
    put(object().findChild(padName(pad.button)), pad.center, pad.size, k,
        pad.round ? pad.size.x * 0.5f * k : 18.0f * layout.scale() * k, fill, layout.alpha());
  GameObject* wheel = object().findChild("Wheel");
  if (mode == ControlMode::SteeringWheel) {
    const WheelPlace w = touchWheel(kReferenceCanvas, layout);
    put(wheel, w.center, Vec2(2.0f * w.radius), k, w.radius * k, Color(0.0f, 0.0f, 0.0f, 0.12f), layout.alpha());
  } else if (wheel) {
    wheel->setActive(false);
  }
}

}  // namespace rc
