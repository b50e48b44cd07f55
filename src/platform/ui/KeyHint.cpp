#include "platform/ui/KeyHint.h"

#include <algorithm>

#include "platform/core/ControlBindings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Utf8.h"
#include "platform/ui/ReadingAids.h"
#include "platform/ui/UiInput.h"

namespace rc {

RC_SCRIPT(KeyHint);

void KeyHint::reflect(ClassInfo<KeyHint>&) {}

namespace {

constexpr float kPadding = 12.0f;  // the cap's width beside its letters, in canvas units
constexpr float kInset = 8.0f;     // the button's width the cap leaves free at most
// Without font metrics here: bold DejaVu Sans stays under 0.75 em a letter in key names, with
// the size rounded to whole pixels on a small window.
constexpr float kLetterWidth = 0.75f;

}  // namespace

void KeyHint::onStart() {
  Text& text = object().require<Text>();
  baseSize_ = text.fontSize;
  text_ = text.color;
  if (const Image* image = object().get<Image>()) image_ = image->color;
  if (const UIRect* rect = object().get<UIRect>()) baseWidth_ = rect->size.x;
  button_ = object().parent() ? object().parent()->get<Button>() : nullptr;
  if (!button_ || button_->bind.empty()) log("KeyHint: " + object().path() + " is on no button that a key presses");
  onFrame();
}

void KeyHint::onFrame() {
  const SettingsStore& store = engine().store();
  // Systems stay for the engine's life once added, so one found is kept.
  if (!ui_) ui_ = engine().findSystem<UiInput>();
  const bool touched = ui_ && ui_->touchedLast();
  if (&store == seen_ && store.revision() == revision_ && touched == touched_) {
    const bool faded = button_ && !button_->interactable();
    if (faded != faded_) show(object().require<Text>().text());
    return;
  }
  seen_ = &store;
  revision_ = store.revision();
  touched_ = touched;

  std::string name;
  const ControlBindings* bindings = engine().findSystem<ControlBindings>();
  if (bindings && button_ && !action_) action_ = bindings->buttonAction(button_->bind);
  if (bindings && action_ && !touched)
    for (int slot = 0; slot < bindings->slots(BindDevice::Keyboard) && name.empty(); ++slot) {
      name = bindings->bindingName({BindDevice::Keyboard, *action_, slot});
      if (name == "-") name.clear();
    }
  show(name);
}

void KeyHint::show(const std::string& name) {
  Text& text = object().require<Text>();
  Image* image = object().get<Image>();
  UIRect* rect = object().get<UIRect>();
  faded_ = button_ && !button_->interactable();
  text.setText(name);
  if (image) image->setEnabled(!name.empty());
  const float fade = faded_ ? 0.45f : 1.0f;
  text.color = Color(Vec3(text_), text_.a * fade);
  if (image) image->color = Color(Vec3(image_), image_.a * fade);
  if (name.empty()) return;

  float size = baseSize_ * textScale(engine());
  const float wanted = kLetterWidth * size * static_cast<float>(decodeUtf8(name).size()) + kPadding;
  const GameObject* parent = object().parent();
  const UIRect* buttonRect = parent ? parent->get<UIRect>() : nullptr;
  const float widest = buttonRect ? std::max(baseWidth_, buttonRect->size.x - kInset) : wanted;
  if (wanted > widest) size *= (widest - kPadding) / (wanted - kPadding);
  text.fontSize = size;
  if (rect) rect->size.x = std::clamp(wanted, baseWidth_, widest);
}

}  // namespace rc
