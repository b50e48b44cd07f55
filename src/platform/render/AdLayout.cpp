/*
 * Turns a banner's slot and size, or a full-screen card, into rectangles in canvas units.
 */
#include "platform/render/AdLayout.h"

#include <algorithm>

namespace rc {

Rect bannerRect(const BannerView& b, Vec2 canvas) {
  // A width of zero or less means the full canvas width; neither side exceeds the canvas.
  const Vec2 size(b.size.x > 0.0f ? std::min(b.size.x, canvas.x) : canvas.x, std::min(b.size.y, canvas.y));
  Vec2 min(0.0f);
  const float midX = (canvas.x - size.x) * 0.5f, top = canvas.y - size.y;
  switch (b.slot) {
    case BannerSlot::Top: min = {midX, top}; break;
    case BannerSlot::Bottom: min = {midX, 0.0f}; break;
    case BannerSlot::TopLeft: min = {0.0f, top}; break;
    case BannerSlot::TopRight: min = {canvas.x - size.x, top}; break;
    case BannerSlot::BottomLeft: min = {0.0f, 0.0f}; break;
    case BannerSlot::BottomRight: min = {canvas.x - size.x, 0.0f}; break;
    case BannerSlot::Center: min = {midX, (canvas.y - size.y) * 0.5f}; break;
  }
  return Rect{min, min + size};
}

Rect fullScreenCard(Vec2 canvas) {
  // A 1280 by 720 canvas gives a 900 by 560 card from (190, 80) to (1090, 640).
  const Vec2 size(std::min(900.0f, canvas.x - 80.0f), std::min(560.0f, canvas.y - 80.0f));
  const Vec2 min = (canvas - size) * 0.5f;
  return Rect{min, min + size};
}

Rect fullScreenClose(Vec2 canvas) {
  const Rect card = fullScreenCard(canvas);
  const Vec2 size(180.0f, 64.0f);
  // That card's control spans (890, 556) to (1070, 620).
  const Vec2 max = card.max - Vec2(20.0f);
  return Rect{max - size, max};
}

}  // namespace rc
