#pragma once
// The game's one advertising service. Screens reach it through Instance() and call its show and
// hide operations; it lives on the root object "AdsManager", which survives scene loads.
//
// Show operations (the rewarded video excepted) do nothing unless the stored "RemoveAds" is 0.
// Every operation on an empty handle does nothing; the handles stay empty until InitializeAds
// sets the advertisements up, once per process, through the engine's advertising SDK.
//
// A rewarded video's earned reward only raises a process-wide flag; the service's per-frame
// step grants it to the store, by the reward kind of the latest ShowRewardAd.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/adsdk/AdSdk.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {
class Engine;
}

// The service's button operations without an argument, listed once: the service declares and
// reflects them, and AdsCalls forwards each. (ShowRewardAd takes the reward kind.)
#define RC_AD_OPERATIONS(X)                                                                      \
  X(ShowTopBigBanner) X(ShowSmartBanner) X(ShowSmallBanner) X(ShowRectangleBanner)                \
  X(ShowSmallRectangleBanner) X(HideTopBigBanner) X(HideSmartBanner) X(HideSmallBanner)           \
  X(HideRectangleBanner) X(HideSmallRectangleBanner) X(DestroyAdmobBannerTop)                    \
  X(DestroyAdmobRectangle) X(HideAllAds) X(ShowAdMobinterstitial) X(HideInterstitial)            \
  X(DestroyInterstitial)

namespace game {

class ADSPLAY : public rc::Script {
 public:
  using BannerHandle = std::shared_ptr<rc::ads::Banner>;
  using InterstitialHandle = std::shared_ptr<rc::ads::Interstitial>;
  using RewardedHandle = std::shared_ptr<rc::ads::RewardedAd>;

  std::string AdmobAppOpenID;
  std::string AdmobBannerID;
  std::string AdmobAdaptiveBannerID;
  std::string RectBannerID;
  std::string AdmobNativeAdvanceID;
  std::string AdmobIntersID;
  std::string myAdmobRewardedID;
  std::string AltNetworkGameID;
  std::string placementId = "video";

  // The single service of this engine; creates "AdsManager" when there is none (or it was destroyed).
  static ADSPLAY& Instance(rc::Engine& engine);
  // The live service of this engine, or nullptr; creates nothing.
  static ADSPLAY* live(rc::Engine& engine);

#define RC_DECLARE(name) void name();
  RC_AD_OPERATIONS(RC_DECLARE)
#undef RC_DECLARE
  bool CheckRewardedVideo();

  // Sets up the five banners, the interstitial and the rewarded video; only the first call of
  // the process does anything, on whichever service makes it.
  void InitializeAds();
  // Records the reward kind and shows the rewarded video (whatever "RemoveAds" holds).
  void ShowRewardAd(int32_t myrewardType);

  // Events of the rewarded video.
  void HandleRewardedAdLoaded(const rc::ads::RewardedAd* sender, const rc::ads::EventArgs& args);
  void HandleRewardedAdFailedToLoad(const rc::ads::RewardedAd* sender, const rc::ads::AdError& args);
  void HandleRewardedAdOpening(const rc::ads::RewardedAd* sender, const rc::ads::EventArgs& args);
  void HandleRewardedAdFailedToShow(const rc::ads::RewardedAd* sender, const rc::ads::AdError& args);
  void HandleRewardedAdClosed(const rc::ads::RewardedAd* sender, const rc::ads::EventArgs& args);
  void HandleUserEarnedReward(const rc::ads::RewardedAd* sender, const rc::ads::Reward& args);

  void onFrame() override;

  static void reflect(rc::ClassInfo<ADSPLAY>& c);
  // Tests: forget the service and the process-wide flags.
  static void resetClassState();
  // The line written after every earned reward.
  static constexpr const char* kRewardMarker = "HandleUserEarnedReward: reward due at the next frame";

 private:
  bool adsRemoved() const;
  static void Callback();
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void GiveRewardsMine(int32_t a);

  BannerHandle bannerView;
  BannerHandle adaptivebannerView;
  BannerHandle TopadaptivebannerView;
  BannerHandle rectBannerView;
  BannerHandle rectsmallBannerView;
  InterstitialHandle interstitial;
  RewardedHandle rewardBasedVideo;
  int32_t rewardType = 0;

  static rc::Ref<ADSPLAY> instance;
  // True once the advertisements have been set up; never cleared.
  static bool isInitialized;
  // A reward has been earned and not yet granted.
  static bool callbackCalled;
};

}  // namespace game
