// The fixture folder loaded through a real engine: fields, lists, references, prefabs, repeats,
// bindings, aliases, scene switches and the file cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestScripts.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneFiles.h"

namespace rc::testing {
namespace {

namespace fs = std::filesystem;

// Builds scenes from JSON folders through a real Engine and checks what came out: object tree,
// component fields, references, bindings and trace lines. Tests on the shared fixture start with
// an engine that already has a trace sink and a scene source, load a scene by name, then look
// objects up by path. References are compared as paths, so a wrong one shows up as readable text.
// Lookups that miss throw with the path in the message instead of handing back null. The later
// tests write their own small folders, because they need control over the JSON text and the file
// times.
template <class T>
T& component(Engine& e, const std::string& path) {
  GameObject* o = e.findPath(path);
  if (!o) throw std::runtime_error("no object " + path);
  T* c = o->get<T>();
  if (!c) throw std::runtime_error("no component on " + path);
  return *c;
}

std::string pathOf(ObjectId id) {
  GameObject* o = GameObject::find(id);
  return o ? o->path() : "<none>";
}

// Keeps the order of the list, so comparing the result checks order as well as content.
std::vector<std::string> paths(const ObjectList& list) {
  std::vector<std::string> out;
  for (auto& r : list) out.push_back(pathOf(r.id()));
  return out;
}

// Rotations and offsets are float results, so each axis gets an absolute tolerance of 1e-4 instead
// of an exact comparison.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneFilesTest : public ::testing::Test {
 protected:
  SceneFilesTest() {
    // The sink is added before any scene is loaded, so the trace holds the lines of the first load
    // too. Lines pile up over the whole test: a test that counts them must allow for each load it
    // made.
    engine.trace().addSink([this](const Trace::Line& l) { trace.push_back(l); });
    engine.setSceneSource(openSceneFolder(fixtureFolder()));
  }
  void load(const std::string& name) {
    std::string error;
    // ASSERT_TRUE returns from the function it stands in, which must return void. That is why this
    // helper has no result and prints the error itself.
    ASSERT_TRUE(engine.loadSceneNow(name, &error)) << error;
  }
  Engine engine;
  std::vector<Trace::Line> trace;
};

TEST_F(SceneFilesTest, BuildListKeepsOrderAndAliases) {
  EXPECT_EQ(engine.sceneSource()->buildList(), (std::vector<std::string>{"Menu", "Level", "Again"}));
  load("Again");
  EXPECT_EQ(engine.activeSceneName(), "Again");
  // The index is the zero-based place in the build list, so the third entry is 2.
  EXPECT_EQ(engine.activeSceneIndex(), 2);
  // Level's tests find this same path, which shows that another listed name can bring up the same
  // content.
  EXPECT_NE(engine.findPath("Roads/Piece16"), nullptr);
}

TEST_F(SceneFilesTest, ScriptFieldsOfEveryKind) {
  load("Level");
  Probe& p = component<Probe>(engine, "Game");
  EXPECT_EQ(p.count, 3);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.label, "hello");
  EXPECT_EQ(p.levels, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(pathOf(p.target.id()), "Canvas/Title");
  // An empty reference must load as a null id, not as an error or a leftover target.
  EXPECT_TRUE(p.none.id().null());
  EXPECT_EQ(pathOf(p.mark.id()), "Game/Needle");
  // Piece0 to Piece16 are 17 entries. The size is asserted first because the lines below index up
  // to 16.
  ASSERT_EQ(p.pieces.size(), 17);
  EXPECT_EQ(pathOf(p.pieces[0].id()), "Roads/Piece0");
  EXPECT_EQ(pathOf(p.pieces[16].id()), "Roads/Piece16");
  EXPECT_EQ(paths(p.mixed), (std::vector<std::string>{"Canvas", "Roads/Piece15", "Roads/Piece16", "Roads/Ramp/Rail"}));
  EXPECT_EQ(p.title->text(), "Road works");
  // A script reference is checked in two steps: the object it points at, and that the component is
  // really found there.
  EXPECT_EQ(pathOf(p.helper.object().id()), "Helper");
  EXPECT_NE(p.helper.tryGet(), nullptr);
}

TEST_F(SceneFilesTest, PrefabsAndRepeatsExpandWithParametersAndIndex) {
  load("Level");
  GameObject* roads = engine.findPath("Roads");
  ASSERT_NE(roads, nullptr);
  ASSERT_EQ(roads->children().size(), 18u);  // 17 pieces, then the ramp
  // First, a middle and last copy: enough to catch an index that is off by one at either end.
  for (int i : {0, 5, 16}) {
    const std::string name = "Roads/Piece" + std::to_string(i);
    GameObject* piece = engine.findPath(name);
    ASSERT_NE(piece, nullptr) << name;
    EXPECT_FALSE(piece->activeSelf());
    // Each copy moves 6 along z from the one before: piece 5 lies at z = 30 and piece 16 at z =
    // 96.
    expectNear(piece->localPosition(), Vec3(0.0f, 0.0f, 6.0f * static_cast<float>(i)));
    EXPECT_EQ(engine.findPath(name + "/Marker")->tag(), "road" + std::to_string(i) + "-marker");
    Probe& probe = component<Probe>(engine, name);  // relative paths resolve inside each copy
    EXPECT_EQ(pathOf(probe.mark.id()), name + "/Marker");
    EXPECT_EQ(pathOf(probe.target.id()), "Roads");
    EXPECT_EQ(probe.label, "road" + std::to_string(i));
    Shape& shape = component<Shape>(engine, name);
    EXPECT_EQ(shape.kind, Shape::Kind::Box);
    // Colour bytes map to 0..1 by dividing by 255, so 0x77 = 119 becomes about 0.467.
    EXPECT_NEAR(shape.color.r, 0x77 / 255.0f, 1e-6f);
    expectNear(shape.size, Vec3(4.0f, 0.2f, 6.0f));
  }
  // Instance keys replace the prefab's; instance children come after the prefab's.
  GameObject* ramp = engine.findPath("Roads/Ramp");
  ASSERT_NE(ramp, nullptr);
  ASSERT_EQ(ramp->children().size(), 2u);
  EXPECT_EQ(ramp->children()[0]->name(), "Marker");
  EXPECT_EQ(ramp->children()[1]->name(), "Rail");
  EXPECT_TRUE(ramp->activeSelf());
  // A turn of 90 degrees about y takes the z axis onto the x axis. Testing the turned vector
  // avoids comparing quaternions, where q and -q mean the same rotation.
  expectNear(ramp->rotation() * Vec3(0, 0, 1), Vec3(1, 0, 0));
  Vec4 c = component<Shape>(engine, "Roads/Ramp").color;
  EXPECT_NEAR(c.r, 1.0f, 1e-6f);
  // 0x80 = 128, so alpha is about 0.502.
  EXPECT_NEAR(c.a, 0x80 / 255.0f, 1e-6f);
  // The index reaches a prefab through its args, as a number or inside a text.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Canvas/Levels/Level" + std::to_string(i);
    EXPECT_EQ(component<Text>(engine, name + "/Label").text(), "Level " + std::to_string(i));
    Button& b = component<Button>(engine, name);
    ASSERT_EQ(b.bindings.size(), 1u);
    // The argument is optional, so this comparison also fails when no argument was read at all.
    EXPECT_EQ(b.bindings[0].arg, i);
    expectNear(engine.findPath(name)->localPosition(), Vec3(150.0f * static_cast<float>(i), 0.0f, 0.0f));
  }
}

