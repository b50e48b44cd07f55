#include <climits>
#include <optional>

#include "ads/AdsFixture.h"

namespace game::testing {
namespace {

using P = rc::ads::AdPosition;

class ServiceTest : public AdsFixture {
 protected:
  void SetUp() override { open("First"); }
};

// Five banners with the banner table's ids, sizes and positions, created in field order and
// loaded in the set-up's order; then the interstitial and the rewarded video. Once per process.
TEST_F(ServiceTest, InitializeAdsSetsUpEveryAdvertisementOncePerProcess) {
  ADSPLAY& ads = setUp();
  EXPECT_EQ(ops("configure").size(), 1u);
  EXPECT_EQ(ops("initialize").size(), 1u);
  const std::vector<std::string> created = ops("create_banner");
  ASSERT_EQ(created.size(), 5u);
  const std::vector<std::string> units{"house-banner", "house-banner", "house-smart", "house-rect", "house-rect"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(created[i].substr(0, created[i].find('#')), units[i]) << i;
  // adaptive, smart, small, rectangle, small rectangle
  std::vector<std::string> loads = ops("load");
  ASSERT_GE(loads.size(), 5u);
  loads.resize(5);
  EXPECT_EQ(loads, (std::vector<std::string>{created[1], created[2], created[0], created[3], created[4]}));
  EXPECT_EQ(ops("create_interstitial").size(), 1u);
  EXPECT_EQ(ops("create_rewarded").size(), 1u);
  EXPECT_EQ(ops("load").size(), 7u);

  // Created banners show themselves once loaded, each at its place and size.
  const auto state = net.state();
  ASSERT_EQ(state.banners.size(), 5u);
  const std::vector<std::pair<P, rc::Vec2>> table{{P::TopLeft, {320, 50}},
                                                   {P::Top, {0, 72}},
                                                   {P::Bottom, {0, 50}},
                                                   {P::BottomLeft, {300, 250}},
                                                   {P::TopRight, {468, 60}}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(state.banners[i].position, table[i].first) << i;
    EXPECT_EQ(state.banners[i].size, table[i].second) << i;
  }

  const size_t before = this->ads.size();
  ads.InitializeAds();
  const rc::ObjectId first = ads.object().id();
  engine.destroy(ads.object());
  frames(1);
  ADSPLAY& fresh = ADSPLAY::Instance(engine);
  ASSERT_NE(fresh.object().id(), first);
  fresh.InitializeAds();
  frames(kLatency);
  EXPECT_EQ(this->ads.size(), before);
}

TEST_F(ServiceTest, RemoveAdsAtOneBlocksEveryShowButNotHideOrDestroy) {
  ADSPLAY& ads = setUp();
  ads.HideAllAds();
  EXPECT_TRUE(onScreen().empty());
  store().setInt(keys::kRemoveAds, 1);
  ads.ShowTopBigBanner();
  ads.ShowSmartBanner();
  ads.ShowSmallBanner();
  ads.ShowRectangleBanner();
  ads.ShowSmallRectangleBanner();
  ads.ShowAdMobinterstitial();
  frames(kLatency);
  EXPECT_TRUE(onScreen().empty());
  EXPECT_FALSE(net.fullScreen());
  EXPECT_EQ(ops("create_interstitial").size(), 1u);  // no new request either

  store().setInt(keys::kRemoveAds, 0);
  ads.ShowTopBigBanner();
  ads.ShowRectangleBanner();
  EXPECT_EQ(onScreen(), (std::vector<std::string>{slot("house-banner", P::Top), slot("house-rect", P::BottomLeft)}));
  store().setInt(keys::kRemoveAds, 1);
  ads.HideTopBigBanner();
  EXPECT_EQ(onScreen(), std::vector<std::string>{slot("house-rect", P::BottomLeft)});
  ads.DestroyAdmobRectangle();
  EXPECT_TRUE(onScreen().empty());
  store().setInt(keys::kRemoveAds, 0);
  ads.ShowRectangleBanner();  // destroyed for good
  ads.ShowSmallBanner();
  EXPECT_EQ(onScreen(), std::vector<std::string>{slot("house-banner", P::TopLeft)});
}

// Each call replaces the interstitial, whether the old one was shown or was still loading.
TEST_F(ServiceTest, TheInterstitialShowsOnlyOnceLoadedAndEveryCallRequestsTheNext) {
  ADSPLAY& ads = setUp();
  ads.ShowAdMobinterstitial();  // the first has loaded: shown, and a second asked for
  ads.ShowAdMobinterstitial();  // the second is still loading: a third asked for
  ASSERT_TRUE(net.fullScreen());
  EXPECT_EQ(net.fullScreen()->kind, rc::FullScreenAdView::Kind::Interstitial);
  std::vector<std::string> made = ops("create_interstitial");
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(ops("show_interstitial"), std::vector<std::string>{made[0]});

  frames(10);
  net.closePressed();
  ASSERT_FALSE(net.fullScreen());
  ads.ShowAdMobinterstitial();  // the third has loaded by now
  EXPECT_TRUE(net.fullScreen());
  made = ops("create_interstitial");
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(ops("show_interstitial"), (std::vector<std::string>{made[0], made[2]}));

  ads.DestroyInterstitial();
  EXPECT_EQ(ops("destroy_interstitial"), std::vector<std::string>{made[3]});
}

TEST_F(ServiceTest, TheRewardIsGrantedAtTheNextFrameByTheKindReadThenAndOnlyOnce) {
  struct Case {
    int32_t kind;
    std::optional<std::string> grant;
  };
  ADSPLAY& ads = ADSPLAY::Instance(engine);
  for (const Case& c : {Case{0, "TotalScore=10000"}, Case{1, "TotalScore=4000"}, Case{2, "TotalScore=5000"},
                        Case{3, "TotalGold=100"}, Case{4, std::nullopt}, Case{-1, std::nullopt}}) {
    SCOPED_TRACE(c.kind);
    engine.setStore(std::make_unique<rc::MemoryStore>());
    stores.clear();
    logs.clear();
    ads.ShowRewardAd(c.kind);  // never set up: only the kind is kept
    EXPECT_EQ(logs, std::vector<std::string>{"Rewarded ad is not ready yet."});
    ads.HandleUserEarnedReward(nullptr, {"coins", 10.0});
    ads.HandleUserEarnedReward(nullptr, {"coins", 10.0});  // two before a frame: one grant
    EXPECT_TRUE(stores.empty());
    frames(1);
    EXPECT_EQ(stores, c.grant ? std::vector<std::string>{*c.grant} : std::vector<std::string>{});
    ads.ShowRewardAd(0);
    frames(1);  // the flag went down with the grant, also when nothing was granted
    EXPECT_EQ(stores.size(), c.grant ? 1u : 0u);
  }
}

// A counter at the top of its range stays there instead of wrapping around to a negative value.
TEST_F(ServiceTest, AGrantStopsAtTheLargestStoredValue) {
  ADSPLAY& ads = ADSPLAY::Instance(engine);
  store().setInt(keys::kTotalScore, INT32_MAX - 5);
  ads.ShowRewardAd(0);
  ads.HandleUserEarnedReward(nullptr, {"coins", 10.0});
  frames(1);
  EXPECT_EQ(store().getInt(keys::kTotalScore), INT32_MAX);
}

// The first video is watched while the second (asked for at its show) is still loading: the
// second request's kind decides the grant; every rewarded-ad event writes its own line.
TEST_F(ServiceTest, ARewardedVideoWatchedToTheEndLogsEveryEventAndGrantsByTheLatestKind) {
  ADSPLAY& ads = setUp();
  EXPECT_EQ(logs, std::vector<std::string>{"HandleRewardedAdLoaded event received"});
  logs.clear();
  ads.ShowRewardAd(0);
  ads.ShowRewardAd(3);  // the new one has not loaded: failed to show
  EXPECT_TRUE(logs.empty());  // nothing comes back inside the calls
  frames(kLatency);
  ASSERT_TRUE(net.fullScreen());
  frames(8);  // the 1 s video ends; the reward arrives at the next frame and is granted in it
  EXPECT_TRUE(stores.empty());
  frames(1);
  EXPECT_EQ(stores, std::vector<std::string>{"TotalGold=100"});
  net.closePressed();
  frames(1);
  EXPECT_EQ(logs, (std::vector<std::string>{
                      "HandleRewardedAdOpening event received",
                      "HandleRewardedAdFailedToShow event received with message: The rewarded ad has not loaded.",
                      "HandleRewardedAdLoaded event received",
                      "HandleRewardedAdLoaded event received",
                      "HandleRewardedAdRewarded event received for 10 coins",
                      ADSPLAY::kRewardMarker,
                      "HandleRewardedAdClosed event received",
                  }));

  // A load that finds no advertisement.
  rc::ads::NetworkSettings s = net.settings();
  s.fill = 0.0;
  net.setSettings(s);
  logs.clear();
  ads.ShowRewardAd(1);  // the loaded one plays; the next one finds none
  frames(kLatency);
  EXPECT_EQ(logs, (std::vector<std::string>{
                      "HandleRewardedAdOpening event received",
                      "HandleRewardedAdFailedToLoad event received with message: "
                      "No fill: the house network has no advertisement for this request.",
                  }));
}

TEST_F(ServiceTest, TheEarnedRewardLineWritesTheAmountInGeneralFormat) {
  ADSPLAY& ads = ADSPLAY::Instance(engine);
  for (auto [amount, text] : {std::pair{10.0, "10"}, std::pair{2.5, "2.5"}, std::pair{0.1, "0.1"}}) {
    logs.clear();
    ads.HandleUserEarnedReward(nullptr, {"gold coins", amount});
    EXPECT_EQ(logs.front(), std::string("HandleRewardedAdRewarded event received for ") + text + " gold coins");
  }
}

// The service that asked for the video may be gone when its events come: the live service, if
// a screen has made one since, hears them, and its own reward kind (0 when new) decides.
TEST_F(ServiceTest, AVideosEventsReachTheLiveServiceWhenItsOwnIsGone) {
  ADSPLAY& ads = setUp();
  ads.ShowRewardAd(2);
  engine.destroy(ads.object());
  frames(3);  // opening: no service to hear it
  EXPECT_TRUE(logs.size() == 1u);
  ADSPLAY::Instance(engine);
  frames(10);
  EXPECT_EQ(logs.back(), ADSPLAY::kRewardMarker);
  EXPECT_EQ(store().getInt(keys::kTotalScore), 10000);
  EXPECT_EQ(engine.faultCount(), 0u);
}

}  // namespace
}  // namespace game::testing
