/*
 * Acts as an advertising network inside the process: it makes handles, decides whether each load
 * is filled, and runs one full-screen advertisement at a time. The network refers to handles
 * weakly, except to the one on screen and to rewarded ones with an event or load queued. Results
 * go through `later` into `jobs_`, and `pump` runs them in a later frame, so no callback runs
 * inside the call that caused it. `lateStep` advances the clocks behind the reward, the close
 * control and the interstitial cap. Interstitials and videos must be loaded before `Show` opens
 * them.
 */
#include "platform/adsdk/HouseAds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/core/Engine.h"

namespace rc::ads {
namespace {

const char* const kEmptyUnit = "Ad unit id is empty.";
const char* const kNoFill = "No fill: the house network has no advertisement for this request.";
const char* const kCapped =
    "No fill: the house network showed an interstitial too recently (capped).";
const char* const kNotReady = "The rewarded ad has not loaded.";
const char* const kBusy = "Another advertisement is on screen.";
const char* const kGone = "The rewarded ad was shown already.";

// What the house advertisements say; picked by unit and handle so a screen shows a mix.
constexpr std::array<const char*, 6> kHouseAds{
    "Road Crew: eleven levels of road work", "Try the crane level: lift, swing, set down",
    "The garage has new trucks in stock",    "Pave it right: finish every level",
    "Bulldozer season is open",              "Concrete mixer: pour the last stretch"};

// `startLoad` moves a handle to Loading and then to Loaded or Failed; opening it full screen makes
// it Shown. Banners are drawn by `hasContent` instead.
enum class Status { Idle, Loading, Loaded, Failed, Shown };

BannerSlot slotOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return BannerSlot::Top;
    case AdPosition::Bottom: return BannerSlot::Bottom;
    case AdPosition::TopLeft: return BannerSlot::TopLeft;
    case AdPosition::TopRight: return BannerSlot::TopRight;
    case AdPosition::BottomLeft: return BannerSlot::BottomLeft;
    case AdPosition::BottomRight: return BannerSlot::BottomRight;
    case AdPosition::Center: return BannerSlot::Center;
  }
  // Reached just for a value outside the enumeration.
  return BannerSlot::Bottom;
}

// Ids start at 1 and are shared by all kinds of handle, so an id names one handle in the trace.
uint64_t nextHandleId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

// ---------------------------------------------------------------- handles

// The parts every handle shares: its unit, its network (while that exists) and its load.
struct HandleCore {
  HandleCore(HouseAdNetwork& net, std::weak_ptr<bool> alive, std::string unit, const char* kind)
      : net(&net), alive(std::move(alive)), unit(std::move(unit)), kind(kind), id(nextHandleId()) {}
  // The game may hold a handle longer than the network lives. The weak token expires with the
  // network, so the raw pointer must be reached through here and tested for null.
  HouseAdNetwork* network() const { return alive.expired() ? nullptr : net; }

  HouseAdNetwork* net;
  std::weak_ptr<bool> alive;
  std::string unit;
  const char* kind;
  uint64_t id;
  Status status = Status::Idle;
  // Raised by each load, so a result from an earlier load can be recognised and dropped.
  uint64_t loadGeneration = 0;
  bool destroyed = false;
};

class HouseBanner final : public Banner, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(HouseAdNetwork& net, std::weak_ptr<bool> alive, std::string unit, AdSize size, AdPosition position)
      : core(net, std::move(alive), std::move(unit), "banner"), size(size), position(position) {}

  void LoadAd(const AdRequest&) override;
  void Show() override { setVisible(true, "show_banner"); }
  void Hide() override { setVisible(false, "hide_banner"); }
  void Destroy() override {
    if (core.destroyed) return;
    core.destroyed = true;
    if (HouseAdNetwork* n = core.network()) n->trace("destroy_banner", core);
  }
  bool onScreen() const { return !core.destroyed && visible && hasContent; }

  HandleCore core;
  AdSize size;
  AdPosition position;
  // A banner shows itself once its content arrives, unless it is hidden before.
  bool visible = true;
  // Set by a filled load and not cleared by a failed one, so a banner keeps its content when a
  // reload finds nothing.
  bool hasContent = false;
  std::string text;

 private:
  // Records the wish even before content has arrived; `onScreen` needs both.
  void setVisible(bool v, const char* op) {
    if (core.destroyed) return;
    visible = v;
    if (HouseAdNetwork* n = core.network()) n->trace(op, core);
  }
};