TEST_F(SceneFilesTest, ButtonsRunTheirBindingsWithArguments) {
  load("Level");
  Button& play = component<Button>(engine, "Canvas/Play");
  ASSERT_EQ(play.bindings.size(), 2u);
  const Binding& first = play.bindings[0];
  EXPECT_EQ(first.className, "Probe");
  EXPECT_EQ(first.method, "select");
  // A binding must already be resolved to its method's info after the load. The next line reads
  // through this pointer, hence ASSERT.
  ASSERT_NE(first.info, nullptr);
  EXPECT_TRUE(first.info->takesInt);
  EXPECT_EQ(first.arg, 7);
  EXPECT_EQ(pathOf(first.target), "Game");
  // No argument must stay distinct from an argument of 0.
  EXPECT_FALSE(play.bindings[1].arg.has_value());
  EXPECT_EQ(play.key, "Return");

  engine.step(0.02);
  EXPECT_TRUE(engine.press(play));
  EXPECT_TRUE(engine.press(component<Button>(engine, "Canvas/Levels/Level2")));
  // One press of Play runs both its bindings in written order, then Level2 passes its own index.
  // The full list also shows that no call ran twice.
  EXPECT_EQ(component<Probe>(engine, "Game").calls, (std::vector<std::string>{"select 7", "pause", "select 2"}));
  EXPECT_EQ(engine.faultCount(), 0u);
}

