#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adsdk/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Script.h"

namespace rc::ads::testing {
namespace {

constexpr double kDt = 0.1;

// Writes "frame N" from its per-frame step, so a callback's place in the frame shows.
class Probe : public Script {
 public:
  std::vector<std::string>* events = nullptr;
  void onFrame() override { events->push_back("frame " + std::to_string(engine().time().frame())); }
};

class HouseAdsTest : public ::testing::Test {
 protected:
  HouseAdsTest() : net(installAdNetwork(engine, settings())) {
    engine.trace().addSink([this](const Trace::Line& l) {
      if (l["kind"] == "ad") ads.push_back(l["op"].get<std::string>() + " " + l["unit"].get<std::string>());
    });
  }
  static NetworkSettings settings() {
    NetworkSettings s;
    s.latencyFrames = 3;
    s.interstitialCloseAfter = 5.0;
    s.videoSeconds = 4.0;
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kDt);
  }
  void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
  std::string now() const { return std::to_string(engine.time().frame()); }
  // Subscribes every event of `ad` to the event list, as "<event> <frame>".
  void record(RewardedAd& ad) {
    auto note = [this](const char* what) {
      return [this, what](const RewardedAd*, const auto&) { events.push_back(what + (" " + now())); };
    };
    ad.OnAdLoaded.push_back(note("loaded"));
    ad.OnAdOpening.push_back(note("opening"));
    ad.OnAdClosed.push_back(note("closed"));
    ad.OnAdFailedToLoad.push_back([this](const RewardedAd*, const AdError& e) { events.push_back("failed to load: " + e.ToString()); });
    ad.OnAdFailedToShow.push_back([this](const RewardedAd*, const AdError& e) { events.push_back("failed to show: " + e.ToString()); });
    ad.OnUserEarnedReward.push_back([this](const RewardedAd*, const Reward& r) {
      events.push_back("earned " + r.Type + " " + std::to_string(static_cast<int>(r.Amount)) + " " + now());
    });
  }

