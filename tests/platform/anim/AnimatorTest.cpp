/*
 * Checks in code-built scenes how an animator plays motions when its parameters, its enabled
 * state, its object or the time scale change. Rig holds the engine, a small hierarchy and an
 * animator with two "Door" motions, and Cues fires the changes at set times from within a frame.
 * The main test steps 0.01 s frames and compares poses at listed times. The others cover the list
 * of running controllers, default motions, turns beyond 180 degrees and the trace. The frame in
 * which a motion starts counts as its time 0, which is why many loops run one frame more than the
 * duration suggests.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace rc::testing {
namespace {

// Runs actions in its per-frame step once unscaled time reaches them, as a game script would.
class Cues : public Script {
 public:
  std::vector<std::pair<double, std::function<void()>>> cues;
  void onFrame() override {
    // Cues go by unscaled time, because a cue must still fire while the time scale is 0 to set it
    // back to 1. std::exchange empties the action before calling it, so each runs once, although
    // its time stays reached in every later frame.
    for (auto& [at, act] : cues)
      if (act && Time::reached(engine().time().unscaledTime(), at)) std::exchange(act, nullptr)();
  }
  static void reflect(ClassInfo<Cues>&) {}
};
RC_SCRIPT(Cues);

// "Door" true tips the bucket to -40 degrees at 0.5 s and -60 at 1 s (not a straight line) and
// lifts it 1 m over the first second; the motion lasts 1.5 s. "Door" false turns it back to 0
// in 1 s and leaves its height alone.
struct Rig {
  // The engine must stay first: members are built in the order they are declared, and the ones
  // below take references from it.
  Engine engine;
  GameObject& rig = engine.createObject("Rig");
  GameObject& arm = engine.createObject("Arm", &rig);
  GameObject& bucket = engine.createObject("Bucket", &arm);
  Animator& animator = rig.add<Animator>();
  Cues& cues = engine.createObject("Director").add<Cues>();
  AnimationSystem& system = installAnimation(engine);
  std::vector<Trace::Line> trace;

  // Tracks name the object they move by its id. The trace sink keeps a pointer to this Rig, so a
  // Rig has to stay where it was built.
  Rig() {
    animator.addMotion(Motion{"Door", true, 1.5,
                              {Track{bucket.id(), Channel::Rotation, {{0.5, {-40, 0, 0}}, {1.0, {-60, 0, 0}}}},
                               Track{bucket.id(), Channel::Position, {{1.0, {0, 1, 0}}}}}});
    animator.addMotion(Motion{"Door", false, 1.0, {Track{bucket.id(), Channel::Rotation, {{1.0, {0, 0, 0}}}}}});
    engine.trace().addSink([this](const Trace::Line& l) { trace.push_back(l); });
  }
  float tilt() const { return eulerDegreesFromQuat(bucket.localRotation()).x; }
  float lift() const { return bucket.localPosition().y; }
};

TEST(Animator, PlaysMotionsOnScaledTimeWhileEnabledAndLive) {
  using Act = std::function<void(Rig&)>;
  // These helpers return actions that receive the Rig only when they run, since the table is
  // written before a Rig exists and each case gets its own.
  const auto set = [](bool v) { return Act([v](Rig& r) { r.animator.setBool("Door", v); }); };
  const auto enable = [](bool v) { return Act([v](Rig& r) { r.animator.setEnabled(v); }); };
  const auto scale = [](float s) { return Act([s](Rig& r) { r.engine.setTimeScale(s); }); };
  const auto active = [](bool v) { return Act([v](Rig& r) { r.rig.setActive(v); }); };
  // Pose times must rise and must fall on 0.01 s frames. The loop below waits for each in turn and
  // goes on stepping until the last one has matched.
  struct Pose {
    double at;
    float tilt;
    float lift;
  };
  // A cue at 1.0 s that disables the animator acts before that frame's move, so the pose is the
  // one from 0.99 s: 0.49 s into the motion, a tilt of -40 * 0.49 / 0.5 = -39.2 and a lift of
  // 0.49. Setting the time scale to 0 in the same frame affects only the following frames, so that
  // case holds -40 and 0.5.
  struct Case {
    const char* name;
    std::vector<std::pair<double, Act>> cues;
    // In the last case "Door" turns false at 1.0 s. The tilt goes from -39.2 to 0 in one second,
    // so it is -19.6 half-way. That motion has no position track, so the lift of the first motion
    // carries on to 1.
    std::vector<Pose> poses;
  };
  // Frames of 0.01 s; a cue runs in the frame that reaches its time, before the animators.
  const Case cases[] = {
      {"plays over its duration from the frame it is set, then holds the last key",
       {{0.5, set(true)}},
       {{0.5, 0, 0}, {0.75, -20, .25f}, {1.0, -40, .5f}, {1.25, -50, .75f}, {1.5, -60, 1}, {2.5, -60, 1}}},
      {"disabling freezes the pose reached and enabling goes on from it",
       {{0.5, set(true)}, {1.0, enable(false)}, {2.0, enable(true)}},
       {{1.0, -39.2f, .49f}, {1.99, -39.2f, .49f}, {2.0, -40, .5f}, {2.25, -50, .75f}, {2.5, -60, 1}}},
      {"a dormant object freezes it the same way",
       {{0.5, set(true)}, {1.0, active(false)}, {2.0, active(true)}},
       {{1.99, -39.2f, .49f}, {2.25, -50, .75f}, {2.5, -60, 1}}},
      {"time scale 0 holds it",
       {{0.5, set(true)}, {1.0, scale(0)}, {2.0, scale(1)}},
       {{1.0, -40, .5f}, {2.0, -40, .5f}, {2.25, -50, .75f}}},
      {"set while disabled, it starts when enabled",
       {{0.0, enable(false)}, {0.5, set(true)}, {1.0, enable(true)}},
       {{0.99, 0, 0}, {1.0, 0, 0}, {1.5, -40, .5f}, {2.0, -60, 1}}},
      {"setting the value it already has restarts nothing",
       {{0.5, set(true)}, {0.75, set(true)}},
       {{1.0, -40, .5f}, {1.5, -60, 1}}},
      {"a motion cut off goes on from the pose reached; parts it does not move go on",
       {{0.5, set(true)}, {1.0, set(false)}},
       {{1.0, -39.2f, .5f}, {1.5, -19.6f, 1}, {2.0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // The action is copied into the lambda, while the Rig is held by reference; the cues belong to
    // that Rig and go with it.
    for (auto& [at, act] : c.cues) r.cues.cues.emplace_back(at, [&r, act = act] { act(r); });
    size_t next = 0;
    while (next < c.poses.size()) {
      r.engine.step(0.01);
      const Pose& p = c.poses[next];
      // Time is a sum of many 0.01 steps and not exact, so a frame counts as the wanted one within
      // a small tolerance.
      if (std::abs(r.engine.time().unscaledTime() - p.at) > 1e-6) continue;
      SCOPED_TRACE(::testing::Message() << "at " << p.at);
      EXPECT_NEAR(r.tilt(), p.tilt, 1e-3);
      EXPECT_NEAR(r.lift(), p.lift, 1e-5);
      ++next;
    }
  }
}

// A controller is listed from the set that starts a motion until it is disabled, finished or
// destroyed. Setting and disabling change the count at once, without a frame in between.
TEST(Animator, OnlyControllersThatMoveSomethingAreInTheSystemsList) {
  Rig r;
  r.engine.step(0.01);
  EXPECT_EQ(r.system.runningCount(), 0u);
  r.animator.setBool("Door", true);
  EXPECT_EQ(r.system.runningCount(), 1u);
  r.animator.setEnabled(false);
  EXPECT_EQ(r.system.runningCount(), 0u);
  r.animator.setEnabled(true);
  // The first frame is time 0, and 150 more of 0.01 s make up the 1.5 s of the "Door" true motion.
  for (int i = 0; i < 151; ++i) r.engine.step(0.01);
  EXPECT_FALSE(r.animator.moving());
  EXPECT_EQ(r.system.runningCount(), 0u);
  // Starts the other motion, so that the object is destroyed while its controller is still listed.
  r.animator.setBool("Door", false);
  r.engine.destroy(r.rig);
  r.engine.step(0.01);
  EXPECT_EQ(r.system.runningCount(), 0u);
}

TEST(Animator, TheDefaultMotionPlaysOnceTheControllerIsEnabled) {
  Engine engine;
  installAnimation(engine);
  GameObject& gate = engine.createObject("Gate");
  GameObject& bar = engine.createObject("Bar", &gate);
  Animator& a = gate.add<Animator>();
  a.setEnabled(false);
  // No parameter makes this the default motion: no setBool is needed, only an enabled controller.
  // It is added while disabled, so the second that follows must not move the bar.
  a.addMotion(Motion{std::nullopt, true, 2.0, {Track{bar.id(), Channel::Rotation, {{2.0, {0, 0, 80}}}}}});
  for (int i = 0; i < 100; ++i) engine.step(0.01);
  EXPECT_NEAR(eulerDegreesFromQuat(bar.localRotation()).z, 0.0f, 1e-4);
  a.setEnabled(true);  // between frames: the next frame is the motion's time 0
  for (int i = 0; i < 101; ++i) engine.step(0.01);
  EXPECT_NEAR(eulerDegreesFromQuat(bar.localRotation()).z, 40.0f, 1e-3);
  // Goes on to 2.5 s, past the 2 s duration, to show that the last key is held.
  for (int i = 0; i < 150; ++i) engine.step(0.01);
  EXPECT_NEAR(eulerDegreesFromQuat(bar.localRotation()).z, 80.0f, 1e-3);
}

// A rotation alone cannot tell 270 degrees from -90, so the way back has to start from the angle
// the motion reached, not from one read off the object.
TEST(Animator, ASwingPastHalfATurnComesBackTheWayItWent) {
  Engine engine;
  installAnimation(engine);
  GameObject& crane = engine.createObject("Crane");
  GameObject& boom = engine.createObject("Boom", &crane);
  Animator& a = crane.add<Animator>();
  a.addMotion(Motion{"LR", false, 1.0, {Track{boom.id(), Channel::Rotation, {{1.0, {0, 270, 0}}}}}});
  a.addMotion(Motion{"LR", true, 1.0, {Track{boom.id(), Channel::Rotation, {{1.0, {0, 0, 0}}}}}});
  // A parameter that was never set reads as false, yet a first set to false still starts its
  // motion. Without that, the boom would not be at 270 when the way back begins.
  a.setBool("LR", false);
  for (int i = 0; i < 101; ++i) engine.step(0.01);
  a.setBool("LR", true);
  for (int i = 0; i < 51; ++i) engine.step(0.01);
  // Half-way back from 270 is 135; from the -90 that the rotation also reads as, it would be -45.
  EXPECT_NEAR(eulerDegreesFromQuat(boom.localRotation()).y, 135.0f, 1e-2);
}

TEST(Animator, EverySetIsTracedWithNameAndValue) {
  Rig r;
  r.animator.setEnabled(false);
  // Drops the line that the disabling may have left, so that only the sets below are compared.
  r.trace.clear();
  r.animator.setBool("Door", true);
  // Setting the same value again restarts no motion but is still traced, and so is a name that no
  // motion uses. The controller being disabled does not matter either.
  r.animator.setBool("Door", true);
  r.animator.setBool("up", false);
  EXPECT_TRUE(r.animator.getBool("Door"));
  EXPECT_FALSE(r.animator.getBool("up"));
  EXPECT_FALSE(r.animator.getBool("never set"));
  std::vector<std::string> lines;
  for (auto& l : r.trace) {
    // The frame number and the times depend on when the line was written; without them the rest
    // can be compared as fixed text.
    l.erase("frame");
    l.erase("t");
    l.erase("u");
    lines.push_back(l.dump());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"kind":"param","object":"Rig","name":"Door","value":true})",
                       R"({"kind":"param","object":"Rig","name":"Door","value":true})",
                       R"({"kind":"param","object":"Rig","name":"up","value":false})",
                   }));
}

}  // namespace
}  // namespace rc::testing
