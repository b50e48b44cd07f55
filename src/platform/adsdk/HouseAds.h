#pragma once
// The offline house-ad network: the advertising SDK of AdSdk.h with our own advertisements and
// no network at all. It is an engine system, so every run has it (installAdNetwork), and it is
// what the front end draws: it implements rc::AdScreen (platform/adsdk/AdScreen.h).
//
// What is on screen, for the front end and tests:
//  - banners(): every banner that is shown and has loaded, in creation order. Sizes are
//    1280x720 reference-canvas units (scaled with the UI, like every canvas rect); a width of 0
//    spans the screen. The slot is the banner's AdPosition.
//  - fullScreen(): the interstitial or rewarded video on screen, if any. It covers the game and
//    takes every press while shown. An interstitial can be closed after
//    Settings::interstitialCloseAfter seconds of unscaled time; a rewarded video counts down
//    Settings::videoSeconds, then its reward is earned and it can be closed; the closed event
//    follows the close. closePressed() is the close control (and Escape).
//  - state(): the same with the numbers (seconds until the close control, seconds left).
//
// Timing (all frames counted with engine.step):
//  - A load asked for during frame F (or between frames F and F+1) completes at the start of
//    frame F + latencyFrames: until then the advertisement is "still loading".
//  - Other events (opening, failed to show, closed, earned reward) come at the start of the
//    next frame.
//  - Fill: the share of loads that get an advertisement, dealt out evenly and in order, so runs
//    repeat exactly: 1 fills all, 0 none, 0.5 every second one. An empty unit id always fails.
//  - Frequency cap: an interstitial load asked for within Settings::interstitialGap seconds of
//    unscaled time since the last interstitial was shown gets no fill (its trace line says
//    "capped"), and takes no share of the fill.
// Every SDK call and event is a trace line of kind "ad" with "op" and "unit".
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adsdk/AdScreen.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/System.h"

namespace rc {
class Engine;
}

namespace rc::ads {

struct HandleCore;
class HouseBanner;
class HouseInterstitial;
class HouseRewarded;

struct NetworkSettings {
  static constexpr int kDefaultLatencyFrames = 30;
  int latencyFrames = kDefaultLatencyFrames;  // at least 1
  double fill = 1.0;                          // 0..1
  double interstitialCloseAfter = 5.0;        // unscaled seconds until the close control
  double videoSeconds = 10.0;                 // unscaled seconds of a rewarded video
  static constexpr double kDefaultInterstitialGap = 120.0;
  double interstitialGap = kDefaultInterstitialGap;  // unscaled seconds; 0: no cap
  Vec2 screen{1280.0f, 720.0f};               // canvas units
};

// What is on screen, with the numbers behind the close controls.
struct AdNetworkState {
  struct ShownBanner {
    std::string unit;
    AdPosition position = AdPosition::Top;
    Vec2 size{0.0f};  // canvas units; width 0: full width
  };
  std::vector<ShownBanner> banners;
  struct FullScreen {
    bool rewarded = false;
    std::string unit;
    double secondsUntilClose = 0.0;  // 0: the close control is there
    double secondsLeft = 0.0;        // of a rewarded video; 0 once the reward is earned
  };
  std::optional<FullScreen> fullScreen;
};

class HouseAdNetwork final : public EngineSystem, public AdSdk, public AdScreen {
 public:
  HouseAdNetwork(Engine& engine, NetworkSettings settings);
  ~HouseAdNetwork() override;

  const NetworkSettings& settings() const { return settings_; }
  // Takes effect for loads asked for from now on, the fill dealt afresh. Out-of-range values
  // are clamped.
  void setSettings(const NetworkSettings& settings);
  bool initialized() const { return initialized_; }
  AdNetworkState state() const;

  // AdSdk
  void SetRequestConfiguration(const RequestConfiguration& configuration) override;
  void Initialize(std::function<void(const InitializationStatus&)> completion) override;
  Orientation CurrentOrientation() const override;
  AdSize AnchoredAdaptiveSize(int width, Orientation orientation) const override;
  std::shared_ptr<Banner> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<Interstitial> CreateInterstitial(const std::string& unitId) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) override;

  // AdScreen
  std::vector<BannerView> banners() const override;
  std::optional<FullScreenAdView> fullScreen() const override;
  void bannerPressed(size_t index) override;
  void closePressed() override;

  // EngineSystem: the countdowns run on unscaled time.
  void lateStep(double unscaledDt) override;

 private:
  friend class HouseBanner;
  friend class HouseInterstitial;
  friend class HouseRewarded;

  struct Job {
    uint64_t due;
    std::function<void()> run;
  };
  // Runs `run` at the start of the frame `frames` from now (at least the next one).
  void later(int frames, std::function<void()> run);
  void pump();
  // Whether the next load gets an advertisement.
  bool fills();
  // Whether an interstitial load asked for now falls within the frequency cap.
  bool interstitialCapped() const;
  // Loads `h`; `done(filled, message)` runs when the load completes, while `owner` (the handle)
  // lives and no newer load or destruction of it came first.
  void startLoad(HandleCore& h, std::weak_ptr<void> owner, std::function<void(bool, const std::string&)> done);
  void trace(const char* op, const HandleCore& h, const std::string& message = {});
  void trace(const char* op);
  std::string houseText(const HandleCore& h) const;
  Vec2 bannerSize(AdSize size) const;
  bool fullScreenShown() const;
  void openFullScreen(std::shared_ptr<HouseInterstitial> interstitial, std::shared_ptr<HouseRewarded> video);
  void closeFullScreen();
  double secondsUntilClose() const;
  bool closable() const;

  Engine& engine_;
  NetworkSettings settings_;
  bool initialized_ = false;
  double fillCredit_ = 0.0;
  std::deque<Job> jobs_;
  bool pumpQueued_ = false;
  std::shared_ptr<bool> alive_;  // posted pumps outlive nothing of ours
  std::vector<std::weak_ptr<HouseBanner>> banners_;
  // The full-screen advertisement on screen.
  std::shared_ptr<HouseInterstitial> interstitialShown_;
  std::shared_ptr<HouseRewarded> videoShown_;
  double shownFor_ = 0.0;  // unscaled seconds
  // Unscaled seconds since the last interstitial was shown; empty before the first.
  std::optional<double> sinceInterstitial_;
  bool rewardEarned_ = false;
};

// Adds the network to the engine once (later calls return the one there) and returns it.
HouseAdNetwork& installAdNetwork(Engine& engine, const NetworkSettings& settings = {});

}  // namespace rc::ads
