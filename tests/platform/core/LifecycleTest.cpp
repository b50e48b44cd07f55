/*
 * Drives a bare engine frame by frame and checks which script hooks run, in what order, and how
 * faults, contacts, buttons, references, fixed steps and transforms behave. The recording scripts
 * append strings to the list behind gCalls, which the LifecycleTest fixture provides, and tests
 * compare the whole list, so a missing, extra or misplaced call fails. Many tests clear the list
 * after their setup to leave only what the next action causes. The input and recording service
 * tests need no engine and make their own objects.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/core/Components.h"
#include "platform/core/Input.h"
#include "platform/core/Reflect.h"

namespace rc::testing {
namespace {

// Null outside a LifecycleTest; the scripts here check it before they write.
std::vector<std::string>* gCalls = nullptr;

// Writes every hook it gets as "<object>.<hook>".
class Recorder : public Script {
 public:
  void note(const char* hook) {
    if (gCalls) gCalls->push_back(object().name() + "." + hook);
  }
  void onStart() override { note("start"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  // Notes only the first frame, so expected lists don't depend on how many frames a test runs. The
  // flag is never reset, so enabling the script again adds no second "frame".
  void onFrame() override {
    if (!framed_) note("frame");
    framed_ = true;
  }
  void onPhysicsStep() override {
    if (!stepped_) note("physics");
    stepped_ = true;
  }
  void onContact(GameObject& other) override {
    if (gCalls) gCalls->push_back(object().name() + ".contact:" + other.name());
  }
  void fail() { raiseFault("fade is empty"); }
  void poke() { note("poke"); }
  void pokeWith(int32_t n) {
    if (gCalls) gCalls->push_back(object().name() + ".pokeWith:" + std::to_string(n));
  }
  // Listing the methods here lets the button test look them up by name through ClassRegistry.
  static void reflect(ClassInfo<Recorder>& c) {
    c.method("fail", &Recorder::fail).method("poke", &Recorder::poke).method("pokeWith", &Recorder::pokeWith);
  }

 private:
  bool framed_ = false;
  bool stepped_ = false;
};
RC_SCRIPT(Recorder);

// Faults in the hook it is told to.
class Faulty : public Script {
 public:
  void onStart() override { raiseFault("list[9] is outside the list of 2 entries"); }
  void onFrame() override {
    // Counted before the fault, which leaves the hook, so the count still shows that the hook was
    // called.
    ++frames;
    raiseFault("again");
  }
  int frames = 0;
  static void reflect(ClassInfo<Faulty>&) {}
};
RC_SCRIPT(Faulty);

// Registered classes with some of the per-frame hooks each: the engine calls a class's own.
class HookStepper : public Script {
 public:
  void onPhysicsStep() override { note("physics"); }
  void onFrame() override { note("frame"); }
  static void reflect(ClassInfo<HookStepper>&) {}

 protected:
  void note(const char* hook) {
    if (gCalls) gCalls->push_back(object().name() + "." + hook);
  }
};
RC_SCRIPT(HookStepper);

// Overrides no hook itself, so it shows that inherited hooks are called too.
class HookTwin : public HookStepper {
 public:
  static void reflect(ClassInfo<HookTwin>&) {}
};
RC_SCRIPT(HookTwin);

// Adds a late hook to the two it inherits, so only objects with this class may appear in the late
// part of a frame.
class HookLate : public HookStepper {
 public:
  void onLateStep() override { note("late"); }
  static void reflect(ClassInfo<HookLate>&) {}
};
RC_SCRIPT(HookLate);

class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() { gCalls = &calls; }
  // The engine belongs to the base class and is destroyed after `calls`. Clearing the pointer
  // first means that a hook run during the engine's teardown finds null and not a destroyed
  // vector.
  ~LifecycleTest() override { gCalls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(LifecycleTest, EnableAtOnceStartBeforeTheFirstStepsThenFrames) {
  auto& a = engine.createObject("A");
  a.add<Recorder>();
  // The enable hook has already run inside add(), while start waits for the first step.
  EXPECT_EQ(calls, (std::vector<std::string>{"A.enable"}));
  engine.step(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"A.enable", "A.start", "A.physics", "A.frame"}));
}

TEST_F(LifecycleTest, EachHookRunsInEnableOrderForTheClassesThatHaveIt) {
  HookStepper& a = engine.createObject("A").add<HookStepper>();
  HookLate& b = engine.createObject("B").add<HookLate>();
  engine.createObject("C").add<HookTwin>();
  // Calls are grouped by hook and not by object: physics for all three, then frame, then late. The
  // 0.02 s frame holds one fixed step, so each object has a single physics entry.
  engine.step(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"A.physics", "B.physics", "C.physics", "A.frame", "B.frame", "C.frame",
                                             "B.late"}));
  // Enabled again, A comes last in every hook.
  a.setEnabled(false);
  a.setEnabled(true);
  calls.clear();
  engine.step(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"B.physics", "C.physics", "A.physics", "B.frame", "C.frame", "A.frame",
                                             "B.late"}));
  // The lists have closed their gaps since: a script disabled now still leaves only its own place.
  b.setEnabled(false);
  calls.clear();
  engine.step(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"C.physics", "A.physics", "C.frame", "A.frame"}));
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenAndStartRunsOnce) {
  auto& parent = engine.createObject("P");
  parent.add<Recorder>();
  auto& child = engine.createObject("C", &parent);
  child.add<Recorder>();
  engine.step(0.02);
  calls.clear();

  // The parent's hook comes before the child's. The child stops being live but keeps its own
  // active flag, which is why activeSelf() still holds below.
  parent.setActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"P.disable", "C.disable"}));
  EXPECT_FALSE(child.live());
  EXPECT_TRUE(child.activeSelf());

  calls.clear();
  child.setActive(false);  // no change of liveness: no hooks
  parent.setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"P.enable"}));
  // The parent is live again by now, so the child's own flag decides and its enable hook runs
  // here.
  child.setActive(true);
  engine.step(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"P.enable", "C.enable"}));  // no second start
}

TEST_F(LifecycleTest, AScriptNeverLiveNeverStarts) {
  auto& a = engine.createObject("A");
  a.setActive(false);
  // The object is already inactive, so add() runs no enable hook.
  a.add<Recorder>();
  engine.step(0.1);
  EXPECT_TRUE(calls.empty());
  a.setActive(true);
  // 0.1 s spans several fixed steps, yet the list shows one "A.physics" because Recorder notes
  // only its first.
  engine.step(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A.enable", "A.start", "A.physics", "A.frame"}));
}

TEST_F(LifecycleTest, AFaultEndsOnlyItsHookAndTheGameGoesOn) {
  auto& f = engine.createObject("F");
  auto& faulty = f.add<Faulty>();
  auto& r = engine.createObject("R");
  r.add<Recorder>();
  engine.step(0.02);
  engine.step(0.02);
  EXPECT_EQ(faulty.frames, 2);
  // One fault from onStart and one from onFrame in each of two frames. The start hook isn't tried
  // again after its fault, and the script still gets its frames.
  EXPECT_EQ(engine.faultCount(), 3u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "R.frame"), calls.end());
  const auto& lines = engine.log().lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "fault in Faulty.onStart on F: list[9] is outside the list of 2 entries");
}

TEST_F(LifecycleTest, ContactsReachBothSidesWhileLive) {
  auto& a = engine.createObject("Truck");
  a.add<Recorder>();
  auto& b = engine.createObject("Marker");
  b.add<Recorder>();
  calls.clear();
  engine.deliverContact(a, b);
  EXPECT_EQ(calls, (std::vector<std::string>{"Truck.contact:Marker", "Marker.contact:Truck"}));
  calls.clear();
  // This adds a disable entry, so the list is cleared once more before the contact.
  b.setActive(false);
  calls.clear();
  // One side that isn't live silences both, so Truck hears nothing either.
  engine.deliverContact(a, b);
  EXPECT_TRUE(calls.empty());
}

// A panel's fanfare: each time the object becomes live, also through its parent; never while
// the source is disabled or not set to play on showing.
TEST_F(LifecycleTest, AnAudioSourceSetToPlayOnLivePlaysEachTimeItsObjectShows) {
  auto& canvas = engine.createObject("Canvas");
  auto& panel = engine.createObject("Complete", &canvas);
  panel.setActive(false);
  auto& source = panel.add<AudioSource>();
  source.clip = "fanfare";
  source.volume = 0.5f;
  source.playOnLive = true;
  auto& quiet = engine.createObject("Quiet", &canvas);
  quiet.setActive(false);
  quiet.add<AudioSource>().clip = "click";

  panel.setActive(true);
  quiet.setActive(true);
  // Hiding and showing the parent makes the panel live a second time, although the panel's own
  // flag doesn't change.
  canvas.setActive(false);
  canvas.setActive(true);
  // With the source disabled the third showing is silent, which leaves two sounds in all. Quiet
  // never set playOnLive and adds none.
  source.setEnabled(false);
  panel.setActive(false);
  panel.setActive(true);
  auto sounds = traceOf("sound");
  ASSERT_EQ(sounds.size(), 2u);
  for (auto& l : sounds) {
    EXPECT_EQ(l["object"], "Canvas/Complete");
    EXPECT_EQ(l["clip"], "fanfare");
    EXPECT_EQ(l["volume"], 0.5);
  }
}

// A game that plays for hours: the headless services keep the latest requests and count them all.
TEST(RecordingServices, KeepTheLatestRequestsAndCountThemAll) {
  RecordingAudio audio;
  RecordingSystem system;
  // Goes well past the limit and not to a multiple of it. With k kept, n is 3k+5, so the oldest
  // kept clip is number 2k+5 and the newest 3k+4.
  const size_t n = 3 * kRecordingKeeps + 5;
  for (size_t i = 0; i < n; ++i) {
    audio.playOnce("clip" + std::to_string(i), 1.0f);
    system.openUrl("url" + std::to_string(i));
  }
  EXPECT_EQ(audio.plays, n);
  EXPECT_EQ(system.urlsOpened, n);
  ASSERT_EQ(audio.played.size(), kRecordingKeeps);
  ASSERT_EQ(system.urls.size(), kRecordingKeeps);
  EXPECT_EQ(audio.played.front().clip, "clip" + std::to_string(n - kRecordingKeeps));
  EXPECT_EQ(audio.played.back().clip, "clip" + std::to_string(n - 1));
  EXPECT_EQ(system.urls.back(), "url" + std::to_string(n - 1));
}

TEST_F(LifecycleTest, PressRunsBindingsOnlyForALiveInteractableButton) {
  auto& target = engine.createObject("Target");
  target.add<Recorder>();
  auto& b = engine.createObject("Button");
  auto& button = b.add<Button>();
  const ClassInfoBase* info = ClassRegistry::instance().find("Recorder");
  button.bindings.push_back({target.id(), "Recorder", "poke", info->findMethod("poke"), std::nullopt});
  // The faulting binding sits between two good ones, so the list below shows that a fault doesn't
  // stop the bindings after it.
  button.bindings.push_back({target.id(), "Recorder", "fail", info->findMethod("fail"), std::nullopt});
  // The last field is the argument for the method: 7 arrives as n, while nullopt goes with methods
  // that take none.
  button.bindings.push_back({target.id(), "Recorder", "pokeWith", info->findMethod("pokeWith"), 7});
  calls.clear();
  EXPECT_TRUE(engine.press(button));
  EXPECT_EQ(calls, (std::vector<std::string>{"Target.poke", "Target.pokeWith:7"}));
  EXPECT_EQ(engine.faultCount(), 1u);

  calls.clear();
  button.setInteractable(false);
  EXPECT_FALSE(engine.press(button));
  button.setInteractable(true);
  b.setActive(false);
  EXPECT_FALSE(engine.press(button));
  EXPECT_TRUE(calls.empty());
}

// A second class under a name already taken stops the program at once, naming it.
TEST(ClassRegistryDeathTest, ASecondClassUnderATakenNameStopsTheProgram) {
  // "Recorder" is already taken through RC_SCRIPT. The statement runs in a child process, so the
  // registry of this process stays as it was.
  EXPECT_DEATH(ClassRegistry::instance().add<HookTwin>("Recorder"), "two script classes are registered as \"Recorder\"");
}

TEST_F(LifecycleTest, ReferencesToDestroyedObjectsReadAsFaults) {
  auto& a = engine.createObject("A");
  SceneObjectRef ref(a);
  ref.setLabel("fade");
  ObjectList list({ref}, "roads");
  EXPECT_EQ(&ref.get(), &a);
  // The object stops being live at once; the reference is read only after the next step.
  engine.destroy(a);
  EXPECT_FALSE(a.live());
  engine.step(0.01);
  EXPECT_EQ(ref.tryGet(), nullptr);
  EXPECT_THROW(ref->setActive(true), ScriptFault);
  // The list has one entry, so 1 is the first index past the end; a negative index must fault as
  // well.
  EXPECT_THROW(list[1], ScriptFault);
  EXPECT_THROW(list[-1], ScriptFault);
  EXPECT_THROW(
      {
        try {
          list[3];
        } catch (const ScriptFault& f) {
          // Checks the text, which carries the list's label, then throws again so that
          // EXPECT_THROW still sees the fault.
          EXPECT_STREQ(f.what(), "roads[3] is outside the list of 1 entries");
          throw;
        }
      },
      ScriptFault);
  EXPECT_THROW(SceneObjectRef().get(), ScriptFault);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  // Has no RC_SCRIPT, so this also shows that an unregistered class gets its physics hook.
  struct Counter : Script {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
  };
  auto& c = engine.createObject("C").add<Counter>();
  // 50 steps in one second means 0.02 s each, so at 60 frames a second some frames hold no fixed
  // step.
  run(1.0, 1.0 / 60.0);
  EXPECT_EQ(c.steps, 50);
  engine.setTimeScale(0.0f);
  // run() counts unscaled time, so it ends even though scaled time stands still.
  run(1.0, 1.0 / 60.0);
  EXPECT_EQ(c.steps, 50);
  engine.setTimeScale(0.5f);
  // One second at half speed is 0.5 s of scaled time, so 25 more steps: 50 + 25 = 75.
  run(1.0, 0.01);
  EXPECT_EQ(c.steps, 75);
}

TEST_F(LifecycleTest, WorldTransformsFollowParents) {
  auto& p = engine.createObject("P");
  p.setPosition({10, 0, 0});
  p.setRotation(quatFromEulerDegrees({0, 90, 0}));
  auto& c = engine.createObject("C", &p);
  // The parent's quarter turn about y takes +z to +x, so (0, 0, 1) becomes (1, 0, 0), and the
  // parent's position makes it (11, 0, 0).
  c.setLocalPosition({0, 0, 1});
  EXPECT_NEAR(c.position().x, 11.0f, 1e-5f);
  EXPECT_NEAR(c.position().z, 0.0f, 1e-5f);
  auto& marker = engine.createObject("M");
  marker.setPosition({3, 4, 5});
  marker.setRotation(quatFromEulerDegrees({0, 45, 0}));
  // placeAt matches the marker's world pose, whatever the turned and moved parent adds.
  c.placeAt(marker);
  EXPECT_NEAR(glm::distance(c.position(), marker.position()), 0.0f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(c.rotation(), marker.rotation())), 1.0f, 1e-6f);
  Vec3 e = eulerDegreesFromQuat(quatFromEulerDegrees({10, 20, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// World poses are kept per object; every write anywhere up the chain must show below it.
TEST_F(LifecycleTest, KeptWorldPosesFollowEveryWriteUpTheChain) {
  auto& top = engine.createObject("Top");
  auto& mid = engine.createObject("Mid", &top);
  auto& leaf = engine.createObject("Leaf", &mid);
  mid.setLocalPosition({0, 0, 2});
  leaf.setLocalPosition({1, 0, 0});
  auto near = [](Vec3 a, Vec3 b) { return glm::distance(a, b) < 1e-5f; };
  // The leaf is read after each write, so a kept pose that a later write failed to renew would
  // show up as a wrong position.
  EXPECT_TRUE(near(leaf.position(), {1, 0, 2}));
  top.setLocalPosition({10, 0, 0});
  EXPECT_TRUE(near(leaf.position(), {11, 0, 2})) << "a move of the root";
  top.setLocalRotation(quatFromEulerDegrees({0, 90, 0}));
  // In the root's space the leaf is at (1, 0, 2). The turn makes that (2, 0, -1), and the root's x
  // of 10 gives (12, 0, -1).
  EXPECT_TRUE(near(leaf.position(), {12, 0, -1})) << "a turn of the root";
  // The pose is given in world space, so the root's move and turn don't add to it. The leaf keeps
  // its local offset of (1, 0, 0) from the new pose.
  mid.setPoseFromPhysics({0, 5, 0}, Quat(1, 0, 0, 0));
  EXPECT_TRUE(near(mid.position(), {0, 5, 0}));
  EXPECT_TRUE(near(leaf.position(), {1, 5, 0})) << "a pose written by physics in the middle";
  Vec3 p;
  Quat r;
  leaf.worldPose(p, r);
  EXPECT_EQ(p, leaf.position());
  EXPECT_EQ(r, leaf.rotation());
  leaf.setPoseFromPhysics({3, 3, 3}, Quat(1, 0, 0, 0));
  EXPECT_TRUE(near(leaf.position(), {3, 3, 3}));
}

TEST(Input, TheStrongestSourceWinsAndAReleaseLetsTheNextShow) {
  Input input;
  input.setAxis("Vertical", "keys", 0.5f);
  input.setAxis("Vertical", "pad", -0.8f);
  input.setAxis("Horizontal", "pad", 1.0f);
  // Strength is the absolute value: 0.8 beats 0.5, and the sign is kept.
  EXPECT_EQ(input.axisRaw("Vertical"), -0.8f);
  input.setAxis("Vertical", "autopilot", 0.8f);
  EXPECT_EQ(input.axisRaw("Vertical"), 0.8f) << "equally strong: the source first by name";
  // Zero counts as a release, so the pad shows again.
  input.setAxis("Vertical", "autopilot", 0.0f);
  EXPECT_EQ(input.axisRaw("Vertical"), -0.8f);
  // Removes the pad from both axes it was driving, so Horizontal falls back to 0.
  input.clearSource("pad");
  EXPECT_EQ(input.axisRaw("Vertical"), 0.5f);
  EXPECT_EQ(input.axisRaw("Horizontal"), 0.0f);
  // Values are limited to 1 when read. "Vert" below is no axis, and a partial name reads as 0 and
  // doesn't match Vertical.
  input.setAxis("Vertical", "keys", 3.0f);
  EXPECT_EQ(input.axisRaw("Vertical"), 1.0f);
  EXPECT_EQ(input.axisRaw("Vert"), 0.0f);
}

TEST(Input, AnAxisFoundByItsPlaceIsTheAxisOfThatName) {
  Input input;
  // Asking for the place of an axis that has no value yet works, and the axis reads 0.
  const size_t vertical = input.axisIndex("Vertical");
  EXPECT_EQ(input.axisAt(vertical), 0.0f);
  input.setAxis("Horizontal", "pad", 1.0f);  // a later axis leaves the place as it is
  input.setAxisAt(vertical, "keys", 0.5f);
  EXPECT_EQ(input.axisRaw("Vertical"), 0.5f);
  input.setAxis("Vertical", "pad", -0.8f);
  EXPECT_EQ(input.axisAt(vertical), -0.8f);
  EXPECT_EQ(input.axisIndex("Vertical"), vertical);
  // Access by place and by name share the same sources: this releases the pad value that was set
  // by name, and the keys' 0.5 shows again.
  input.setAxisAt(vertical, "pad", 0.0f);
  EXPECT_EQ(input.axisAt(vertical), 0.5f);
  EXPECT_EQ(input.axisRaw("Horizontal"), 1.0f);
}

}  // namespace
}  // namespace rc::testing