// Shared ownership lets `Show` give the network a strong reference, which keeps the advertisement
// alive while it is displayed.
class HouseInterstitial final : public Interstitial, public std::enable_shared_from_this<HouseInterstitial> {
 public:
  HouseInterstitial(HouseAdNetwork& net, std::weak_ptr<bool> alive, std::string unit)
      : core(net, std::move(alive), std::move(unit), "interstitial") {}

  void LoadAd(const AdRequest&) override;
  bool IsLoaded() const override { return !core.destroyed && core.status == Status::Loaded; }
  void Show() override;
  void Destroy() override;

  HandleCore core;
  std::string text;
};

class HouseRewarded final : public RewardedAd, public std::enable_shared_from_this<HouseRewarded> {
 public:
  HouseRewarded(HouseAdNetwork& net, std::weak_ptr<bool> alive, std::string unit)
      : core(net, std::move(alive), std::move(unit), "rewarded") {}

  void LoadAd(const AdRequest&) override;
  void Show() override;

  // Calls handlers in the order they were subscribed and skips empty ones, since calling an empty
  // `std::function` throws.
  template <class Arg>
  void raise(const std::vector<AdHandler<Arg>>& handlers, const Arg& arg) const {
    const std::vector<AdHandler<Arg>> copy = handlers;  // a handler may subscribe more
    for (const auto& h : copy)
      if (h) h(this, arg);
  }

  HandleCore core;
  std::string text;
};

// ---------------------------------------------------------------- the network

HouseAdNetwork::HouseAdNetwork(Engine& engine, NetworkSettings settings)
    : engine_(engine), alive_(std::make_shared<bool>(true)) {
  // Goes through the setter so that the first settings are limited to valid ranges too.
  setSettings(settings);
}

HouseAdNetwork::~HouseAdNetwork() = default;

// Limits each value before use. A fill that is not finite counts as 1.0, and such a gap counts as
// 0, which turns the cap off. Clearing the credit restarts the fill pattern.
void HouseAdNetwork::setSettings(const NetworkSettings& s) {
  settings_ = s;
  fillCredit_ = 0.0;
  settings_.latencyFrames = std::max(1, s.latencyFrames);
  settings_.fill = std::isfinite(s.fill) ? std::clamp(s.fill, 0.0, 1.0) : 1.0;
  settings_.interstitialCloseAfter = std::max(0.0, s.interstitialCloseAfter);
  settings_.videoSeconds = std::max(0.0, s.videoSeconds);
  settings_.interstitialGap = std::isfinite(s.interstitialGap) ? std::max(0.0, s.interstitialGap) : 0.0;
}

// Queues a job at least one frame ahead: asked for in frame 10 with 3 frames, it is due in frame
// 13. One posted `pump` serves all waiting jobs, and `pumpQueued_` prevents a second.
void HouseAdNetwork::later(int frames, std::function<void()> run) {
  jobs_.push_back(Job{engine_.time().frame() + static_cast<uint64_t>(std::max(1, frames)), std::move(run)});
  if (pumpQueued_) return;
  pumpQueued_ = true;
  // The posted call may outlive the network, so the token is tested before `this` is used.
  engine_.post([alive = std::weak_ptr<bool>(alive_), this] {
    if (!alive.expired()) pump();
  });
}

