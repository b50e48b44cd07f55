/*
 * Checks how timed sequences start, wait and end as the engine steps. Stepper notes a label and
 * the scaled time at each step, so tests can read how far a sequence got and when. A sequence runs
 * up to its first wait inside the starting call and later resumes from engine steps. It belongs to
 * the liveness of its object: deactivating the object or a parent ends it, while disabling only
 * the script does not.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/core/Reflect.h"

namespace rc::testing {
namespace {

// Records the scaled time of every step it runs.
class Stepper : public Script {
 public:
  std::vector<std::pair<std::string, double>> steps;
  void mark(const std::string& what) { steps.emplace_back(what, engine().time().time()); }

  // From a start at time 0 the steps fall at 0, 1.5 and 2.0 s.
  TimedSequence twoWaits() {
    mark("first");
    co_await Wait(1.5);
    mark("second");
    co_await Wait(0.5);
    mark("third");
  }
  void begin() { startSequence(twoWaits()); }
  TimedSequence faulty() {
    mark("before");
    co_await Wait(0.1);
    raiseFault("roads[3] is outside the list of 3 entries");
    mark("never");
  }
  TimedSequence deactivatesOwner(GameObject* self) {
    co_await Wait(0.2);
    // Ends this sequence, but the code up to the next co_await still runs; only the resumption
    // after it never comes.
    self->setActive(false);
    mark("same step after deactivating");
    co_await Wait(0.2);
    mark("never");
  }
  static void reflect(ClassInfo<Stepper>&) {}
};
RC_SCRIPT(Stepper);

class SequenceTest : public EngineTest {
 protected:
  Stepper& makeStepper() {
    auto& o = engine.createObject("Stepper");
    return o.add<Stepper>();
  }
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartingCall) {
  Stepper& s = makeStepper();
  s.begin();
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].first, "first");
  EXPECT_EQ(engine.waitingSequences(), 1u);
}

TEST_F(SequenceTest, WaitsEndOnTheFrameThatReachesThemWithoutDrift) {
  // Each of these divides both due times evenly, for example 1.5 s is 150 frames of 0.01 or 15 of
  // 0.1. The due time is therefore itself a frame, and resuming one frame off would miss the
  // tolerance by far.
  for (double dt : {0.01, 1.0 / 60.0, 0.02, 0.1}) {
    // A fresh engine for each frame length starts time at zero again.
    Engine fresh;
    auto& s = fresh.createObject("S").add<Stepper>();
    s.begin();
    // The cap stops the loop if a sequence never resumes; the shortest frames need about 200.
    for (int frame = 0; frame < 1000 && s.steps.size() < 3; ++frame) fresh.step(dt);
    ASSERT_EQ(s.steps.size(), 3u) << dt;
    // Each step lands on the first frame at or after its due time: within one frame, never early.
    EXPECT_NEAR(s.steps[1].second, 1.5, 1e-9) << "dt " << dt;
    EXPECT_NEAR(s.steps[2].second, 2.0, 1e-9) << "dt " << dt;
  }
}

TEST_F(SequenceTest, WaitsStandStillAtTimeScaleZeroAndResume) {
  Stepper& s = makeStepper();
  s.begin();
  run(1.0);
  engine.setTimeScale(0.0f);
  run(10.0);
  EXPECT_EQ(s.steps.size(), 1u);
  engine.setTimeScale(1.0f);
  // 1.0 s was waited before the pause, so 0.5 s more completes the 1.5 s. The frozen 10 s count
  // only as unscaled time: 1 + 10 + 0.5 = 11.5.
  run(0.5);
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_NEAR(engine.time().unscaledTime(), 11.5, 1e-9);
}

TEST_F(SequenceTest, DeactivatingTheOwnerEndsItsSequences) {
  Stepper& s = makeStepper();
  s.begin();
  s.begin();
  run(0.5);
  s.object().setActive(false);
  EXPECT_EQ(engine.waitingSequences(), 0u);
  // Becoming live again doesn't bring ended sequences back.
  s.object().setActive(true);
  run(3.0);
  EXPECT_EQ(s.steps.size(), 2u);  // two first steps, nothing after
}

TEST_F(SequenceTest, DeactivatingAParentEndsTheChildsSequences) {
  auto& parent = engine.createObject("Parent");
  auto& child = engine.createObject("Child", &parent);
  auto& s = child.add<Stepper>();
  s.begin();
  parent.setActive(false);
  run(3.0);
  EXPECT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(engine.waitingSequences(), 0u);
}

TEST_F(SequenceTest, AStepThatDeactivatesItsOwnObjectRunsToItsEnd) {
  Stepper& s = makeStepper();
  engine.step(0.01);
  engine.startSequence(s, s.deactivatesOwner(&s.object()));
  run(1.0);
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].first, "same step after deactivating");
  EXPECT_EQ(engine.waitingSequences(), 0u);
}

TEST_F(SequenceTest, StartingOnAnObjectThatIsNotLiveDoesNothingAndLogs) {
  Stepper& s = makeStepper();
  s.object().setActive(false);
  s.begin();
  EXPECT_TRUE(s.steps.empty());
  ASSERT_FALSE(engine.log().lines().empty());
  EXPECT_NE(engine.log().lines().back().find("not live"), std::string::npos);
}

TEST_F(SequenceTest, DisablingOnlyTheScriptKeepsItsSequences) {
  Stepper& s = makeStepper();
  s.begin();
  s.setEnabled(false);
  EXPECT_EQ(engine.waitingSequences(), 1u);
  s.begin();  // a disabled script of a live object may start one too
  run(3.0);
  // Two sequences with three steps each.
  ASSERT_EQ(s.steps.size(), 6u);
  EXPECT_EQ(s.steps.back().first, "third");
}

TEST_F(SequenceTest, DeactivatingTheObjectOfADisabledScriptEndsItsSequences) {
  Stepper& s = makeStepper();
  s.begin();
  s.setEnabled(false);
  s.object().setActive(false);
  EXPECT_EQ(engine.waitingSequences(), 0u);
  s.object().setActive(true);
  run(3.0);
  EXPECT_EQ(s.steps.size(), 1u);
}

TEST_F(SequenceTest, AFaultEndsOnlyThatSequence) {
  Stepper& s = makeStepper();
  engine.startSequence(s, s.faulty());
  s.begin();
  run(3.0);
  EXPECT_EQ(engine.faultCount(), 1u);
  auto faults = traceOf("fault");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0]["script"], "Stepper");
  // The handler in the trace is the name of the coroutine method, here without its class.
  EXPECT_EQ(faults[0]["handler"], "faulty");
  EXPECT_EQ(s.steps.back().first, "third");  // the other sequence went on
}

TEST_F(SequenceTest, DueSequencesResumeInStartOrder) {
  Stepper& a = makeStepper();
  std::vector<int> order;
  // The coroutine reads `order` through the lambda object, so `seq` must outlive the sequences;
  // they all finish in the single step below.
  auto seq = [&](int id, double wait) -> TimedSequence {
    co_await Wait(wait);
    order.push_back(id);
  };
  engine.startSequence(a, seq(1, 0.05));
  engine.startSequence(a, seq(2, 0.01));
  engine.startSequence(a, seq(3, 0.03));
  // One long frame makes all three due together. By due time the order would be 2, 3, 1, so the
  // result shows that start order decides.
  engine.step(0.1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace rc::testing