  Engine engine;
  HouseAdNetwork& net;
  std::vector<std::string> events;
  std::vector<std::string> ads;
};

TEST_F(HouseAdsTest, ALoadCompletesAfterItsLatencyAtTheStartOfAFrameNeverInsideTheCall) {
  auto& probe = engine.createObject("Probe").add<Probe>();
  probe.events = &events;
  std::shared_ptr<RewardedAd> video = net.CreateRewardedAd("house-video");
  record(*video);
  video->LoadAd(net.BuildRequest());
  EXPECT_TRUE(events.empty());
  frames(4);
  EXPECT_EQ(events, (std::vector<std::string>{"frame 1", "frame 2", "loaded 3", "frame 3", "frame 4"}));

  // Asked for inside frame 5: loaded from the start of frame 8; until then still loading.
  std::shared_ptr<Interstitial> inter;
  probe.events = nullptr;
  struct Asker : Script {
    HouseAdNetwork* net = nullptr;
    std::shared_ptr<Interstitial>* out = nullptr;
    void onFrame() override {
      if (*out) return;
      *out = net->CreateInterstitial("house-inter");
      (*out)->LoadAd({});
    }
  };
  engine.destroy(probe.object());
  auto& asker = engine.createObject("Asker").add<Asker>();
  asker.net = &net;
  asker.out = &inter;
  frames(1);
  ASSERT_TRUE(inter);
  frames(2);
  EXPECT_FALSE(inter->IsLoaded()) << "frame " << now();
  frames(1);
  EXPECT_TRUE(inter->IsLoaded()) << "frame " << now();
  EXPECT_EQ(ads, (std::vector<std::string>{"create_rewarded house-video", "load house-video", "loaded house-video",
                                           "create_interstitial house-inter", "load house-inter", "loaded house-inter"}));
}

// Fill is dealt out evenly and in order, afresh from each change of the settings; an empty unit id fails whatever the fill, with its reason.
TEST_F(HouseAdsTest, FillDecidesWhichLoadsGetAnAdvertisement) {
  struct Case {
    double fill;
    std::string loads;  // L loaded, F failed, per load in order
  };
  for (const Case& c : {Case{1.0, "LLLL"}, Case{0.0, "FFFF"}, Case{0.5, "FLFL"}, Case{0.25, "FFFL"}}) {
    NetworkSettings s = net.settings();
    s.fill = c.fill;
    net.setSettings(s);
    std::vector<std::shared_ptr<Interstitial>> loads;
    for (int i = 0; i < 4; ++i) {
      loads.push_back(net.CreateInterstitial("house-inter"));
      loads.back()->LoadAd({});
    }
    frames(3);
    std::string got;
    for (auto& l : loads) got += l->IsLoaded() ? 'L' : 'F';
    EXPECT_EQ(got, c.loads) << "fill " << c.fill;
  }

  net.setSettings(settings());
  std::shared_ptr<RewardedAd> noUnit = net.CreateRewardedAd("");
  record(*noUnit);
  noUnit->LoadAd({});
  frames(3);
  EXPECT_EQ(events, std::vector<std::string>{"failed to load: Ad unit id is empty."});
}

TEST_F(HouseAdsTest, BannersShowOnceLoadedAtTheirSlotAndSizeUntilHiddenOrDestroyed) {
  const AdSize adaptive = net.AnchoredAdaptiveSize(AdSize::kFullWidth, net.CurrentOrientation());
  EXPECT_EQ(net.CurrentOrientation(), Orientation::Landscape);
  auto small = net.CreateBanner("house-banner", AdSize::Banner(), AdPosition::TopLeft);
  auto top = net.CreateBanner("house-banner", adaptive, AdPosition::Top);
  auto smart = net.CreateBanner("house-smart", AdSize::SmartBanner(), AdPosition::Bottom);
  auto rect = net.CreateBanner("house-rect", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  auto none = net.CreateBanner("", AdSize::FullBanner(), AdPosition::TopRight);
  for (auto* b : {&small, &top, &smart, &rect, &none}) (*b)->LoadAd({});
  rect->Hide();  // before its content arrives: it stays hidden
  frames(2);
  EXPECT_TRUE(net.banners().empty());
  frames(1);

  auto shown = [this] {
    std::vector<std::string> out;
    for (const BannerView& b : net.banners())
      out.push_back(std::to_string(static_cast<int>(b.slot)) + ":" + std::to_string(static_cast<int>(b.size.x)) + "x" +
                    std::to_string(static_cast<int>(b.size.y)));
    return out;
  };
  using S = BannerSlot;
  auto slot = [](S s, const char* size) { return std::to_string(static_cast<int>(s)) + ":" + size; };
  EXPECT_EQ(shown(), (std::vector<std::string>{slot(S::TopLeft, "320x50"), slot(S::Top, "0x72"), slot(S::Bottom, "0x50")}));

  rect->Show();
  small->Hide();
  EXPECT_EQ(shown(), (std::vector<std::string>{slot(S::Top, "0x72"), slot(S::Bottom, "0x50"), slot(S::BottomLeft, "300x250")}));
  rect->Destroy();
  rect->Show();
  none->Show();  // failed to load: nothing to show
  small->Show();
  EXPECT_EQ(shown(), (std::vector<std::string>{slot(S::TopLeft, "320x50"), slot(S::Top, "0x72"), slot(S::Bottom, "0x50")}));
  ASSERT_EQ(net.state().banners.size(), 3u);
  EXPECT_EQ(net.state().banners[2].unit, "house-smart");
}

TEST_F(HouseAdsTest, AnInterstitialCoversTheGameAndClosesOnlyAfterItsWaitInUnscaledTime) {
  auto inter = net.CreateInterstitial("house-inter");
  inter->Show();  // not loaded: nothing
  EXPECT_FALSE(net.fullScreen());
  inter->LoadAd({});
  frames(3);
  ASSERT_TRUE(inter->IsLoaded());
  inter->Show();
  EXPECT_FALSE(inter->IsLoaded());  // its content is used up
  engine.setTimeScale(0.0f);
  auto view = net.fullScreen();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->kind, FullScreenAdView::Kind::Interstitial);
  EXPECT_FALSE(view->closable);
  EXPECT_EQ(view->closeLabel, "Close in 5");
  seconds(4.9);
  net.closePressed();
  ASSERT_TRUE(net.fullScreen());
  EXPECT_NEAR(net.state().fullScreen->secondsUntilClose, 0.1, 1e-6);
  seconds(0.1);
  EXPECT_TRUE(net.fullScreen()->closable);
  EXPECT_EQ(net.fullScreen()->closeLabel, "Close");
  net.closePressed();
  EXPECT_FALSE(net.fullScreen());
  inter->Show();
  EXPECT_FALSE(net.fullScreen());

  // Destroyed while loading: its load comes to nothing.
  auto second = net.CreateInterstitial("house-inter");
  second->LoadAd({});
  second->Destroy();
  frames(3);
  EXPECT_FALSE(second->IsLoaded());
}

// The cap counts unscaled seconds from the last interstitial shown; videos and banners are
// not capped, and capped loads leave the fill's dealing as it was.
TEST_F(HouseAdsTest, AnInterstitialAskedForSoonAfterOneWasShownGetsNoFill) {
  std::vector<std::string> messages;
  engine.trace().addSink([&](const Trace::Line& l) {
    if (l["kind"] == "ad" && l["op"] == "failed_to_load") messages.push_back(l["message"]);
  });
  const auto loadOne = [this] {
    auto i = net.CreateInterstitial("house-inter");
    i->LoadAd({});
    frames(3);
    return i;
  };
  EXPECT_TRUE(loadOne()->IsLoaded()) << "nothing shown yet: no cap";
  auto shown = loadOne();
  shown->Show();
  ASSERT_TRUE(net.fullScreen());
  engine.setTimeScale(0.0f);  // a paused game still counts: the player sees the time pass
  seconds(5.0);
  net.closePressed();
  EXPECT_FALSE(loadOne()->IsLoaded());
  auto video = net.CreateRewardedAd("house-video");
  record(*video);
  video->LoadAd({});
  frames(3);
  EXPECT_EQ(events, std::vector<std::string>{"loaded " + now()}) << "rewarded videos are the player's choice";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("No fill"), std::string::npos) << messages[0];

