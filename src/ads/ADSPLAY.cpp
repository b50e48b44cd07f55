#include "ads/ADSPLAY.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "gamebase/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"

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
#define RC_METHOD(name) c.method(#name, &ADSPLAY::name);
  RC_AD_OPERATIONS(RC_METHOD)
#undef RC_METHOD
  c.method("CheckRewardedVideo", &ADSPLAY::CheckRewardedVideo)
      .method("InitializeAds", &ADSPLAY::InitializeAds)
      .method("ShowRewardAd", &ADSPLAY::ShowRewardAd);
}

void ADSPLAY::resetClassState() {
  instance = {};
  isInitialized = false;
  callbackCalled = false;
}

// 1. The service of this engine while its object lives.
// 2. Otherwise a new root "AdsManager" with the service, kept across scene loads.
ADSPLAY& ADSPLAY::Instance(rc::Engine& engine) {
  if (ADSPLAY* service = live(engine)) return *service;
  rc::GameObject& host = engine.createObject("AdsManager");
  ADSPLAY& service = host.add<ADSPLAY>();
  instance = rc::Ref<ADSPLAY>(service);
  host.keepAcrossLoads();
  return service;
}

ADSPLAY* ADSPLAY::live(rc::Engine& engine) {
  ADSPLAY* service = instance.tryGet();
  return service && &service->engine() == &engine && !service->object().destroyed() ? service : nullptr;
}

bool ADSPLAY::adsRemoved() const { return store().getInt(keys::kRemoveAds) != 0; }

