/*
 * Turns enabling into three show calls, which a nonzero "RemoveAds" silences, and disabling into
 * two hides that leave the interstitial alone.
 */
#include "ads/AdsOnOff.h"

#include "ads/ADSPLAY.h"

namespace game {

RC_SCRIPT(AdsOnOff);

void AdsOnOff::reflect(rc::ClassInfo<AdsOnOff>&) {}

void AdsOnOff::onEnable() {
  ADSPLAY& ads = ADSPLAY::Instance(engine());
  ads.ShowTopBigBanner();
  ads.ShowRectangleBanner();
  ads.ShowAdMobinterstitial();
}

void AdsOnOff::onDisable() {
  ADSPLAY& ads = ADSPLAY::Instance(engine());
  ads.HideTopBigBanner();
  ads.HideRectangleBanner();
}

}  // namespace game
