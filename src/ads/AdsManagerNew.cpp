#include "ads/AdsManagerNew.h"

#include "ads/ADSPLAY.h"
#include "gamebase/StoreKeys.h"
#include "platform/core/SettingsStore.h"

namespace game {

RC_SCRIPT(AdsManagerNew);

void AdsManagerNew::reflect(rc::ClassInfo<AdsManagerNew>& c) {
  c.field("myAdmobAppOpenID", &AdsManagerNew::myAdmobAppOpenID)
      .field("myAdmobBannerID", &AdsManagerNew::myAdmobBannerID)
      .field("myAdmobAdaptiveBannerID", &AdsManagerNew::myAdmobAdaptiveBannerID)
      .field("myAdmobNativeAdvanceID", &AdsManagerNew::myAdmobNativeAdvanceID)
      .field("myAdmobRectBannerID", &AdsManagerNew::myAdmobRectBannerID)
      .field("myAdmobIntersID", &AdsManagerNew::myAdmobIntersID)
      .field("myAdmobRewardedID", &AdsManagerNew::myAdmobRewardedID)
      .field("myAltNetworkGameID", &AdsManagerNew::myAltNetworkGameID);
}

// 1. A store without "RemoveAds" gets 0.
// 2. At 1 nothing more: no service is created by this script.
// 3-4. The ids go into the service by name (the two lists are not in the same order).
// 5. Any other value than 0 stops here, ids copied.
// 6-7. Set up (the first time in the process only), then every banner hidden.
void AdsManagerNew::onStart() {
  if (!store().hasKey(keys::kRemoveAds)) store().setInt(keys::kRemoveAds, 0);
  if (store().getInt(keys::kRemoveAds) == 1) return;
  ADSPLAY& ads = ADSPLAY::Instance(engine());
  ads.AdmobAppOpenID = myAdmobAppOpenID;
  ads.AdmobBannerID = myAdmobBannerID;
  ads.AdmobAdaptiveBannerID = myAdmobAdaptiveBannerID;
  ads.AdmobNativeAdvanceID = myAdmobNativeAdvanceID;
  ads.RectBannerID = myAdmobRectBannerID;
  ads.AdmobIntersID = myAdmobIntersID;
  ads.myAdmobRewardedID = myAdmobRewardedID;
  ads.AltNetworkGameID = myAltNetworkGameID;
  if (store().getInt(keys::kRemoveAds) != 0) return;
  ads.InitializeAds();
  ads.HideSmallBanner();
  ads.HideSmartBanner();
  ads.HideTopBigBanner();
  ads.HideRectangleBanner();
  ads.HideSmallRectangleBanner();
}

}  // namespace game