namespace {

// The SDK operations on the service's handles; on an empty handle (never set up) they do nothing.
void show(const ADSPLAY::BannerHandle& b) {
  if (b) b->Show();
}
void hide(const ADSPLAY::BannerHandle& b) {
  if (b) b->Hide();
}
// The handle stays in its field; nothing creates that banner again in this process.
void destroy(const ADSPLAY::BannerHandle& b) {
  if (b) b->Destroy();
}
bool loaded(const ADSPLAY::InterstitialHandle& i) { return i && i->IsLoaded(); }
void show(const ADSPLAY::InterstitialHandle& i) {
  if (i) i->Show();
}
void destroy(const ADSPLAY::InterstitialHandle& i) {
  if (i) i->Destroy();
}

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
// 4. Either way the next one is requested, replacing this handle, loaded or still loading.
void ADSPLAY::ShowAdMobinterstitial() {
  if (adsRemoved()) return;
  if (!interstitial) return;
  if (loaded(interstitial)) show(interstitial);
  RequestInterstitial();
}

void ADSPLAY::HideInterstitial() {}

void ADSPLAY::DestroyInterstitial() { destroy(interstitial); }

bool ADSPLAY::CheckRewardedVideo() { return true; }

// ---------------------------------------------------------------- set-up

// 1. Once per process: the flag goes up before anything else.
// 2-3. The SDK gets an empty configuration and is started; its completion is not waited for.
// 4. The banners, the interstitial and the rewarded video are requested at once.
void ADSPLAY::InitializeAds() {
  if (isInitialized) return;
  isInitialized = true;
  rc::ads::AdSdk& sdk = rc::ads::sdkOf(engine());
  sdk.SetRequestConfiguration(rc::ads::RequestConfiguration{});
  sdk.Initialize([](const rc::ads::InitializationStatus&) {});
  RequestBanner();
  RequestInterstitial();
  RequestRewardBasedVideo();
}

void ADSPLAY::RequestBanner() {
  using rc::ads::AdPosition;
  using rc::ads::AdSize;
  rc::ads::AdSdk& sdk = rc::ads::sdkOf(engine());
  const AdSize adaptive = sdk.AnchoredAdaptiveSize(AdSize::kFullWidth, sdk.CurrentOrientation());
  bannerView = sdk.CreateBanner(AdmobBannerID, AdSize::Banner(), AdPosition::TopLeft);
  adaptivebannerView = sdk.CreateBanner(AdmobBannerID, adaptive, AdPosition::Top);
  TopadaptivebannerView = sdk.CreateBanner(AdmobAdaptiveBannerID, AdSize::SmartBanner(), AdPosition::Bottom);
  rectBannerView = sdk.CreateBanner(RectBannerID, AdSize::MediumRectangle(), AdPosition::BottomLeft);
  rectsmallBannerView = sdk.CreateBanner(RectBannerID, AdSize::FullBanner(), AdPosition::TopRight);
  const rc::ads::AdRequest request = sdk.BuildRequest();
  for (const BannerHandle* b : {&adaptivebannerView, &TopadaptivebannerView, &bannerView, &rectBannerView, &rectsmallBannerView})
    (*b)->LoadAd(request);
}

void ADSPLAY::RequestInterstitial() {
  rc::ads::AdSdk& sdk = rc::ads::sdkOf(engine());
  interstitial = sdk.CreateInterstitial(AdmobIntersID);
  interstitial->LoadAd(sdk.BuildRequest());
}

namespace {

// An event of a rewarded ad reaches the service that subscribed, as a guarded hook. Should that
// service be gone, the live one of the same engine, if any, hears it instead (the handlers
// touch only the log and the process-wide flag); with none the event is dropped
// (docs/decisions.md).
template <class Arg>
rc::ads::AdHandler<Arg> to(ADSPLAY& service, const char* name,
                           void (ADSPLAY::*handler)(const rc::ads::RewardedAd*, const Arg&)) {
  return [subscriber = rc::Ref<ADSPLAY>(service), engine = &service.engine(), name, handler](
             const rc::ads::RewardedAd* sender, const Arg& args) {
    ADSPLAY* target = subscriber.tryGet();
    if (!target || target->object().destroyed()) target = ADSPLAY::live(*engine);
    if (target) engine->guard(*target, name, [&] { (target->*handler)(sender, args); });
  };
}

}  // namespace

void ADSPLAY::RequestRewardBasedVideo() {
  rc::ads::AdSdk& sdk = rc::ads::sdkOf(engine());
  rewardBasedVideo = sdk.CreateRewardedAd(myAdmobRewardedID);
  rc::ads::RewardedAd& v = *rewardBasedVideo;
  v.OnAdLoaded.push_back(to(*this, "HandleRewardedAdLoaded", &ADSPLAY::HandleRewardedAdLoaded));
  v.OnAdFailedToLoad.push_back(to(*this, "HandleRewardedAdFailedToLoad", &ADSPLAY::HandleRewardedAdFailedToLoad));
  v.OnAdOpening.push_back(to(*this, "HandleRewardedAdOpening", &ADSPLAY::HandleRewardedAdOpening));
  v.OnAdFailedToShow.push_back(to(*this, "HandleRewardedAdFailedToShow", &ADSPLAY::HandleRewardedAdFailedToShow));
  v.OnUserEarnedReward.push_back(to(*this, "HandleUserEarnedReward", &ADSPLAY::HandleUserEarnedReward));
  v.OnAdClosed.push_back(to(*this, "HandleRewardedAdClosed", &ADSPLAY::HandleRewardedAdClosed));
  v.LoadAd(sdk.BuildRequest());
}

// ---------------------------------------------------------------- the rewarded video

// Shown whether or not it has loaded (the SDK answers with failed-to-show); the next one is
// requested at once, and the one on screen keeps its subscriptions.
void ADSPLAY::ShowRewardAd(int32_t myrewardType) {
  rewardType = myrewardType;
  if (!rewardBasedVideo) {
    log("Rewarded ad is not ready yet.");
    return;
  }
  rewardBasedVideo->Show();
  RequestRewardBasedVideo();
}

void ADSPLAY::HandleRewardedAdLoaded(const rc::ads::RewardedAd*, const rc::ads::EventArgs&) {
  log("HandleRewardedAdLoaded event received");
}
void ADSPLAY::HandleRewardedAdFailedToLoad(const rc::ads::RewardedAd*, const rc::ads::AdError& args) {
  log("HandleRewardedAdFailedToLoad event received with message: " + args.ToString());
}
void ADSPLAY::HandleRewardedAdOpening(const rc::ads::RewardedAd*, const rc::ads::EventArgs&) {
  log("HandleRewardedAdOpening event received");
}
void ADSPLAY::HandleRewardedAdFailedToShow(const rc::ads::RewardedAd*, const rc::ads::AdError& args) {
  log("HandleRewardedAdFailedToShow event received with message: " + args.ToString());
}
void ADSPLAY::HandleRewardedAdClosed(const rc::ads::RewardedAd*, const rc::ads::EventArgs&) {
  log("HandleRewardedAdClosed event received");
}

// Only logs and raises the flag; the store is written by the next per-frame step.
void ADSPLAY::HandleUserEarnedReward(const rc::ads::RewardedAd*, const rc::ads::Reward& args) {
  log(fmt::format("HandleRewardedAdRewarded event received for {} {}", args.Amount, args.Type));
  log(kRewardMarker);
  Callback();
}

void ADSPLAY::Callback() { callbackCalled = true; }

void ADSPLAY::onFrame() {
  if (!callbackCalled) return;
  GiveRewardsMine(0);
  callbackCalled = false;
}

// The kind is the latest ShowRewardAd's, read now; what the SDK reported plays no part.
void ADSPLAY::GiveRewardsMine(int32_t) {
  const char* key = nullptr;
  int32_t amount = 0;
  switch (rewardType) {
    case 0: key = keys::kTotalScore, amount = 10000; break;
    case 1: key = keys::kTotalScore, amount = 4000; break;
    case 2: key = keys::kTotalScore, amount = 5000; break;
    case 3: key = keys::kTotalGold, amount = 100; break;
    default: return;
  }
  // A counter at the top of its range stays there rather than wrapping (docs/decisions.md).
  const int64_t sum = int64_t{store().getInt(key)} + amount;
  store().setInt(key, static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
}

}  // namespace game