// Runs at the start of a frame: the jobs due by now, in the order they were asked for.
void HouseAdNetwork::pump() {
  // Cleared before the jobs run, so that a job calling `later` can post the next pump itself; the
  // check at the end then avoids posting twice.
  pumpQueued_ = false;
  const uint64_t now = engine_.time().frame();
  // Due jobs are moved out first, because a running job may add to `jobs_` and invalidate the
  // iterators.
  std::vector<Job> due;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  for (Job& job : due) {
    // A callback that throws is logged, and the jobs after it still run.
    try {
      job.run();
    } catch (const std::exception& e) {
      engine_.log().write(std::string("advertising: a callback failed: ") + e.what());
    }
  }
  if (!jobs_.empty() && !pumpQueued_) {
    pumpQueued_ = true;
    engine_.post([alive = std::weak_ptr<bool>(alive_), this] {
      if (!alive.expired()) pump();
    });
  }
}

bool HouseAdNetwork::fills() {
  fillCredit_ += settings_.fill;
  if (fillCredit_ + 1e-9 < 1.0) return false;
  fillCredit_ -= 1.0;
  return true;
}

// `sinceInterstitial_` is empty until an interstitial has been shown, so the first is not capped.
// A gap of 0 turns the cap off.
bool HouseAdNetwork::interstitialCapped() const {
  return sinceInterstitial_ && settings_.interstitialGap > 0.0 &&
         !Time::reached(*sinceInterstitial_, settings_.interstitialGap);
}

void HouseAdNetwork::trace(const char* op, const HandleCore& h, const std::string& message) {
  if (!engine_.trace().on("ad")) return;
  Trace::Line fields{{"op", op}, {"unit", h.unit}, {"ad", h.kind}, {"id", h.id}};
  if (!message.empty()) fields["message"] = message;
  engine_.trace().emit("ad", nullptr, std::move(fields));
}

void HouseAdNetwork::trace(const char* op) {
  if (engine_.trace().on("ad")) engine_.trace().emit("ad", nullptr, {{"op", op}, {"unit", ""}});
}

std::string HouseAdNetwork::houseText(const HandleCore& h) const {
  // Handles of one unit with neighbouring ids get neighbouring texts. The create methods store the
  // result, so a handle keeps its text across reloads.
  return kHouseAds[(std::hash<std::string>{}(h.unit) + h.id) % kHouseAds.size()];
}

// Decides the outcome at the time of the request and reports it after the latency. A destroyed
// handle, or one whose `owner` has expired, gets no report.
void HouseAdNetwork::startLoad(HandleCore& h, std::weak_ptr<void> owner,
                               std::function<void(bool, const std::string&)> done) {
  if (h.destroyed) return;
  const bool empty = h.unit.empty();
  // `kind` is a C string, so the view makes this compare text and not pointers.
  const bool capped = !empty && h.kind == std::string_view("interstitial") && interstitialCapped();
  trace("load", h, capped ? "capped" : "");
  // A handle that is already loaded stays showable during a reload, and also if that reload fails.
  // A shown one can be loaded again.
  if (h.status != Status::Loaded) h.status = Status::Loading;
  const uint64_t generation = ++h.loadGeneration;
  // Short-circuiting keeps empty and capped requests from using up fill credit.
  const bool filled = !empty && !capped && fills();
  later(settings_.latencyFrames, [this, &h, owner, generation, empty, capped, filled, done = std::move(done)] {
    // `h` lives inside the owner, so the owner must be locked before `h` is read, and it stays
    // locked until `done` returns.
    const std::shared_ptr<void> held = owner.lock();
    if (!held || h.destroyed || h.loadGeneration != generation) return;
    const std::string message = empty ? kEmptyUnit : filled ? "" : capped ? kCapped : kNoFill;
    if (filled) {
      h.status = Status::Loaded;
      trace("loaded", h);
    } else {
      if (h.status != Status::Loaded) h.status = Status::Failed;
      trace("failed_to_load", h, message);
    }
    done(filled, message);
  });
}

void HouseAdNetwork::SetRequestConfiguration(const RequestConfiguration&) { trace("configure"); }

