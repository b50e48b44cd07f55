/*
 * Checks the two readouts of a running level, the countdown and the distance to the checkpoint, by
 * stepping the engine and comparing the label texts exactly. The fixture selects the level and
 * opens the scene, which already runs one frame, so each test begins with 299.9375 s on the clock.
 * The countdown tests depend on the time scale, which drops to 0 when the level ends, while the
 * distance tests move the checkpoint and step one frame to refresh the text.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "flow/DistanceToCheckpoint.h"
#include "flow/Game.h"
#include "flow/timer.h"

namespace game::testing {
namespace {

// Level index 1 of the fixture carries the countdown and the distance display. The frame time
// is one floats hold exactly, so the countdown's sums are exact.
class HudTest : public FlowTest {
 protected:
  static constexpr double kFrame = 1.0 / 16.0;
  HudTest() {
    // The level index is static state and has to be set before the scene opens. The time is read
    // before opening too, so that loadedAt includes the opening frame in the 300 s measured later.
    LevelSelection::LevelNum = 1;
    loadedAt = engine.time().time();
    open("Game", kFrame);
  }
  // Hides the base version so that a run goes in frames of kFrame, which keeps the countdown's
  // sums exact.
  void run(double seconds) { FlowTest::run(seconds, kFrame); }
  double loadedAt;
  timer& countdown() const { return script<timer>("Levels/L1/Countdown"); }
  std::string label() const { return text("Levels/L1/Countdown"); }
};

TEST_F(HudTest, CountdownLabelShowsWholeMinutesAndSeconds) {
  // Fractions of a second are cut off, not rounded: 61.2 s gives 01:01 and 119.99 s still shows
  // 01:59.
  const std::pair<float, const char*> cases[] = {
      {300.0f, "05:00"}, {61.2f, "01:01"}, {59.5f, "00:59"}, {0.4f, "00:00"}, {600.0f, "10:00"}, {119.99f, "01:59"},
  };
  engine.setTimeScale(0.0f);  // the frame then subtracts nothing
  for (auto [seconds, shown] : cases) {
    countdown().currenttime = seconds;
    engine.step(kFrame);
    EXPECT_EQ(label(), shown) << seconds;
  }
}

TEST_F(HudTest, CountdownStartsAtFiveMinutesAndCountsScaledTime) {
  EXPECT_EQ(countdown().Startingtime, 300.0f);
  // 300 less the opening frame of 0.0625 s. One more second leaves 298.9375, shown as 04:58, and 4
  // s at half scale then take off only 2.
  EXPECT_EQ(countdown().currenttime, 299.9375f);
  run(1.0);
  EXPECT_EQ(label(), "04:58");
  engine.setTimeScale(0.5f);
  run(4.0);
  EXPECT_EQ(countdown().currenttime, 296.9375f);
}

TEST_F(HudTest, RunningOutStopsTheLevelAndFailsItEveryFrameFromThenOn) {
  // Together with the opening frame this leaves exactly one frame, 0.0625 s, so the label already
  // reads 00:00 while the level is still running.
  run(300.0 - 2 * kFrame);
  EXPECT_EQ(countdown().currenttime, kFrame);
  EXPECT_FALSE(active("Canvas/Panels/Fail"));
  EXPECT_EQ(label(), "00:00");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);

  engine.step(kFrame);
  EXPECT_TRUE(active("Canvas/Panels/Fail"));
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  EXPECT_NEAR(when("active Canvas/Panels/Fail true") - loadedAt, 300.0, 1e-6);
  EXPECT_EQ(label(), "00:00");
  EXPECT_EQ(countdown().currenttime, 0.0f);

  // The settings panel cannot resume: the next frame stops time and fails again.
  at("Canvas/Panels/Fail").setActive(false);
  press("Canvas/Pause");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  engine.step(kFrame);
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  EXPECT_TRUE(active("Canvas/Panels/Fail"));
  EXPECT_EQ(label(), "00:00");
}

TEST_F(HudTest, CompleteFreezesTheCountdownUntilTimeRunsAgain) {
  run(10.0);
  script<Game>("Controller").complete();
  const float frozen = countdown().currenttime;
  const std::string shown = label();
  run(30.0);
  EXPECT_EQ(countdown().currenttime, frozen);
  EXPECT_EQ(label(), shown);
  // The button sets the time scale back to 1, so exactly the 2 s that follow are subtracted.
  press("Canvas/Pause");
  run(2.0);
  EXPECT_EQ(countdown().currenttime, frozen - 2.0f);
}

TEST_F(HudTest, DistanceIsTheStraightLineToTheCheckpointWithOneDecimal) {
  const rc::Vec3 probe = at("Levels/L1/Probe").position();
  const std::pair<rc::Vec3, const char*> cases[] = {
      {probe + rc::Vec3(0.0f, 12.34f, 0.0f), "Distance: 12.3 meters"},
      {probe, "Distance: 0.0 meters"},
      {probe + rc::Vec3(3.0f, 0.0f, -4.0f), "Distance: 5.0 meters"},
      {probe + rc::Vec3(2.0f, 3.0f, 6.0f), "Distance: 7.0 meters"},
      {probe + rc::Vec3(0.0f, 0.0f, 1234.56f), "Distance: 1234.6 meters"},
  };
  for (auto [checkpoint, shown] : cases) {
    at("Levels/L1/Checkpoint").setPosition(checkpoint);
    engine.step(kFrame);
    EXPECT_EQ(text("Levels/L1/Probe"), shown);
  }
  EXPECT_NEAR(script<DistanceToCheckpoint>("Levels/L1/Probe").distance, 1234.56f, 1e-3);
}

TEST_F(HudTest, DistanceRoundsExactHalvesAwayFromZero) {
  const rc::Vec3 probe = at("Levels/L1/Probe").position();
  // Values such as 0.25 and 1.25 are exact in binary and so are true ties; rounding ties to even
  // would show 0.2 and 1.2.
  const std::pair<float, const char*> cases[] = {
      {0.25f, "Distance: 0.3 meters"},     {0.75f, "Distance: 0.8 meters"},
      {1.25f, "Distance: 1.3 meters"},     {12.75f, "Distance: 12.8 meters"},
      {0.2499f, "Distance: 0.2 meters"},   {0.35f, "Distance: 0.3 meters"},  // 0.35f lies below 0.35
      {1024.25f, "Distance: 1024.3 meters"},
  };
  for (auto [d, shown] : cases) {
    at("Levels/L1/Checkpoint").setPosition(probe + rc::Vec3(0.0f, d, 0.0f));  // the probe stands at y 0
    engine.step(kFrame);
    EXPECT_EQ(text("Levels/L1/Probe"), shown) << d;
  }
}

TEST_F(HudTest, DistanceIsShownWhileTimeIsStopped) {
  // Completing the level stops scaled time, so the new text can only come from work done on each
  // frame regardless of the scale.
  script<Game>("Controller").complete();
  at("Levels/L1/Checkpoint").setPosition(at("Levels/L1/Probe").position() + rc::Vec3(0.0f, 0.0f, 2.5f));
  engine.step(kFrame);
  EXPECT_EQ(text("Levels/L1/Probe"), "Distance: 2.5 meters");
}

}  // namespace
}  // namespace game::testing