TEST_F(SceneFilesTest, ObjectsGoLiveOnlyOnceBoundAndTheLoadTracesNoChanges) {
  load("Level");
  Probe& game = component<Probe>(engine, "Game");
  // Exactly one enable, and the script saw its references bound at that moment. A script enabled
  // while objects are still being created would fail the second check.
  EXPECT_EQ(game.enables, 1);
  EXPECT_TRUE(game.boundWhenEnabled);
  EXPECT_TRUE(engine.findPath("Game")->live());
  EXPECT_FALSE(engine.findPath("Roads/Piece3")->live());
  // An inactive object gets its components and fields but its script is not enabled by the load.
  EXPECT_EQ(component<Probe>(engine, "Roads/Piece3").enables, 0);
  // "enabled": false on a script and on a component.
  GameObject* g = engine.findPath("Game");
  int helpers = 0;
  // The loop alone would pass if no Helper existed, so the matches are counted and checked
  // afterwards.
  for (auto& comp : g->components())
    if (auto* h = dynamic_cast<Helper*>(comp.get())) {
      ++helpers;
      EXPECT_FALSE(h->enabled());
    }
  EXPECT_EQ(helpers, 1);
  EXPECT_FALSE(component<Text>(engine, "Canvas/Hint").enabled());
  EXPECT_TRUE(component<Text>(engine, "Canvas/Title").enabled());
  // A reader registered from outside: its references resolve after all objects exist.
  Gauge& gauge = component<Gauge>(engine, "Game");
  EXPECT_FLOAT_EQ(gauge.max, 10.0f);
  EXPECT_EQ(pathOf(gauge.needle), "Game/Needle");
  // Built-in components read what the file gives and keep their defaults otherwise.
  UIRect& stretch = component<UIRect>(engine, "Canvas/Play");
  // Anchors at opposite corners with a size of zero describe a rect that stretches with its
  // parent.
  EXPECT_EQ(stretch.anchorMin, Vec2(0.0f, 0.0f));
  EXPECT_EQ(stretch.anchorMax, Vec2(1.0f, 1.0f));
  EXPECT_EQ(stretch.size, Vec2(0.0f, 0.0f));
  UIRect& top = component<UIRect>(engine, "Canvas/Title");
  EXPECT_EQ(top.pivot, Vec2(0.5f, 1.0f));
  EXPECT_EQ(top.position, Vec2(0.0f, -40.0f));
  EXPECT_EQ(top.size, Vec2(100.0f, 100.0f));
  EXPECT_EQ(component<Canvas>(engine, "Canvas").order, 1);
  // The load's first values (inactive pieces, texts) are not traced as changes.
  for (auto& line : trace) EXPECT_EQ(line["kind"], "scene") << line.dump();
  // The loop above passes on an empty trace, so the count makes sure the one scene line was really
  // written.
  ASSERT_EQ(trace.size(), 1u);
}

TEST_F(SceneFilesTest, LoadingAnotherSceneDestroysTheFirstAndTheSameFileLoadsAgain) {
  load("Menu");
  // Keeps the id and not the pointer, because the object is destroyed by the next load.
  ObjectId menuRoot = engine.findPath("MenuRoot")->id();
  load("Level");
  EXPECT_EQ(GameObject::find(menuRoot), nullptr);
  ObjectId firstGame = engine.findPath("Game")->id();
  load("Level");  // from the cache
  // Cached file content still yields new objects: the old Game id is dead although a Game exists
  // again.
  EXPECT_EQ(GameObject::find(firstGame), nullptr);
  ASSERT_NE(engine.findPath("Game"), nullptr);
  // Still 17 pieces and 4 roots: the second load replaces the first and does not add to it.
  EXPECT_EQ(component<Probe>(engine, "Game").pieces.size(), 17);
  EXPECT_EQ(engine.roots().size(), 4u);
}