  seconds(120.0 - 5.0 - 0.3 - 0.3 - 0.5);  // just short of the gap when the load is asked for
  EXPECT_FALSE(loadOne()->IsLoaded());
  seconds(0.2);
  auto fresh = loadOne();
  ASSERT_TRUE(fresh->IsLoaded());

  // Capped loads take no share of the fill: at 0.5 the loads after the gap go as from a start.
  fresh->Show();
  NetworkSettings s = net.settings();
  s.fill = 0.5;
  net.setSettings(s);
  const auto twoLoads = [&] {
    std::string got;
    for (int n = 0; n < 2; ++n) got += loadOne()->IsLoaded() ? 'L' : 'F';
    return got;
  };
  EXPECT_EQ(twoLoads(), "FF");
  seconds(120.0);
  EXPECT_EQ(twoLoads(), "FL");

  s.fill = 1.0;
  s.interstitialGap = 0.0;  // no cap
  net.setSettings(s);
  net.closePressed();
  loadOne()->Show();
  EXPECT_TRUE(net.fullScreen());
  EXPECT_TRUE(loadOne()->IsLoaded());
}

TEST_F(HouseAdsTest, ARewardedVideoOpensCountsDownEarnsItsRewardAndClosesOnTheCloseControl) {
  auto video = net.CreateRewardedAd("house-video");
  record(*video);
  video->Show();  // still loading
  EXPECT_TRUE(events.empty());
  frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"failed to show: The rewarded ad has not loaded."});
  video->LoadAd({});
  frames(3);
  events.clear();

  video->Show();
  auto other = net.CreateRewardedAd("house-video");
  record(*other);
  other->LoadAd({});
  const std::weak_ptr<RewardedAd> held = video;
  video.reset();  // the game lets go; the one on screen still reports
  frames(3);
  other->Show();  // the screen is taken
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening 5", "loaded 7", "failed to show: Another advertisement is on screen."}));
  ASSERT_TRUE(net.fullScreen());
  EXPECT_EQ(net.fullScreen()->kind, FullScreenAdView::Kind::RewardedVideo);
  EXPECT_EQ(net.fullScreen()->closeLabel, "Reward in 4");
  EXPECT_FALSE(net.fullScreen()->closable);
  EXPECT_NEAR(net.state().fullScreen->secondsLeft, 3.6, 1e-6);
  events.clear();

  seconds(3.6);  // the countdown ends in this frame's late step; the reward comes next frame
  EXPECT_TRUE(events.empty());
  frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"earned coins 10 45"});
  EXPECT_TRUE(net.fullScreen()->closable);
  frames(10);
  net.closePressed();
  EXPECT_FALSE(net.fullScreen());
  frames(1);
  EXPECT_EQ(events.back(), "closed 56");
  EXPECT_TRUE(held.expired());

  other->Show();  // the screen is free and it has loaded
  frames(1);
  other->Show();  // once shown, it is used up
  frames(1);
  EXPECT_EQ(events.back(), "failed to show: The rewarded ad was shown already.");
}

}  // namespace
}  // namespace rc::ads::testing
