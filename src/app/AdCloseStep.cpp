// The scenario step "close_ad": waits for the full-screen advertisement on screen (an
// interstitial or a rewarded video) to offer its close control, then presses it, as a player
// would. Linked whole into the game program, whose static registrar adds it.
//   { "close_ad": "interstitial" | "video" | "any", "timeout": seconds (default 30) }
#include <fmt/format.h>

#include <optional>
#include <string>

#include "app/ScenarioStep.h"
#include "platform/adsdk/AdScreen.h"
#include "platform/core/Engine.h"

namespace rc {
namespace {

class AdCloseStep final : public StepAction {
 public:
  AdCloseStep(std::string kind, double timeout) : kind_(std::move(kind)), timeout_(timeout) {}

  std::string describe() const override { return "close_ad " + kind_; }

  bool poll(StepContext& c) override {
    AdScreen* ads = c.engine.findSystem<AdScreen>();
    if (!ads) throw StepFailure("this run has no advertising network");
    const std::optional<FullScreenAdView> shown = ads->fullScreen();
    const bool kindMatches = shown && (kind_ == "any" || (kind_ == "video") == (shown->kind == FullScreenAdView::Kind::RewardedVideo));
    if (kindMatches && shown->closable) {
      ads->closePressed();
      return true;
    }
    if (Time::reached(c.elapsed(), timeout_)) {
      const std::string seen = !shown ? "no full-screen advertisement is on screen"
                               : shown->kind == FullScreenAdView::Kind::RewardedVideo
                                   ? "a rewarded video is on screen (" + shown->closeLabel + ")"
                                   : "an interstitial is on screen (" + shown->closeLabel + ")";
      throw StepFailure(fmt::format("nothing to close after {:.3f} s: {}", timeout_, seen));
    }
    return false;
  }

 private:
  std::string kind_;
  double timeout_;
};

[[maybe_unused]] const bool registered = registerStepAction("close_ad", [](const StepArgs& a) -> std::unique_ptr<StepAction> {
  a.onlyKeys({"close_ad", "timeout"});
  const std::string kind = a.text("close_ad");
  if (kind != "interstitial" && kind != "video" && kind != "any")
    a.fail("close_ad", "expected \"interstitial\", \"video\" or \"any\", got \"" + kind + "\"");
  const double timeout = a.number("timeout", 30.0, 0.0);
  if (timeout <= 0.0) a.fail("timeout", "must be more than 0 seconds");
  return std::make_unique<AdCloseStep>(kind, timeout);
});

}  // namespace
}  // namespace rc
