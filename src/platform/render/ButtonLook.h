#pragma once
// How a button's own image looks: its normal, pressed or non-interactable colour multiplies
// the image colour; hovering lightens the normal look, since scenes give no hover colour. A
// disabled Button component leaves the image as it is.
#include "platform/core/Components.h"

namespace rc {

enum class ButtonState { Normal, Hovered, Pressed, Disabled };

// `hovered`: the mouse is over it (touch has no hover); `held`: a pointer went down on it and
// has not come up.
ButtonState buttonState(const Button& button, bool hovered, bool held);
Color buttonColor(const Button& button, ButtonState state, Color image);

}  // namespace rc
