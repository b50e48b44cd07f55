#pragma once
// What the advertising network has on screen, for the front end to draw and to route presses
// to. The network's engine system implements this as well (class AdNetwork : public
// EngineSystem, public AdScreen); the front end finds it with engine.findSystem<AdScreen>()
// every frame, so nothing needs registering and a build without the network draws no ads.
//
// Banners sit at their slot of the 1280x720 reference canvas (canvas units, scaled with the UI)
// above everything else; a press on one is the banner's and goes nowhere behind it. A
// full-screen advertisement (interstitial or rewarded video) covers the game and takes every
// press and key while it is shown: the close control (or Escape) calls closePressed() when the
// advertisement can be closed.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace rc {

enum class BannerSlot { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct BannerView {
  BannerSlot slot = BannerSlot::Bottom;
  Vec2 size{320.0f, 50.0f};  // canvas units; a width of 0 or less spans the screen (smart, adaptive)
  std::string text;          // what the stand-in advertisement says
};

struct FullScreenAdView {
  enum class Kind { Interstitial, RewardedVideo } kind = Kind::Interstitial;
  std::string title;
  float progress = -1.0f;  // 0..1 of a video's play; below 0 draws no progress bar
  bool closable = true;
  std::string closeLabel = "Close";  // e.g. "Close", or "Reward in 3" while it cannot be closed
};

class AdScreen {
 public:
  virtual ~AdScreen() = default;
  virtual std::vector<BannerView> banners() const = 0;
  virtual std::optional<FullScreenAdView> fullScreen() const = 0;
  virtual void bannerPressed(size_t /*index*/) {}
  virtual void closePressed() {}
};

}  // namespace rc
