/*
 * Maps the window point into canvas units and tests the collected elements in reverse order, so
 * the last one listed gets the first say.
 */
#include "platform/ui/HitTest.h"

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiLayout.h"

namespace rc {

Button* hitTest(Engine& engine, Vec2 windowPoint, Vec2 windowSize) {
  const CanvasFit fit = CanvasFit::forWindow(windowSize);
  const Vec2 p = fit.toCanvas(windowPoint);
  const std::vector<UiElement> ui = collectUi(engine, fit.canvasSize);
  for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
    if (!it->canvasRect.contains(p)) continue;
    GameObject& o = *it->object;
    // A disabled button falls through to the image test, so a blocking image on the same object
    // still swallows the press.
    if (Button* b = o.get<Button>(); b && b->enabled()) return b->interactable() || !b->refused.empty() ? b : nullptr;
    if (const Image* img = o.get<Image>(); img && img->enabled() && img->blocksInput) return nullptr;
  }
  return nullptr;
}

}  // namespace rc
