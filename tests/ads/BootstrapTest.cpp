#include <algorithm>
#include <optional>

#include "ads/AdsFixture.h"
#include "platform/core/GameObject.h"

namespace game::testing {
namespace {

using P = rc::ads::AdPosition;

class BootstrapTest : public AdsFixture {
 protected:
  long services() const {
    return std::count_if(engine.roots().begin(), engine.roots().end(),
                         [](const rc::GameObject* o) { return o->name() == "AdsManager" && !o->destroyed(); });
  }
  void panel(const char* path, bool on) { engine.findPath(path)->setActive(on); }
};

// The bootstrap hides the five banners in its own order, right after the set-up.
TEST_F(BootstrapTest, AFirstStartOnAnEmptyStoreWritesZeroSetsUpAndHidesAllFive) {
  open("Boot");
  EXPECT_EQ(stores, std::vector<std::string>{"RemoveAds=0"});
  const std::vector<std::string> created = ops("create_banner");
  ASSERT_EQ(created.size(), 5u);  // small, adaptive, smart, rectangle, small rectangle
  EXPECT_EQ(ops("hide_banner"), (std::vector<std::string>{created[0], created[2], created[1], created[3], created[4]}));
  frames(kLatency);
  EXPECT_TRUE(onScreen().empty());
  EXPECT_EQ(ops("loaded").size(), 7u);

  // The ids went in by name.
  const ADSPLAY& ads = ADSPLAY::Instance(engine);
  const std::vector<std::string> ids{ads.AdmobAppOpenID, ads.AdmobBannerID,  ads.AdmobAdaptiveBannerID,
                                     ads.RectBannerID,   ads.AdmobNativeAdvanceID, ads.AdmobIntersID,
                                     ads.myAdmobRewardedID, ads.AltNetworkGameID};
  EXPECT_EQ(ids, (std::vector<std::string>{"house-app-open", "house-banner", "house-smart", "house-rect", "house-native",
                                           "house-inter", "house-video", "house-game-0000"}));

  // Back in the bootstrap's scene: every banner hidden again, nothing set up again.
  ADSPLAY::Instance(engine).ShowSmallBanner();
  ADSPLAY::Instance(engine).ShowRectangleBanner();
  EXPECT_EQ(onScreen().size(), 2u);
  const size_t from = this->ads.size();
  open("First");
  open("Boot");
  EXPECT_EQ(ops("hide_banner", from).size(), 5u);
  EXPECT_TRUE(ops("create_banner", from).empty());
  EXPECT_TRUE(onScreen().empty());
  EXPECT_EQ(services(), 1);
}

TEST_F(BootstrapTest, TheStoredValueDecidesWhatTheBootstrapDoes) {
  struct Case {
    std::optional<int32_t> removeAds;
    bool service, ids, setUp;
  };
  for (const Case& c : {Case{std::nullopt, true, true, true}, Case{0, true, true, true}, Case{1, false, false, false},
                        Case{2, true, true, false}}) {
    SCOPED_TRACE(c.removeAds ? std::to_string(*c.removeAds) : "absent");
    ADSPLAY::resetClassState();
    engine.setStore(std::make_unique<rc::MemoryStore>());
    if (c.removeAds) store().setInt(keys::kRemoveAds, *c.removeAds);
    for (rc::GameObject* o : engine.roots())
      if (o->name() == "AdsManager") engine.destroy(*o);
    open("First");
    this->ads.clear();
    stores.clear();
    open("Boot");
    EXPECT_EQ(stores, c.removeAds ? std::vector<std::string>{} : std::vector<std::string>{"RemoveAds=0"});
    EXPECT_EQ(services(), c.service ? 1 : 0);
    if (c.service) {
      EXPECT_EQ(ADSPLAY::Instance(engine).myAdmobRewardedID, c.ids ? "house-video" : "");
    }
    EXPECT_EQ(ops("create_banner").size(), c.setUp ? 5u : 0u);
    EXPECT_EQ(ops("hide_banner").size(), c.setUp ? 5u : 0u);
  }
}

// No counting of panels: each enable shows and asks for an interstitial, each disable hides.
TEST_F(BootstrapTest, APanelShowsTheTopBannerTheRectangleAndAnInterstitialWhileEnabled) {
  open("Boot");
  frames(kLatency);
  panel("Canvas/Pause", true);
  EXPECT_EQ(onScreen(), (std::vector<std::string>{slot("house-banner", P::Top), slot("house-rect", P::BottomLeft)}));
  EXPECT_TRUE(net.fullScreen());  // the first interstitial had loaded
  frames(15);
  net.closePressed();
  panel("Canvas/Pause", false);
  EXPECT_TRUE(onScreen().empty());
  panel("Canvas/Pause", true);
  EXPECT_EQ(ops("create_interstitial").size(), 3u);  // the set-up's, then one per enable

  panel("Canvas/Exit", true);
  panel("Canvas/Exit", false);  // the two panels share the banners
  EXPECT_TRUE(onScreen().empty());
  EXPECT_EQ(ops("create_interstitial").size(), 4u);
}

TEST_F(BootstrapTest, WithAdsRemovedFromTheFirstStartAPanelChangesNothing) {
  store().setInt(keys::kRemoveAds, 1);
  open("Boot");
  panel("Canvas/Pause", true);
  frames(kLatency);
  panel("Canvas/Pause", false);
  frames(kLatency);
  EXPECT_TRUE(ads.empty());
  EXPECT_FALSE(net.fullScreen());
  EXPECT_EQ(engine.faultCount(), 0u);
}

// A scene that opens with its panel on reaches for the service while it loads, and one that
// closes with it on while it unloads: the service is made then, once, and kept.
TEST_F(BootstrapTest, APanelOnWhileItsSceneLoadsOrUnloadsMakesTheServiceOnce) {
  open("Panel");
  EXPECT_EQ(services(), 1);
  engine.destroy(ADSPLAY::Instance(engine).object());
  frames(1);
  EXPECT_EQ(services(), 0);
  open("First");
  frames(1);
  EXPECT_EQ(services(), 1);
  EXPECT_TRUE(ADSPLAY::Instance(engine).object().live());
  EXPECT_EQ(engine.faultCount(), 0u);
}

}  // namespace
}  // namespace game::testing
