#pragma once
// Where the advertising network's views go on the canvas (canvas units, y up).
#include "platform/adsdk/AdScreen.h"
#include "platform/ui/UiLayout.h"

namespace rc {

Rect bannerRect(const BannerView& banner, Vec2 canvasSize);
// The card of a full-screen advertisement, and its close control at the card's top-right.
Rect fullScreenCard(Vec2 canvasSize);
Rect fullScreenClose(Vec2 canvasSize);

}  // namespace rc
