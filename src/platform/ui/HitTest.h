#pragma once
// Which button a pointer press at a window point goes to.
#include "platform/core/Math.h"

namespace rc {

class Button;
class Engine;

// Walks the UI from the top (see collectUi) and stops at the first element under the point
// that takes pointer input:
//  - an enabled Button: returned when it is interactable, or when it has `refused` bindings
//    that say why not; any other non-interactable one swallows the press (nullptr), so a
//    greyed-out button never lets a click through to what lies behind;
//  - an enabled Image that blocks input (a panel): nullptr.
// Text and images that do not block let the press through. Returns nullptr when nothing is hit.
Button* hitTest(Engine& engine, Vec2 windowPoint, Vec2 windowSize);

}  // namespace rc