// The cache is keyed by file and modification time: an edited file is read again.
// A prefab's parts without parameters are the same for every instance, each read in its own place:
// once alone, once with args, and in repeated copies.
TEST(ScenePrefabParts, EveryInstanceHoldsItsPrefabsPartsWhole) {
  TempFolder dir;
  dir.write("build.json", R"({"scenes": ["A"]})");
  // Post's own position depends on h, while Cap and Base use no parameter. A takes the default h =
  // 1, B passes 2, and R{i} makes the copies R0 and R1.
  dir.write("A.json", R"({
    "prefabs": { "Post": { "params": { "h": 1 }, "object": { "position": [0, "$h", 0], "children": [
      { "name": "Cap", "tag": "cap", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "shape": { "kind": "cylinder", "enabled": false },
        "scripts": [ { "class": "Probe", "fields": { "label": "cap", "target": ".." } }, { "class": "Helper", "enabled": false } ],
        "children": [ { "name": "Bolt", "shape": { "kind": "box" } } ] },
      { "name": "Base", "shape": { "kind": "box" } } ] } } },
    "objects": [ { "name": "A", "prefab": "Post" }, { "name": "B", "prefab": "Post", "args": { "h": 2 } },
                 { "name": "R{i}", "prefab": "Post", "repeat": { "count": 2, "offset": [5, 0, 0] } } ]
  })");
  Engine engine;
  engine.setSceneSource(openSceneFolder(dir.path()));
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("A", &error)) << error;
  for (const std::string post : {"A", "B", "R0", "R1"}) {
    SCOPED_TRACE(post);
    GameObject* cap = engine.findPath(post + "/Cap");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->tag(), "cap");
    EXPECT_FALSE(cap->activeSelf());
    expectNear(cap->localPosition(), Vec3(1.0f, 2.0f, 3.0f));
    expectNear(cap->localRotation() * Vec3(0, 0, 1), Vec3(1, 0, 0));
    EXPECT_FALSE(component<Shape>(engine, post + "/Cap").enabled());
    EXPECT_EQ(component<Shape>(engine, post + "/Cap").kind, Shape::Kind::Cylinder);
    Probe& probe = component<Probe>(engine, post + "/Cap");
    EXPECT_EQ(probe.label, "cap");
    // ".." is resolved from each Cap in its own copy, so R1/Cap must point at R1 and not at the
    // first instance built.
    EXPECT_EQ(pathOf(probe.target.id()), post);
    EXPECT_FALSE(component<Helper>(engine, post + "/Cap").enabled());
    EXPECT_EQ(component<Shape>(engine, post + "/Cap/Bolt").kind, Shape::Kind::Box);
    ASSERT_EQ(engine.findPath(post)->children().size(), 2u);
    EXPECT_EQ(engine.findPath(post)->children()[1]->name(), "Base");
  }
  // args sets h = 2, which "$h" puts into y.
  expectNear(engine.findPath("B")->localPosition(), Vec3(0.0f, 2.0f, 0.0f));
  // The repeat offset is added to the prefab's position: (0, 1, 0) with the default h, plus 1 *
  // (5, 0, 0).
  expectNear(engine.findPath("R1")->localPosition(), Vec3(5.0f, 1.0f, 0.0f));
}

TEST(SceneFileCache, AnEditedFileIsReadAgainAndAnUnchangedOneIsNot) {
  TempFolder dir;
  dir.write("build.json", R"({"scenes": ["A"]})");
  dir.write("A.json", R"({"objects": [{"name": "First"}]})");
  Engine engine;
  engine.setSceneSource(openSceneFolder(dir.path()));
  ASSERT_TRUE(engine.loadSceneNow("A"));
  ASSERT_NE(engine.findPath("First"), nullptr);

  // Same size, same modification time: taken from the cache.
  const fs::path file = dir.path() / "A.json";
  auto stamp = fs::last_write_time(file);
  // "Other" is as long as "First", so the size stays the same, and the next line puts the old time
  // back.
  dir.write("A.json", R"({"objects": [{"name": "Other"}]})");
  fs::last_write_time(file, stamp);
  ASSERT_TRUE(engine.loadSceneNow("A"));
  EXPECT_NE(engine.findPath("First"), nullptr);

  dir.write("A.json", R"({"objects": [{"name": "Second"}]})");
  // The time is set by hand, so the result does not depend on how finely the file system records
  // times.
  fs::last_write_time(file, stamp + std::chrono::seconds(1));
  ASSERT_TRUE(engine.loadSceneNow("A"));
  EXPECT_EQ(engine.findPath("First"), nullptr);
  EXPECT_NE(engine.findPath("Second"), nullptr);

  // A file that turns bad is reported, not served from the cache.
  dir.write("A.json", R"({"objects": [{"name": "Second", "colour": 1}]})");
  fs::last_write_time(file, stamp + std::chrono::seconds(2));
  std::string error;
  EXPECT_FALSE(engine.loadSceneNow("A", &error));
  EXPECT_NE(error.find("Second: colour: unknown key"), std::string::npos) << error;
  // A failed load leaves the scene that was running in place.
  EXPECT_NE(engine.findPath("Second"), nullptr);
}

TEST(SceneFolder, ABadBuildListIsAnErrorAtOnce) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Indexes in messages count from zero, so the second "A" is scenes[1]. The cut-off text in the
  // last case has 12 characters, and the error points just past them, at column 13.
  const Case cases[] = {
      {R"({"scenes": ["A", "A"]})", "build.json: scenes[1]: scene \"A\" is listed twice"},
      {R"({"scenes": [{"name": "B"}]})", "build.json: scenes[0].file: expected the scene's file"},
      {R"({"scenes": [3]})", "build.json: scenes[0]: expected a scene name or"},
      {R"({"scene": []})", "build.json: scene: unknown key"},
      {R"({"scenes": [)", "build.json: line 1, column 13: syntax error"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.write("build.json", c.text);
    try {
      openSceneFolder(dir.path());
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const SceneError& e) {
      // Searches inside the message because the folder's path comes before the part that is
      // compared.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A folder that does not exist fails on opening, before any scene is asked for.
  EXPECT_THROW(openSceneFolder(fixtureFolder() / "missing"), SceneError);
}

}  // namespace
}  // namespace rc::testing
