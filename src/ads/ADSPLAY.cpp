#include "ads/ADSPLAY.h"

#include "flow/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"

namespace game {

rc::Ref<ADSPLAY> ADSPLAY::instance;
bool ADSPLAY::isInitialized = false;
bool ADSPLAY::callbackCalled = false;

RC_SCRIPT(ADSPLAY);

void ADSPLAY::reflect(rc::ClassInfo<ADSPLAY>& c) {
  c.field("AdmobAppOpenID", &ADSPLAY::AdmobAppOpenID)
      .field("AdmobBannerID", &ADSPLAY::AdmobBannerID)
      .field("AdmobAdaptiveBannerID", &ADSPLAY::AdmobAdaptiveBannerID)
      .field("RectBannerID", &ADSPLAY::RectBannerID)
      .field("AdmobNativeAdvanceID", &ADSPLAY::AdmobNativeAdvanceID)
      .field("AdmobIntersID", &ADSPLAY::AdmobIntersID)
      .field("myAdmobRewardedID", &ADSPLAY::myAdmobRewardedID)
      .field("AltNetworkGameID", &ADSPLAY::AltNetworkGameID)
      .field("placementId", &ADSPLAY::placementId);
  c.method("ShowTopBigBanner", &ADSPLAY::ShowTopBigBanner)
      .method("ShowSmartBanner", &ADSPLAY::ShowSmartBanner)
      .method("ShowSmallBanner", &ADSPLAY::ShowSmallBanner)
      .method("ShowRectangleBanner", &ADSPLAY::ShowRectangleBanner)
      .method("ShowSmallRectangleBanner", &ADSPLAY::ShowSmallRectangleBanner)
      .method("HideTopBigBanner", &ADSPLAY::HideTopBigBanner)
      .method("HideSmartBanner", &ADSPLAY::HideSmartBanner)
      .method("HideSmallBanner", &ADSPLAY::HideSmallBanner)
      .method("HideRectangleBanner", &ADSPLAY::HideRectangleBanner)
      .method("HideSmallRectangleBanner", &ADSPLAY::HideSmallRectangleBanner)
      .method("DestroyAdmobBannerTop", &ADSPLAY::DestroyAdmobBannerTop)
      .method("DestroyAdmobRectangle", &ADSPLAY::DestroyAdmobRectangle)
      .method("HideAllAds", &ADSPLAY::HideAllAds)
      .method("ShowAdMobinterstitial", &ADSPLAY::ShowAdMobinterstitial)
      .method("HideInterstitial", &ADSPLAY::HideInterstitial)
      .method("DestroyInterstitial", &ADSPLAY::DestroyInterstitial)
      .method("CheckRewardedVideo", &ADSPLAY::CheckRewardedVideo);
}

void ADSPLAY::resetClassState() {
  instance = {};
  isInitialized = false;
  callbackCalled = false;
}

// 1. The service of this engine while its object lives.
// 2. Otherwise a new root "AdsManager" with the service, kept across scene loads.
ADSPLAY& ADSPLAY::Instance(rc::Engine& engine) {
  if (ADSPLAY* service = instance.tryGet(); service && &service->engine() == &engine && !service->object().destroyed())
    return *service;
  rc::GameObject& host = engine.createObject("AdsManager");
  ADSPLAY& service = host.add<ADSPLAY>();
  instance = rc::Ref<ADSPLAY>(service);
  host.keepAcrossLoads();
  return service;
}

bool ADSPLAY::adsRemoved() const { return store().getInt(keys::kRemoveAds) != 0; }

namespace {

// The SDK operations on the service's handles. Until the advertisements are set up every handle
// is empty and an operation on an empty handle does nothing; the set-up brings the SDK calls on
// live handles into these.
void show(const ADSPLAY::BannerHandle&) {}
void hide(const ADSPLAY::BannerHandle&) {}
// The handle stays in its field; nothing creates that banner again in this process.
void destroy(const ADSPLAY::BannerHandle&) {}
bool loaded(const ADSPLAY::InterstitialHandle&) { return false; }
void show(const ADSPLAY::InterstitialHandle&) {}
void destroy(const ADSPLAY::InterstitialHandle&) {}

}  // namespace

void ADSPLAY::ShowTopBigBanner() {
  if (adsRemoved()) return;
  show(adaptivebannerView);
}
void ADSPLAY::ShowSmartBanner() {
  if (adsRemoved()) return;
  show(TopadaptivebannerView);
}
void ADSPLAY::ShowSmallBanner() {
  if (adsRemoved()) return;
  show(bannerView);
}
void ADSPLAY::ShowRectangleBanner() {
  if (adsRemoved()) return;
  show(rectBannerView);
}
void ADSPLAY::ShowSmallRectangleBanner() {
  if (adsRemoved()) return;
  show(rectsmallBannerView);
}

// Hiding and destroying act whatever "RemoveAds" holds.
void ADSPLAY::HideTopBigBanner() { hide(adaptivebannerView); }
void ADSPLAY::HideSmartBanner() { hide(TopadaptivebannerView); }
void ADSPLAY::HideSmallBanner() { hide(bannerView); }
void ADSPLAY::HideRectangleBanner() { hide(rectBannerView); }
void ADSPLAY::HideSmallRectangleBanner() { hide(rectsmallBannerView); }
void ADSPLAY::DestroyAdmobBannerTop() { destroy(bannerView); }
void ADSPLAY::DestroyAdmobRectangle() { destroy(rectBannerView); }

void ADSPLAY::HideAllAds() {
  hide(TopadaptivebannerView);
  hide(bannerView);
  hide(adaptivebannerView);
  hide(rectBannerView);
  hide(rectsmallBannerView);
}

// 1. Advertising off: nothing, and no new interstitial is requested.
// 2. Never set up: nothing.
// 3. Shown only once its content has arrived.
// 4. Either way the next one is requested, replacing this handle (with the set-up's request).
void ADSPLAY::ShowAdMobinterstitial() {
  if (adsRemoved()) return;
  if (!interstitial) return;
  if (loaded(interstitial)) show(interstitial);
}

void ADSPLAY::HideInterstitial() {}

void ADSPLAY::DestroyInterstitial() { destroy(interstitial); }

bool ADSPLAY::CheckRewardedVideo() { return true; }

}  // namespace game
