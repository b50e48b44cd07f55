#pragma once
// On a panel: while the panel's object is enabled the top banner, the medium rectangle and an
// interstitial are shown; disabling it hides the two banners. No counting: two such panels
// share the banners, and disabling either hides them.
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class AdsOnOff : public rc::Script {
 public:
  void onEnable() override;
  void onDisable() override;
  static void reflect(rc::ClassInfo<AdsOnOff>& c);
};

}  // namespace game
