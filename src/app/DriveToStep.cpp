// The scenario step "drive_to": the vehicle layer's autopilot drives the vehicle the player
// drives to an object through the player's own controls. Linked whole into the game program,
// whose static registrar adds it before the built-in stand-in.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "app/ScenarioStep.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/Autopilot.h"

namespace rc {
namespace {

// The first poll hands the target to the autopilot, and later polls only read its state. Failures
// leave poll as a StepFailure, and release stops a drive that is still under way.
class DriveToStep final : public StepAction {
 public:
  DriveToStep(std::string target, float radius, std::optional<double> timeout)
      : target_(std::move(target)), radius_(radius), timeout_(timeout) {}

  std::string describe() const override { return fmt::format("drive_to {} within {:g} m", target_, radius_); }

  bool poll(StepContext& c) override {
    // The pilot is looked up again when the engine differs from the last one, so a pointer into an
    // earlier engine is never used.
    if (c.first || engine_ != &c.engine) {
      engine_ = &c.engine;
      pilot_ = c.engine.findSystem<Autopilot>();
    }
    Autopilot* pilot = pilot_;
    if (!pilot) throw StepFailure("this run has no vehicle layer");
    if (c.first) {
      GameObject* target = c.engine.findPath(target_);
      if (!target) throw StepFailure("no object " + target_);
      pilot->driveTo(*target, radius_);
      driving_ = true;
    }
    // The state is judged before the timeout, so a vehicle that arrives on the very poll the
    // deadline passes still succeeds.
    switch (pilot->state()) {
      case Autopilot::State::Arrived:
        driving_ = false;
        return true;
      case Autopilot::State::Lost:
        driving_ = false;
        throw StepFailure(target_ + " is gone: " + pilot->why());
      case Autopilot::State::Idle:
        driving_ = false;
        throw StepFailure("the drive was cancelled");
      case Autopilot::State::Driving:
        break;
    }
    if (timeout_ && Time::reached(c.elapsed(), *timeout_)) {
      // A negative distance means no vehicle is under the player's controls. driving_ stays true
      // through this throw, so a later release still cancels the autopilot.
      const float left = pilot->distance();
      throw StepFailure(fmt::format("not at rest within {:g} m of {} after {:.3f} s: {}", radius_, target_, *timeout_,
                                    left < 0.0f ? std::string("no vehicle takes the player's controls")
                                                : fmt::format("{:.1f} m left", left)));
    }
    return false;
  }

  // Cancels only while driving_ is set, so a step that has seen its drive end leaves the autopilot
  // alone.
  void release(Engine& engine) override {
    if (!driving_) return;
    driving_ = false;
    if (Autopilot* pilot = engine.findSystem<Autopilot>()) pilot->cancel();
  }

 private:
  std::string target_;
  float radius_;
  std::optional<double> timeout_;
  bool driving_ = false;
  const Engine* engine_ = nullptr;  // looked up once a run: the engine owns its systems
  Autopilot* pilot_ = nullptr;
};

[[maybe_unused]] const bool registered = registerStepAction("drive_to", [](const StepArgs& a) -> std::unique_ptr<StepAction> {
  a.onlyKeys({"drive_to", "radius", "timeout"});
  const auto& path = a.json()["drive_to"];
  // The type test comes first because get_ref throws the JSON library's own error on a value that
  // is not a string.
  if (!path.is_string() || path.get_ref<const std::string&>().empty()) a.fail("drive_to", "expected an object path");
  std::optional<double> timeout;
  // Without the key the optional stays empty, and poll waits with no deadline.
  if (a.has("timeout")) {
    timeout = a.number("timeout", 0.0);
    if (*timeout <= 0.0) a.fail("timeout", "must be more than 0 seconds");
  }
  const double radius = a.number("radius", 3.0, 0.0);
  if (radius <= 0.0) a.fail("radius", "must be more than 0 metres");
  return std::make_unique<DriveToStep>(path.get<std::string>(), static_cast<float>(radius), timeout);
});

}  // namespace
}  // namespace rc