void HouseAdNetwork::Initialize(std::function<void(const InitializationStatus&)> completion) {
  trace("initialize");
  later(settings_.latencyFrames, [this, completion = std::move(completion)] {
    initialized_ = true;
    trace("initialized");
    if (completion) completion(InitializationStatus{true, "house network ready (offline)"});
  });
}

Orientation HouseAdNetwork::CurrentOrientation() const {
  // A square screen counts as landscape.
  return settings_.screen.x >= settings_.screen.y ? Orientation::Landscape : Orientation::Portrait;
}

AdSize HouseAdNetwork::AnchoredAdaptiveSize(int width, Orientation orientation) const {
  const float w = width == AdSize::kFullWidth ? settings_.screen.x : static_cast<float>(width);
  // Landscape screens are short, so the height follows the screen's height; portrait its width.
  const float basis = orientation == Orientation::Landscape ? settings_.screen.y * 0.1f : w * 0.15f;
  // A landscape screen 720 high gives 72; a portrait width of 320 gives 48, raised to 50. The
  // width is returned unchanged, so `kFullWidth` still means full width.
  return AdSize{width, static_cast<int>(std::clamp(std::round(basis), 50.0f, 90.0f))};
}

// Converts to the view's convention, where width 0 spans the screen. A height of 0 or less is
// chosen from the screen: a smart banner on a 720-high screen becomes 0 by 50.
Vec2 HouseAdNetwork::bannerSize(AdSize size) const {
  float height = static_cast<float>(size.height);
  if (height <= 0.0f) height = settings_.screen.y <= 400.0f ? 32.0f : settings_.screen.y <= 720.0f ? 50.0f : 90.0f;
  return Vec2(size.width == AdSize::kFullWidth ? 0.0f : static_cast<float>(size.width), height);
}

std::shared_ptr<Banner> HouseAdNetwork::CreateBanner(const std::string& unitId, AdSize size, AdPosition position) {
  auto b = std::make_shared<HouseBanner>(*this, alive_, unitId, size, position);
  b->text = houseText(b->core);
  trace("create_banner", b->core);
  // Banners the game has let go of are swept out here; until then they fail to lock and are not
  // drawn.
  std::erase_if(banners_, [](const std::weak_ptr<HouseBanner>& w) { return w.expired(); });
  banners_.push_back(b);
  return b;
}

std::shared_ptr<Interstitial> HouseAdNetwork::CreateInterstitial(const std::string& unitId) {
  auto i = std::make_shared<HouseInterstitial>(*this, alive_, unitId);
  i->text = houseText(i->core);
  trace("create_interstitial", i->core);
  return i;
}

std::shared_ptr<RewardedAd> HouseAdNetwork::CreateRewardedAd(const std::string& unitId) {
  auto r = std::make_shared<HouseRewarded>(*this, alive_, unitId);
  r->text = houseText(r->core);
  trace("create_rewarded", r->core);
  return r;
}

bool HouseAdNetwork::fullScreenShown() const { return interstitialShown_ || videoShown_; }

// Takes one handle and a null for the other kind. The strong reference keeps the advertisement
// alive even if the game drops it, and both clocks start afresh.
void HouseAdNetwork::openFullScreen(std::shared_ptr<HouseInterstitial> interstitial, std::shared_ptr<HouseRewarded> video) {
  interstitialShown_ = std::move(interstitial);
  videoShown_ = std::move(video);
  shownFor_ = 0.0;
  rewardEarned_ = false;
}

void HouseAdNetwork::lateStep(double unscaledDt) {
  // Counts from the moment of showing, including the time the interstitial is on screen.
  if (sinceInterstitial_) *sinceInterstitial_ += unscaledDt;
  if (!fullScreenShown()) return;
  shownFor_ += unscaledDt;
  if (videoShown_ && !rewardEarned_ && Time::reached(shownFor_, settings_.videoSeconds)) {
    // Set before queuing, so the reward is raised once for each showing. The job holds its own
    // reference, so it survives the video being closed.
    rewardEarned_ = true;
    trace("earned_reward", videoShown_->core);
    later(1, [video = videoShown_] { video->raise(video->OnUserEarnedReward, Reward{"coins", 10.0}); });
  }
}

