/*
 * Loads scenes built in code and checks when the old scene goes, what survives and what a failed
 * load leaves behind. CodeScenes hands the engine a prepared scene that creates staged objects,
 * each good scene holding a Waiter. Waiter counts its enables in gEnabled and starts an endless
 * sequence, so the tests can tell from that counter and from the number of waiting sequences which
 * scenes are alive. A sequence begins in onStart, so a test must step once more after a load
 * before it counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "EngineFixture.h"
#include "platform/core/Reflect.h"

namespace rc::testing {
namespace {

// Counts every Waiter enabled since the fixture last set it to zero.
int gEnabled = 0;

class Waiter : public Script {
 public:
  void onEnable() override { ++gEnabled; }
  void onStart() override { startSequence(forever()); }
  TimedSequence forever() {
    // Never finishes by itself, so the count of waiting sequences drops only when the engine ends
    // it along with its script.
    for (;;) co_await Wait(1.0);
  }
  static void reflect(ClassInfo<Waiter>&) {}
};
RC_SCRIPT(Waiter);

// Scenes made in code: each builds its roots with the given function, or fails.
class CodeScenes : public SceneSource {
 public:
  using Builder = std::function<void(Engine&, std::vector<GameObject*>&)>;
  std::map<std::string, Builder> scenes;
  std::vector<std::string> order;
  const std::vector<std::string>& buildList() const override { return order; }
  std::unique_ptr<PreparedScene> prepare(const std::string& name) override {
    auto it = scenes.find(name);
    if (it == scenes.end()) throw SceneError(name + ".json: no such scene");
    struct Prepared : PreparedScene {
      Builder build;
      void instantiate(Engine& e, std::vector<GameObject*>& roots) override { build(e, roots); }
    };
    auto p = std::make_unique<Prepared>();
    // The builder is copied, so the prepared scene doesn't depend on the map entry staying in
    // place.
    p->build = it->second;
    return p;
  }
};

class SceneLoadTest : public EngineTest {
 protected:
  SceneLoadTest() {
    gEnabled = 0;
    auto src = std::make_unique<CodeScenes>();
    // Taken before the move below: the engine then owns the source, and this pointer only borrows
    // it.
    scenes = src.get();
    scenes->order = {"A", "B"};
    for (const char* name : {"A", "B"})
      scenes->scenes[name] = [name](Engine& e, std::vector<GameObject*>& roots) {
        // Staged objects don't run enable hooks when scripts are added, which is what lets load
        // listeners run before the scene is enabled.
        GameObject& root = e.createStaged(std::string(name) + "Root", nullptr);
        e.createStaged("Child", &root).add<Waiter>();
        roots.push_back(&root);
      };
    scenes->scenes["Broken"] = [](Engine& e, std::vector<GameObject*>& roots) {
      // The root is made and handed over before the throw, so the failed load has a half-built
      // object to remove.
      roots.push_back(&e.createStaged("Half", nullptr));
      throw SceneError("Broken.json: Half: scripts[0].class: unknown script class Nope");
    };
    engine.setSceneSource(std::move(src));
  }
  CodeScenes* scenes;
};

TEST_F(SceneLoadTest, LoadIsDeferredToTheEndOfTheFrameAndReplacesTheScene) {
  ASSERT_TRUE(engine.loadSceneNow("A"));
  EXPECT_EQ(gEnabled, 1);
  engine.step(0.01);
  GameObject* oldChild = engine.findPath("ARoot/Child");
  ASSERT_NE(oldChild, nullptr);
  ObjectId oldId = oldChild->id();
  EXPECT_EQ(engine.waitingSequences(), 1u);

  // Index 1 in the build order {"A", "B"} is scene B.
  engine.loadScene(1);
  EXPECT_NE(engine.findPath("ARoot/Child"), nullptr);  // still there until the frame ends
  engine.step(0.01);
  EXPECT_EQ(GameObject::find(oldId), nullptr);
  EXPECT_EQ(engine.findPath("ARoot"), nullptr);
  ASSERT_NE(engine.findPath("BRoot/Child"), nullptr);
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  engine.step(0.01);
  EXPECT_EQ(engine.waitingSequences(), 1u);  // only the new scene's sequence
  auto scenesTraced = traceOf("scene");
  ASSERT_EQ(scenesTraced.size(), 2u);
  EXPECT_EQ(scenesTraced[1]["name"], "B");
  EXPECT_EQ(scenesTraced[1]["index"], 1);
}

TEST_F(SceneLoadTest, ObjectsMarkedToSurviveStayAcrossLoads) {
  ASSERT_TRUE(engine.loadSceneNow("A"));
  GameObject& keeper = engine.createObject("AdsManager");
  keeper.add<Waiter>();
  keeper.keepAcrossLoads();
  engine.step(0.01);
  engine.loadScene("B");
  engine.step(0.01);
  engine.loadScene("A");
  engine.step(0.01);
  // The first Waiter of the reloaded A starts in this extra step. Two sequences then wait: the
  // keeper's, running since the first scene, and A's.
  engine.step(0.01);
  EXPECT_EQ(engine.findPath("AdsManager"), &keeper);
  EXPECT_TRUE(keeper.live());
  EXPECT_EQ(engine.waitingSequences(), 2u);
}

TEST_F(SceneLoadTest, ABadSceneLeavesTheRunningGameAsItWas) {
  ASSERT_TRUE(engine.loadSceneNow("A"));
  engine.step(0.01);
  std::string error;
  EXPECT_FALSE(engine.loadSceneNow("Broken", &error));
  EXPECT_EQ(error, "Broken.json: Half: scripts[0].class: unknown script class Nope");
  // A deferred load has no result to return, so its failure shows up only in the log.
  engine.loadScene("Missing");
  engine.step(0.01);
  EXPECT_EQ(engine.activeSceneName(), "A");
  ASSERT_NE(engine.findPath("ARoot/Child"), nullptr);
  EXPECT_TRUE(engine.findPath("ARoot/Child")->live());
  EXPECT_EQ(engine.findPath("Half"), nullptr);
  EXPECT_NE(engine.log().lines().back().find("Missing"), std::string::npos);
}

// A step that asks for a load at once must not free its own script under it: the load is
// refused, queued for the frame's end, and the step runs on.
class Loader : public Script {
 public:
  // Static because the script itself is destroyed with scene A before the test reads the flags.
  static inline bool refused = false;
  static inline bool ranOn = false;
  TimedSequence swap() {
    co_await Wait(0.05);
    refused = !engine().loadSceneNow("B");
    ranOn = true;
    co_await Wait(1.0);
    ranOn = false;  // never: the load at the frame's end ended this sequence
  }
  static void reflect(ClassInfo<Loader>&) {}
};
RC_SCRIPT(Loader);

TEST_F(SceneLoadTest, ALoadAtOnceAskedDuringAFrameWaitsForItsEnd) {
  ASSERT_TRUE(engine.loadSceneNow("A"));
  auto& loader = engine.findPath("ARoot")->add<Loader>();
  engine.step(0.01);
  Loader::refused = Loader::ranOn = false;
  engine.startSequence(loader, loader.swap());
  // The wait ends after 0.05 s and the load follows at the end of that frame; the frames left over
  // start the new scene's Waiter.
  run(0.1);
  EXPECT_TRUE(Loader::refused);
  EXPECT_TRUE(Loader::ranOn);
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_EQ(engine.waitingSequences(), 1u);  // only the new scene's Waiter
}

int gHeardGlobally = 0;
// Runs during static initialisation, before any test, and the listener hears loads of engines made
// later. The count therefore grows in other tests too, and the test below resets it first.
[[maybe_unused]] const bool gRegistered = Engine::addGlobalLoadListener([](Engine&, const std::string&) {
  ++gHeardGlobally;
});

TEST_F(SceneLoadTest, LoadListenersRunBeforeTheNewSceneIsEnabled) {
  gHeardGlobally = 0;
  int enabledWhenHeard = -1;
  engine.addLoadListener([&](const std::string& name) {
    if (name == "B") enabledWhenHeard = gEnabled;
  });
  ASSERT_TRUE(engine.loadSceneNow("A"));
  ASSERT_TRUE(engine.loadSceneNow("B"));
  // When B is announced only A's Waiter has been enabled; B's brings the count to 2 after the
  // listeners.
  EXPECT_EQ(enabledWhenHeard, 1);
  EXPECT_EQ(gEnabled, 2);
  EXPECT_EQ(gHeardGlobally, 2);
}

}  // namespace
}  // namespace rc::testing
