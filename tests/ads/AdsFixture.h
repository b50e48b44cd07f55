#pragma once
// The ad service on the fixture scenes of tests/ads/fixtures, with the house network at a short
// latency, at a fixed frame time. Ad trace lines and log lines are kept in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTest.h"
#include "ads/ADSPLAY.h"
#include "gamebase/StoreKeys.h"
#include "platform/adsdk/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"

namespace game::testing {

class AdsFixture : public GameTest {
 protected:
  static constexpr double kDt = 0.1;
  static constexpr int kLatency = 2;

  AdsFixture() : net(rc::ads::installAdNetwork(engine, settings())) {
    ADSPLAY::resetClassState();
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/ads/fixtures"));
    engine.trace().addSink([this](const rc::Trace::Line& l) {
      if (l["kind"] == "ad") ads.push_back(l);
      if (l["kind"] == "log") logs.push_back(l["line"]);
      if (l["kind"] == "store") stores.push_back(l["key"].get<std::string>() + "=" + l["value"].dump());
    });
  }
  static rc::ads::NetworkSettings settings() {
    rc::ads::NetworkSettings s;
    s.latencyFrames = kLatency;
    s.videoSeconds = 1.0;
    s.interstitialCloseAfter = 1.0;
    s.interstitialGap = 0.0;  // the service asks as often as it likes here; the cap is the network's
    return s;
  }
  void open(const std::string& scene) { GameTest::open(scene, kDt); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(kDt);
  }
  // The ad lines of one operation, as "unit#id".
  std::vector<std::string> ops(const std::string& op, size_t from = 0) const {
    std::vector<std::string> out;
    for (size_t i = from; i < ads.size(); ++i)
      if (ads[i]["op"] == op) out.push_back(ads[i]["unit"].get<std::string>() + "#" + (ads[i].contains("id") ? ads[i].at("id").dump() : "-"));
    return out;
  }
  // A banner on screen as onScreen() gives it.
  static std::string slot(const char* unit, rc::ads::AdPosition p) {
    return std::string(unit) + "@" + std::to_string(static_cast<int>(p));
  }
  // Banners on screen as "unit@position", positions as AdPosition numbers.
  std::vector<std::string> onScreen() const {
    std::vector<std::string> out;
    for (const auto& b : net.state().banners) out.push_back(b.unit + "@" + std::to_string(static_cast<int>(b.position)));
    return out;
  }
  // A service with the fixture's ids, set up, its loads done.
  ADSPLAY& setUp() {
    ADSPLAY& ads = ADSPLAY::Instance(engine);
    ads.AdmobBannerID = "house-banner";
    ads.AdmobAdaptiveBannerID = "house-smart";
    ads.RectBannerID = "house-rect";
    ads.AdmobIntersID = "house-inter";
    ads.myAdmobRewardedID = "house-video";
    ads.InitializeAds();
    frames(kLatency);
    return ads;
  }
  rc::ads::HouseAdNetwork& net;
  std::vector<rc::Trace::Line> ads;
  std::vector<std::string> logs;
  std::vector<std::string> stores;
};

}  // namespace game::testing