double HouseAdNetwork::secondsUntilClose() const {
  // Once the reward is earned this is exactly 0, with no remainder left by the tolerance in the
  // reward test.
  if (videoShown_) return rewardEarned_ ? 0.0 : std::max(0.0, settings_.videoSeconds - shownFor_);
  return std::max(0.0, settings_.interstitialCloseAfter - shownFor_);
}

// Negating the remaining time lets the shared timer comparison test it against zero: 2 s left
// gives -2, which is not reached.
bool HouseAdNetwork::closable() const { return fullScreenShown() && Time::reached(-secondsUntilClose(), 0.0); }

void HouseAdNetwork::closePressed() {
  if (!closable()) return;
  closeFullScreen();
}

void HouseAdNetwork::closeFullScreen() {
  if (videoShown_) {
    trace("closed", videoShown_->core);
    // Queued after the reward's job, and `pump` keeps that order, so an earned reward reaches the
    // game before the close.
    later(1, [video = videoShown_] { video->raise(video->OnAdClosed, EventArgs{}); });
  } else if (interstitialShown_) {
    trace("closed", interstitialShown_->core);
  }
  interstitialShown_.reset();
  videoShown_.reset();
}

// `index` counts just the banners on screen, in the same order as `banners()`. If the first of
// three is hidden, index 1 means the third.
void HouseAdNetwork::bannerPressed(size_t index) {
  size_t i = 0;
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && b->onScreen() && i++ == index) {
      trace("click_banner", b->core);
      return;
    }
}

AdNetworkState HouseAdNetwork::state() const {
  AdNetworkState s;
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && b->onScreen())
      s.banners.push_back({b->core.unit, b->position, bannerSize(b->size)});
  if (fullScreenShown()) {
    AdNetworkState::FullScreen f;
    f.rewarded = videoShown_ != nullptr;
    f.unit = videoShown_ ? videoShown_->core.unit : interstitialShown_->core.unit;
    f.secondsUntilClose = secondsUntilClose();
    f.secondsLeft = videoShown_ ? std::max(0.0, settings_.videoSeconds - shownFor_) : 0.0;
    // Remainders within the timer tolerance are reported as a plain 0.
    if (Time::reached(-f.secondsUntilClose, 0.0)) f.secondsUntilClose = 0.0;
    if (Time::reached(-f.secondsLeft, 0.0)) f.secondsLeft = 0.0;
    s.fullScreen = f;
  }
  return s;
}

std::vector<BannerView> HouseAdNetwork::banners() const {
  std::vector<BannerView> out;
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && b->onScreen()) out.push_back(BannerView{slotOf(b->position), bannerSize(b->size), b->text});
  return out;
}

std::optional<FullScreenAdView> HouseAdNetwork::fullScreen() const {
  if (!fullScreenShown()) return std::nullopt;
  FullScreenAdView v;
  // Rounds up, so 2.3 s reads "3"; taking off the tolerance first keeps a hair over 2 from reading
  // "3" as well.
  const auto seconds = [](double s) { return std::to_string(static_cast<int>(std::ceil(s - Time::kEpsilon))); };
  v.closable = closable();
  if (videoShown_) {
    v.kind = FullScreenAdView::Kind::RewardedVideo;
    v.title = videoShown_->text;
    // A video of no length counts as fully played, which avoids dividing by zero.
    v.progress = settings_.videoSeconds > 0.0 ? static_cast<float>(std::min(1.0, shownFor_ / settings_.videoSeconds)) : 1.0f;
    v.closeLabel = v.closable ? "Close" : "Reward in " + seconds(secondsUntilClose());
  } else {
    v.kind = FullScreenAdView::Kind::Interstitial;
    v.title = interstitialShown_->text;
    v.closeLabel = v.closable ? "Close" : "Close in " + seconds(secondsUntilClose());
  }
  return v;
}

