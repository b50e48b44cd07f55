#pragma once
// The game's one advertising service. Screens reach it through Instance() and call its show and
// hide operations; it lives on the root object "AdsManager", which survives scene loads.
//
// Show operations (the rewarded video excepted) do nothing unless the stored "RemoveAds" is 0.
// Every operation on an empty handle does nothing; the handles stay empty until the
// advertisements are set up.
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {
class Engine;
}

// The advertising SDK's objects; the service only holds them.
namespace rc::ads {
class Banner;
class Interstitial;
class RewardedAd;
}  // namespace rc::ads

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

  void ShowTopBigBanner();
  void ShowSmartBanner();
  void ShowSmallBanner();
  void ShowRectangleBanner();
  void ShowSmallRectangleBanner();
  void HideTopBigBanner();
  void HideSmartBanner();
  void HideSmallBanner();
  void HideRectangleBanner();
  void HideSmallRectangleBanner();
  void DestroyAdmobBannerTop();
  void DestroyAdmobRectangle();
  void HideAllAds();
  void ShowAdMobinterstitial();
  void HideInterstitial();
  void DestroyInterstitial();
  bool CheckRewardedVideo();

  static void reflect(rc::ClassInfo<ADSPLAY>& c);
  // Tests: forget the service and the process-wide flags.
  static void resetClassState();

 private:
  bool adsRemoved() const;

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
