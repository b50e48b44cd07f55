/*
 * Writes what a frame would show into now_ as raw bytes and compares that with last_, the record
 * of the last drawn frame. needsDrawing gathers the parts in a fixed order: camera and world, UI,
 * driving layer, advertisements. Whatever should trigger a redraw has to be put into the record,
 * since a change left out of it goes unnoticed.
 */
#include "platform/render/FrameChanges.h"

#include <cstring>
#include <type_traits>

#include "platform/adsdk/AdScreen.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/render/ButtonLook.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DrivingControls.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/vehicle/ControlMode.h"

namespace rc {

template <class T>
void FrameChanges::put(const T& value) {
  // Only plain values may be copied as bytes; a type owning memory would record its pointers
  // rather than its contents.
  static_assert(std::is_trivially_copyable_v<T>);
  const size_t at = now_.size();
  now_.resize(at + sizeof(T));
  std::memcpy(now_.data() + at, &value, sizeof(T));
}

void FrameChanges::put(const std::string& s) {
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" give different records.
  put(s.size());
  now_ += s;
}

void FrameChanges::world(const GameObject& o) {
  // An object that is not live takes its whole subtree out of the record.
  if (!o.live()) return;
  // Local places are enough: when a parent moves, its own bytes change even though its children's
  // do not.
  put(o.localPosition());
  put(o.localRotation());
  for (const auto& c : o.components())
    if (const auto* s = dynamic_cast<const Shape*>(c.get()); s && s->enabled()) {
      put(s->kind);
      put(s->size);
      put(s->offset);
      put(s->color);
      put(s->castShadow);
    }
  put(o.children().size());
  for (const GameObject* child : o.children()) world(*child);
}

bool FrameChanges::needsDrawing(const Engine& engine, Vec2 drawable, const PointerLooks& looks) {
  now_.clear();
  put(drawable);

  // Without a camera view the world is left out, so its changes alone cause no drawing.
  if (const CameraRig* rig = engine.findSystem<CameraRig>(); rig && rig->view()) {
    const CameraView& v = *rig->view();
    put(v.eye);
    put(v.rotation);
    put(v.fieldOfView);
    put(v.nearPlane);
    put(v.farPlane);
    put(v.focus);
    for (const GameObject* r : engine.roots()) world(*r);
  }

  const CanvasFit fit = CanvasFit::forWindow(drawable);
  for (const UiElement& e : collectUi(engine, fit.canvasSize)) {
    const GameObject& o = *e.object;
    put(e.canvasRect);
    if (const Image* img = o.get<Image>(); img && img->enabled()) {
      Color color = img->color;
      // The colour is recorded as the button's state makes it, so hovering or pressing counts as a
      // change.
      if (const Button* b = o.get<Button>())
        color = buttonColor(*b, buttonState(*b, looks.hovered == b, looks.ui && looks.ui->held(*b)), color);
      put(color);
      put(img->cornerRadius);
      put(img->borderWidth);
      put(img->borderColor);
    }
    if (const Text* t = o.get<Text>(); t && t->enabled()) {
      put(t->text());
      put(t->fontSize);
      put(t->bold);
      put(t->color);
      put(t->align);
    }
  }

  if (looks.controls) {
    const ControlMode mode = looks.controls->mode();
    put(mode);
    const TouchLayout& layout = looks.controls->layout();
    put(layout.size);
    put(layout.opacity);
    put(layout.leftHanded);
    // Pad places follow from the mode, layout and drawable size already recorded, so only the held
    // state is added.
    for (const ControlPad& pad : DrivingControls::pads(mode, fit.canvasSize, layout)) put(looks.controls->padHeld(pad.button));
    put(looks.controls->wheelShown(engine));
  }

  if (looks.ads) {
    for (const BannerView& b : looks.ads->banners()) {
      put(b.slot);
      put(b.size);
      put(b.text);
    }
    if (const std::optional<FullScreenAdView> full = looks.ads->fullScreen()) {
      put(full->kind);
      put(full->title);
      put(full->progress);
      put(full->closable);
      put(full->closeLabel);
    }
  }

  // After invalidate last_ is empty, while now_ holds at least the drawable size, so the two
  // differ and the frame is drawn.
  if (now_ == last_) return false;
  std::swap(now_, last_);
  return true;
}

}  // namespace rc
