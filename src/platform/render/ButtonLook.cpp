/*
 * Picks a button's state from the pointer, then tints its image for that state.
 */
#include "platform/render/ButtonLook.h"

#include <glm/common.hpp>

namespace rc {

ButtonState buttonState(const Button& button, bool hovered, bool held) {
  // The order matters: a non-interactable button never looks pressed, and a held one never looks
  // hovered.
  if (!button.interactable()) return ButtonState::Disabled;
  if (held) return ButtonState::Pressed;
  return hovered ? ButtonState::Hovered : ButtonState::Normal;
}

Color buttonColor(const Button& button, ButtonState state, Color image) {
  if (!button.enabled()) return image;
  switch (state) {
    case ButtonState::Normal: return image * button.normalColor;
    case ButtonState::Hovered: {
      const Color c = image * button.normalColor;
      // Moves each channel a fifth towards white, so 0.5 becomes 0.6; alpha is kept.
      return Color(glm::mix(Vec3(c), Vec3(1.0f), 0.2f), c.a);
    }
    case ButtonState::Pressed: return image * button.pressedColor;
    case ButtonState::Disabled: return image * button.disabledColor;
  }
  return image;
}

}  // namespace rc
