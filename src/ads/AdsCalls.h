#pragma once
// For buttons: the ad service lives on "AdsManager", an object no scene file holds, so a scene
// binds its advertisement buttons to this script instead; each operation is the service's own,
// reached through ADSPLAY::Instance.
#include <cstdint>

#include "ads/ADSPLAY.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class AdsCalls : public rc::Script {
 public:
#define RC_DECLARE(name) void name();
  RC_AD_OPERATIONS(RC_DECLARE)
#undef RC_DECLARE
  void ShowRewardAd(int32_t myrewardType);

  static void reflect(rc::ClassInfo<AdsCalls>& c);
};

}  // namespace game
