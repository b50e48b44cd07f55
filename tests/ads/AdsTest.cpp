/*
 * Checks the ad service without ever setting up its advertisements: one instance per engine, kept
 * across scene loads, replaced after destruction, and silent when its operations are called. Each
 * test starts from reset class state with the scene First open. The tests judge by the engine's
 * root objects, its fault count and the trace lines the fixture gathers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ads/ADSPLAY.h"
#include "gamebase/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"

namespace game::testing {
namespace {

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    ADSPLAY::resetClassState();
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/ads/fixtures"));
    engine.trace().addSink([this](const rc::Trace::Line& l) { trace.push_back(l); });
    std::string error;
    // EXPECT, because gtest's fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(engine.loadSceneNow("First", &error)) << error;
    engine.step(0.01);
  }
  // Counts by name and does not skip destroyed objects, so a test that destroys the service steps
  // a frame before counting.
  long services() const {
    return std::count_if(engine.roots().begin(), engine.roots().end(),
                         [](const rc::GameObject* o) { return o->name() == "AdsManager"; });
  }

  // Declared before the engine, so it is destroyed after it and the sink never writes to a dead
  // vector.
  std::vector<rc::Trace::Line> trace;
  rc::Engine engine;
};

TEST_F(AdsTest, InstanceIsOneServiceThatOutlivesSceneLoads) {
  EXPECT_EQ(services(), 0);
  ADSPLAY& first = ADSPLAY::Instance(engine);
  EXPECT_EQ(&ADSPLAY::Instance(engine), &first);
  EXPECT_EQ(services(), 1);
  EXPECT_EQ(first.placementId, "video");
  EXPECT_EQ(first.className(), "ADSPLAY");

  // The last entry reloads the scene that is already open.
  for (const char* scene : {"Second", "First", "First"}) {
    engine.loadScene(scene);
    engine.step(0.01);
    EXPECT_EQ(&ADSPLAY::Instance(engine), &first) << scene;
  }
  EXPECT_EQ(services(), 1);
  EXPECT_TRUE(first.object().live());
}

TEST_F(AdsTest, ADestroyedServiceIsReplacedOnTheNextUse) {
  ADSPLAY& first = ADSPLAY::Instance(engine);
  // Taken before the destroy; ids are compared because a new object could reuse the old address.
  const rc::ObjectId firstObject = first.object().id();
  engine.destroy(first.object());
  ADSPLAY& second = ADSPLAY::Instance(engine);
  EXPECT_NE(second.object().id(), firstObject);
  engine.step(0.01);
  EXPECT_EQ(services(), 1);
  EXPECT_EQ(&ADSPLAY::Instance(engine), &second);

  rc::Engine other;  // another engine gets a service of its own
  EXPECT_NE(&ADSPLAY::Instance(other).engine(), &engine);
}

// Before the advertisements are set up every handle is empty: every operation, called as a
// scene binding would call it, returns without effect whatever "RemoveAds" holds.
TEST_F(AdsTest, EveryOperationBeforeSetUpDoesNothing) {
  // ShowRewardAd would fail the trace check below: before set-up it logs that the ad is not ready.
  const std::vector<std::string> operations = {
      "ShowTopBigBanner", "ShowSmartBanner", "ShowSmallBanner", "ShowRectangleBanner", "ShowSmallRectangleBanner",
      "HideTopBigBanner", "HideSmartBanner", "HideSmallBanner", "HideRectangleBanner", "HideSmallRectangleBanner",
      "DestroyAdmobBannerTop", "DestroyAdmobRectangle", "HideAllAds", "ShowAdMobinterstitial", "HideInterstitial",
      "DestroyInterstitial", "CheckRewardedVideo"};
  const rc::ClassInfoBase* info = rc::ClassRegistry::instance().find("ADSPLAY");
  ASSERT_NE(info, nullptr);

  for (std::optional<int32_t> removeAds : {std::optional<int32_t>{}, std::optional<int32_t>{0}, std::optional<int32_t>{1}}) {
    SCOPED_TRACE(removeAds ? "RemoveAds " + std::to_string(*removeAds) : "RemoveAds absent");
    // A new store each round, so no value carries over from the round before.
    engine.setStore(std::make_unique<rc::MemoryStore>());
    if (removeAds) engine.store().setInt(keys::kRemoveAds, *removeAds);
    ADSPLAY& ads = ADSPLAY::Instance(engine);
    // Taken after the store is seeded and the service made, so only lines from the operations
    // count.
    const size_t from = trace.size();
    for (const std::string& name : operations) {
      const rc::MethodInfo* op = info->findMethod(name);
      ASSERT_NE(op, nullptr) << name;
      engine.guard(ads, name.c_str(), [&] { op->call(ads, 0); });
    }
    // True even with no video requested, so the answer does not mean one is ready.
    EXPECT_TRUE(ads.CheckRewardedVideo());
    EXPECT_EQ(trace.size(), from);  // no advertisement, store write, log line or fault
    // An absent key must stay absent: reading it may not write a default.
    EXPECT_EQ(engine.store().hasKey(keys::kRemoveAds), removeAds.has_value());
  }
  EXPECT_EQ(engine.faultCount(), 0u);
}

}  // namespace
}  // namespace game::testing