// ---------------------------------------------------------------- handle operations

void HouseBanner::LoadAd(const AdRequest&) {
  HouseAdNetwork* n = core.network();
  if (!n) return;
  // Holds the banner weakly, so a pending load does not keep a dropped banner alive.
  n->startLoad(core, weak_from_this(), [self = weak_from_this()](bool filled, const std::string&) {
    if (auto b = self.lock(); b && filled) b->hasContent = true;
  });
}

void HouseInterstitial::LoadAd(const AdRequest&) {
  if (HouseAdNetwork* n = core.network()) n->startLoad(core, weak_from_this(), [](bool, const std::string&) {});
}

void HouseInterstitial::Show() {
  HouseAdNetwork* n = core.network();
  if (!n || core.destroyed) return;
  if (!IsLoaded()) {
    n->trace("show_interstitial", core, "not loaded");
    return;
  }
  // A refusal here leaves the status at Loaded, so the same interstitial can be shown later.
  if (n->fullScreenShown()) {
    n->trace("show_interstitial", core, kBusy);
    return;
  }
  core.status = Status::Shown;
  n->trace("show_interstitial", core);
  n->openFullScreen(shared_from_this(), nullptr);
  // Starts the cap: with a gap of 30 s, a load requested 20 s from now is refused.
  n->sinceInterstitial_ = 0.0;
}

void HouseInterstitial::Destroy() {
  if (core.destroyed) return;
  HouseAdNetwork* n = core.network();
  // Takes it down at once, even before the close delay is over; otherwise the network's own
  // reference would keep it on screen.
  if (n && n->interstitialShown_.get() == this) n->closeFullScreen();
  core.destroyed = true;
  if (n) n->trace("destroy_interstitial", core);
}

void HouseRewarded::LoadAd(const AdRequest&) {
  HouseAdNetwork* n = core.network();
  if (!n) return;
  // The handle lives until its load has reported, even when the game has let go of it.
  n->startLoad(core, weak_from_this(), [self = shared_from_this()](bool filled, const std::string& message) {
    if (filled)
      self->raise(self->OnAdLoaded, EventArgs{});
    else
      self->raise(self->OnAdFailedToLoad, AdError{filled ? 0 : 3, message});
  });
}

void HouseRewarded::Show() {
  HouseAdNetwork* n = core.network();
  if (!n) return;
  // Shown is tested first because it also differs from Loaded and would otherwise be reported as
  // not loaded. A busy screen leaves the video loaded for another try.
  const char* why = core.status == Status::Shown    ? kGone
                    : core.status != Status::Loaded ? kNotReady
                    : n->fullScreenShown()          ? kBusy
                                                    : nullptr;
  auto self = shared_from_this();
  if (why) {
    n->trace("failed_to_show", core, why);
    n->later(1, [self, message = std::string(why)] { self->raise(self->OnAdFailedToShow, AdError{1, message}); });
    return;
  }
  core.status = Status::Shown;
  n->trace("show_rewarded", core);
  n->openFullScreen(nullptr, self);
  // Queued as the video opens, so it comes before the reward and close events.
  n->later(1, [self] { self->raise(self->OnAdOpening, EventArgs{}); });
}

// ---------------------------------------------------------------- installing

HouseAdNetwork& installAdNetwork(Engine& engine, const NetworkSettings& settings) {
  // An existing network keeps its own settings, and the ones passed in are ignored.
  if (auto* existing = engine.findSystem<HouseAdNetwork>()) return *existing;
  return engine.addSystem(std::make_unique<HouseAdNetwork>(engine, settings));
}

AdSdk& sdkOf(Engine& engine) {
  // Looks up the interface, so any installed SDK is preferred to the house network.
  if (auto* sdk = engine.findSystem<AdSdk>()) return *sdk;
  return installAdNetwork(engine);
}

}  // namespace rc::ads
