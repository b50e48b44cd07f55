/*
 * Turns the live scene into a flat, ordered list of UI rects and converts between window pixels
 * and canvas units. collectUi first gathers the canvas roots, sorts them, then walks each tree,
 * handing every child the rect worked out for its parent. CanvasFit holds the scale and sizes that
 * the point and rect conversions share.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"

namespace rc {

CanvasFit CanvasFit::forWindow(Vec2 windowSize) {
  CanvasFit fit;
  fit.windowSize = windowSize;
  if (windowSize.x <= 0.0f || windowSize.y <= 0.0f) {
    // A minimised window: nothing is on screen, but keep the numbers finite.
    fit.scale = 1.0f;
    fit.canvasSize = kReferenceCanvas;
    return fit;
  }
  fit.scale = std::min(windowSize.x / kReferenceCanvas.x, windowSize.y / kReferenceCanvas.y);
  fit.canvasSize = windowSize / fit.scale;
  return fit;
}

// The flip uses the window height before scaling: in an 800x600 window (scale 0.625) the point
// (800, 0) becomes (1280, 960), the canvas's top-right corner.
Vec2 CanvasFit::toCanvas(Vec2 windowPoint) const {
  return Vec2(windowPoint.x, windowSize.y - windowPoint.y) / scale;
}

// Flipping y swaps the vertical edges, so the canvas top (max.y) has to supply the window rect's
// min.y.
Rect CanvasFit::toWindow(const Rect& r) const {
  return Rect{Vec2(r.min.x * scale, windowSize.y - r.max.y * scale),
              Vec2(r.max.x * scale, windowSize.y - r.min.y * scale)};
}

Rect layoutRect(const UIRect& rect, const Rect& parent) {
  const Vec2 parentSize = parent.size();
  const Vec2 spanMin = parent.min + rect.anchorMin * parentSize;
  const Vec2 spanMax = parent.min + rect.anchorMax * parentSize;
  const Vec2 size = (spanMax - spanMin) + rect.size;
  // With both anchors and the pivot at 0.5, size 200x100 and no offset in a 1280x720 parent, the
  // span is empty at (640, 360) and the rect runs from (540, 310) to (740, 410).
  const Vec2 pivotAt = spanMin + (spanMax - spanMin) * rect.pivot + rect.position;
  const Vec2 min = pivotAt - size * rect.pivot;
  return Rect{min, min + size};
}

namespace {

void collectTree(GameObject& o, const Rect& parent, std::vector<UiElement>& out) {
  // Returning here drops the whole subtree, not just this object.
  if (!o.live()) return;
  const UIRect* r = o.get<UIRect>();
  const Rect here = r ? layoutRect(*r, parent) : parent;
  out.push_back({&o, here});
  for (GameObject* c : o.children()) collectTree(*c, here, out);
}

struct Tree {
  int order;
  GameObject* root;
};

void findTrees(GameObject& o, std::vector<Tree>& trees) {
  if (!o.live()) return;
  if (const Canvas* c = o.get<Canvas>(); c && c->enabled()) {
    trees.push_back({c->order, &o});
    // Stopping at the first enabled canvas keeps a nested one from being collected twice; a
    // disabled canvas is searched through instead.
    return;
  }
  for (GameObject* child : o.children()) findTrees(*child, trees);
}

}  // namespace

std::vector<UiElement> collectUi(const Engine& engine, Vec2 canvasSize) {
  std::vector<Tree> trees;
  for (GameObject* r : engine.roots()) findTrees(*r, trees);
  std::stable_sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.order < b.order; });
  std::vector<UiElement> out;
  const Rect whole{Vec2(0.0f), canvasSize};
  for (const Tree& t : trees) {
    out.push_back({t.root, whole});
    for (GameObject* c : t.root->children()) collectTree(*c, whole, out);
  }
  return out;
}

}  // namespace rc
