#include "ads/AdsCalls.h"

#include "ads/ADSPLAY.h"

namespace game {

RC_SCRIPT(AdsCalls);

#define RC_ADS_CALLS(X)                                                                                    \
  X(ShowTopBigBanner) X(ShowSmartBanner) X(ShowSmallBanner) X(ShowRectangleBanner) X(ShowSmallRectangleBanner) \
  X(HideTopBigBanner) X(HideSmartBanner) X(HideSmallBanner) X(HideRectangleBanner) X(HideSmallRectangleBanner) \
  X(DestroyAdmobBannerTop) X(DestroyAdmobRectangle) X(HideAllAds) X(ShowAdMobinterstitial) X(HideInterstitial) \
  X(DestroyInterstitial)

#define RC_FORWARD(name) \
  void AdsCalls::name() { ADSPLAY::Instance(engine()).name(); }
RC_ADS_CALLS(RC_FORWARD)
#undef RC_FORWARD

void AdsCalls::ShowRewardAd(int32_t myrewardType) { ADSPLAY::Instance(engine()).ShowRewardAd(myrewardType); }

void AdsCalls::reflect(rc::ClassInfo<AdsCalls>& c) {
#define RC_METHOD(name) c.method(#name, &AdsCalls::name);
  RC_ADS_CALLS(RC_METHOD)
#undef RC_METHOD
  c.method("ShowRewardAd", &AdsCalls::ShowRewardAd);
}

}  // namespace game
