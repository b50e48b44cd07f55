#pragma once
// For buttons: the ad service lives on "AdsManager", an object no scene file holds, so a scene
// binds its advertisement buttons to this script instead; each operation is the service's own,
// reached through ADSPLAY::Instance.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class AdsCalls : public rc::Script {
 public:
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
  void ShowRewardAd(int32_t myrewardType);

  static void reflect(rc::ClassInfo<AdsCalls>& c);
};

}  // namespace game
