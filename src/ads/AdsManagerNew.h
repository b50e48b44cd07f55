#pragma once
// The advertising bootstrap: carries the unit ids the scene gives, hands them to the service,
// sets the advertisements up once per process and hides every banner, on each start of its
// scene. With "RemoveAds" at 1 it does nothing at all.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class AdsManagerNew : public rc::Script {
 public:
  std::string myAdmobAppOpenID;
  std::string myAdmobBannerID;
  std::string myAdmobAdaptiveBannerID;
  std::string myAdmobNativeAdvanceID;
  std::string myAdmobRectBannerID;
  std::string myAdmobIntersID;
  std::string myAdmobRewardedID;
  std::string myAltNetworkGameID;

  void onStart() override;
  static void reflect(rc::ClassInfo<AdsManagerNew>& c);
};

}  // namespace game
