#pragma once
// Layout of UI rects on the 1280x720 reference canvas, and how the canvas fits a window.
//
// Canvas units have y up and (0,0) at the bottom-left. The canvas is scaled uniformly by
// scale = min(w / 1280, h / 720) and grows along the window's longer side, so it always holds
// the whole 1280x720 reference (nothing is cut off or squeezed) and fills the window with no
// bars: corner anchors sit in the window's corners, "stretch" fills it, centred anchors stay
// centred. 1280x720 is the canvas itself; 800x600 gives scale 0.625 and a 1280x960 canvas.
//
// Window points are pixels from the window's top-left corner with y down, as the window system
// reports them; a window rect's `min` is its top-left corner.
#include <vector>

#include "platform/core/Math.h"

namespace rc {

class Engine;
class GameObject;
class UIRect;

inline constexpr Vec2 kReferenceCanvas{1280.0f, 720.0f};

struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  // Half-open, so two buttons that touch never both claim the shared edge.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct CanvasFit {
  Vec2 windowSize{kReferenceCanvas};
  float scale = 1.0f;            // window pixels per canvas unit
  Vec2 canvasSize{kReferenceCanvas};  // canvas units covering the whole window

  static CanvasFit forWindow(Vec2 windowSize);
  Vec2 toCanvas(Vec2 windowPoint) const;
  Rect toWindow(const Rect& canvasRect) const;
};

// Where `rect` lies inside its parent's rect, in canvas units: the anchors pick a span of the
// parent, `size` is added to that span, and `position` moves the pivot from the anchor point
// (the point of the span at the pivot's fraction).
Rect layoutRect(const UIRect& rect, const Rect& parent);

struct UiElement {
  GameObject* object;
  Rect canvasRect;
};

// Every live object of every UI tree, in draw order. A UI tree is a live object with an
// enabled Canvas and its live descendants; the canvas object covers the whole canvas (its own
// rect, if any, is ignored) and an object without a UIRect covers its parent's rect. Trees go
// by Canvas `order` (ties in scene order); inside a tree a parent comes before its children and
// children keep their order, so later elements draw on top of earlier ones. A canvas nested
// inside another tree draws as part of that tree.
std::vector<UiElement> collectUi(const Engine& engine, Vec2 canvasSize);

}  // namespace rc
