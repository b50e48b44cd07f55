/*
 * Expands one operation list twice, into forwarding bodies and into reflected names, so the two
 * cannot drift apart; the service is looked up on each call.
 */
#include "ads/AdsCalls.h"

namespace game {

RC_SCRIPT(AdsCalls);

#define RC_FORWARD(name) \
  void AdsCalls::name() { ADSPLAY::Instance(engine()).name(); }
RC_AD_OPERATIONS(RC_FORWARD)
#undef RC_FORWARD

void AdsCalls::ShowRewardAd(int32_t myrewardType) { ADSPLAY::Instance(engine()).ShowRewardAd(myrewardType); }

void AdsCalls::reflect(rc::ClassInfo<AdsCalls>& c) {
#define RC_METHOD(name) c.method(#name, &AdsCalls::name);
  RC_AD_OPERATIONS(RC_METHOD)
#undef RC_METHOD
  c.method("ShowRewardAd", &AdsCalls::ShowRewardAd);
}

}  // namespace game
