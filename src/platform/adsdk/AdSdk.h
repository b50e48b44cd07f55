#pragma once
// The advertising SDK as the game's ad service sees it. The offline house-ad network
// (HouseAds.h) serves it; a phone build can put a real network behind the same face.
//
// Every callback (initialisation done, ad loaded or failed, rewarded-ad events) reaches the
// game on the main thread at the start of a frame, never inside the call that caused it.
// Handles are shared: the game holds them, and the network keeps a handle alive while it has a
// load, a show or an event of it pending.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rc {
class Engine;
}

namespace rc::ads {

// Applies to every later request. Nothing is set by the game; kept for the shape of the call.
struct RequestConfiguration {};

struct InitializationStatus {
  bool ready = true;
  std::string description;
};

// What an ad request carries: nothing (no keywords, no extras). One request may be loaded into
// several advertisements.
struct AdRequest {};

enum class Orientation { Landscape, Portrait };

// In the network's screen units (the 1280x720 reference canvas for the house network). A width
// of kFullWidth spans the screen.
struct AdSize {
  static constexpr int kFullWidth = -1;
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  static AdSize FullBanner() { return {468, 60}; }
  // Full width; the network picks the height for its screen.
  static AdSize SmartBanner() { return {kFullWidth, 0}; }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A failure to load or to show; its text is the message.
struct AdError {
  int code = 0;
  std::string message;
  const std::string& ToString() const { return message; }
};

struct Reward {
  std::string Type;
  double Amount = 0.0;
};

// The argument of the events that carry nothing of interest.
struct EventArgs {};

class Banner {
 public:
  virtual ~Banner() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  // Invisible; kept for a later Show.
  virtual void Hide() = 0;
  // Released for good: later calls do nothing.
  virtual void Destroy() = 0;
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  // True once its content has arrived (and until it has been shown).
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class RewardedAd;

// Handlers get the sender and the event's argument. A subscription holds for every later event
// of that handle, also after the game has replaced the handle with a new one.
template <class Arg>
using AdHandler = std::function<void(const RewardedAd* sender, const Arg& argument)>;

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  // Plays the video: opening, then earned reward and closed; or failed to show.
  virtual void Show() = 0;

  // Subscriptions.
  std::vector<AdHandler<EventArgs>> OnAdLoaded;
  std::vector<AdHandler<AdError>> OnAdFailedToLoad;
  std::vector<AdHandler<EventArgs>> OnAdOpening;
  std::vector<AdHandler<AdError>> OnAdFailedToShow;
  std::vector<AdHandler<Reward>> OnUserEarnedReward;
  std::vector<AdHandler<EventArgs>> OnAdClosed;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  // The completion may come frames later; nothing waits for it.
  virtual void Initialize(std::function<void(const InitializationStatus&)> completion) = 0;
  virtual AdRequest BuildRequest() { return AdRequest{}; }
  virtual Orientation CurrentOrientation() const = 0;
  // The anchored adaptive size for `width` (AdSize::kFullWidth: the screen's) in `orientation`.
  virtual AdSize AnchoredAdaptiveSize(int width, Orientation orientation) const = 0;
  virtual std::shared_ptr<Banner> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<Interstitial> CreateInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
};

// The engine's advertising SDK: the one installed as an engine system, or the offline house
// network, installed with its default settings when there is none.
AdSdk& sdkOf(Engine& engine);

}  // namespace rc::ads
