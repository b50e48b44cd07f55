/*
 * Turns what happens in a fixture scene into label text that tests find in the trace. Enabling the
 * script writes the start line and, with runOnEnable, starts the timed sequence; axis changes and
 * contacts write later lines. reflect() registers fields and methods by name.
 */
#include "Probe.h"

#include <fmt/format.h>

#include "gamebase/LevelHook.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace rc::testing {

int32_t Probe::selectedLevel = 0;

RC_SCRIPT(Probe);
// Runs during static initialisation, so the hook is in place before a scene starts.
[[maybe_unused]] static const bool levelHooked =
    setLevelSelector([](int32_t index) { Probe::selectedLevel = index; });

void Probe::reflect(ClassInfo<Probe>& c) {
  c.field("label", &Probe::label)
      .field("axisLabel", &Probe::axisLabel)
      .field("gate", &Probe::gate)
      .field("timeScale", &Probe::timeScale)
      .field("runOnEnable", &Probe::runOnEnable)
      .method("begin", &Probe::begin)
      .method("quit", &Probe::quit)
      .method("next", &Probe::next)
      .method("save", &Probe::save);
}

void Probe::onEnable() {
  setTimeScale(timeScale);
  label->setText(fmt::format("level {} coins {}", selectedLevel, store().getInt("Coins")));
  if (runOnEnable) begin();
}

void Probe::onFrame() {
  float v = axisRaw("Vertical");
  // vertical_ starts at 0, so an axis at rest writes nothing.
  if (v == vertical_) return;
  vertical_ = v;
  axisLabel->setText(fmt::format("Vertical {}", v));
}

void Probe::onContact(GameObject& other) { label->setText("contact " + other.name()); }

void Probe::begin() { startSequence(timed()); }

// Waits run on scaled time: at scale 0.5 the first ends after 3 unscaled seconds.
TimedSequence Probe::timed() {
  co_await Wait(1.5);
  label->setText("1.5");
  gate->setActive(true);
  co_await Wait(0.5);
  label->setText("2.0");
  gate->setActive(false);
}

void Probe::quit() { engine().quit(); }
void Probe::next() { loadScene("Game"); }
void Probe::save() { store().setInt("Saved", store().getInt("Saved") + 1); }

}  // namespace rc::testing
