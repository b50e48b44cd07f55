// A scene split over files: "include" merges their prefabs and objects in order, references
// cross files, errors name the file at fault, and an edit to an included file is seen.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "TestScripts.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneFiles.h"

namespace rc::testing {
namespace {

namespace fs = std::filesystem;

// Checks scenes put together from several files, and which files a scene folder agrees to read.
// The fixture prepares a temporary folder whose build list names the single scene "Game"; a test
// writes Game.json and its parts, and load() opens the folder with a new engine and gives back the
// error text. Tests of the cache call the engine themselves instead, since they need the same
// engine and scene source for two loads in a row. Tests of symlinks build their own tree, with the
// forbidden files placed beside the scene folder but still inside the temporary one.
class SceneIncludeTest : public ::testing::Test {
 protected:
  SceneIncludeTest() {
    fs::create_directories(dir.path() / "parts");
    dir.write("build.json", R"({"scenes": ["Game"]})");
  }
  // Loads "Game" in a fresh engine; returns the error, empty on success.
  std::string load() {
    // The new engine is built before the assignment destroys the old one, so two exist for a
    // moment.
    engine = std::make_unique<Engine>();
    engine->setSceneSource(openSceneFolder(dir.path()));
    std::string error;
    // Only load errors come back as text. A bad build list throws SceneError from openSceneFolder
    // and is not caught here.
    return engine->loadSceneNow("Game", &error) ? std::string() : error;
  }
  TempFolder dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(SceneIncludeTest, IncludedFilesJoinTheSceneInOrderAndShareItsPrefabs) {
  // Prefabs are used in both directions: Pair in a.json is built from Post in Game.json, and
  // b.json uses Pair from a.json. The path "parts/../parts/b.json" is accepted because it stays
  // inside the folder once the dots are worked out.
  dir.write("Game.json", R"({
    "include": ["parts/a.json", "parts/../parts/b.json"],
    "prefabs": { "Post": { "params": { "n": 0 }, "object": { "name": "Post", "tag": "post${n}" } } },
    "objects": [ { "name": "Main", "scripts": [ { "class": "Probe", "fields": {
      "target": "B/Inner", "pieces": [ { "each": "A{i}", "count": 2 } ] } } ] } ]
  })");
  dir.write("parts/a.json", R"({
    "prefabs": { "Pair": { "object": { "name": "Pair", "children": [ { "prefab": "Post", "name": "P" } ] } } },
    "objects": [ { "prefab": "Post", "name": "A{i}", "args": { "n": "$i" }, "repeat": { "count": 2 } } ]
  })");
  dir.write("parts/b.json", R"({ "objects": [ { "prefab": "Pair", "name": "B", "children": [ { "name": "Inner" } ] } ] })");
  ASSERT_EQ(load(), "");
  std::vector<std::string> roots;
  for (GameObject* r : engine->roots()) roots.push_back(r->name());
  // The including file's own objects come first although "include" is written above them, then
  // those of each included file in list order.
  EXPECT_EQ(roots, (std::vector<std::string>{"Main", "A0", "A1", "B"}));
  // Copy 1 passes its index as n, giving "post1". Pair passes no args to Post, so B/P gets the
  // default 0 and "post0".
  EXPECT_EQ(engine->findPath("A1")->tag(), "post1");
  EXPECT_EQ(engine->findPath("B/P")->tag(), "post0");
  auto& probe = engine->findPath("Main")->require<Probe>();
  // Main comes before B in the scene, so its target can only be resolved once the objects of the
  // included files exist.
  EXPECT_EQ(probe.target->path(), "B/Inner");
  // "A{i}" with count 2 expands to A0 and A1, both from a.json.
  ASSERT_EQ(probe.pieces.size(), 2u);
  EXPECT_EQ(probe.pieces[1]->path(), "A1");
}

TEST_F(SceneIncludeTest, BadIncludesAreErrorsThatNameTheFileAtFault) {
  // Messages write paths with forward slashes, hence generic_string.
  const std::string folder = dir.path().generic_string();
  dir.write("parts/ok.json", R"({ "objects": [ { "name": "Ok" } ] })");
  struct Case {
    const char* what;
    std::string main;
    std::string part;  // written to parts/x.json
    std::string message;
  };
  // Main is what Game.json holds and part is what x.json holds, even where x.json is not included.
  // A name taken twice is blamed on the included file, because the including file's names are
  // entered first. "./parts/ok.json" counts as the same file as "parts/ok.json". In the syntax
  // case the text has 13 characters, so the error is at column 14, just past the end.
  const Case cases[] = {
      {"not a list", R"({"include": "parts/x.json"})", "{}", "/Game.json: include: expected an array of file names"},
      {"missing file", R"({"include": ["parts/none.json"]})", "{}", "/Game.json: include[0]: no file " + folder + "/parts/none.json"},
      {"outside the folder", R"({"include": ["../x.json"]})", "{}", "/Game.json: include[0]: must name a file inside"},
      {"absolute", R"({"include": ["/etc/passwd"]})", "{}", "/Game.json: include[0]: must name a file inside"},
      {"twice", R"({"include": ["parts/ok.json", "./parts/ok.json"]})", "{}", "include[1]: parts/ok.json is included twice"},
      {"nested include", R"({"include": ["parts/x.json"]})", R"({"include": ["parts/ok.json"]})",
       "/parts/x.json: include: an included file holds prefabs and objects only"},
      {"unknown key", R"({"include": ["parts/x.json"]})", R"({"object": []})", "/parts/x.json: object: unknown key"},
      {"root name taken", R"({"include": ["parts/x.json"], "objects": [{"name": "Ok"}]})", R"({"objects": [{"name": "Ok"}]})",
       "/parts/x.json: Ok: name: another root object has this name"},
      {"prefab name taken", R"({"include": ["parts/x.json"], "prefabs": {"P": {"object": {"name": "P"}}}})",
       R"({"prefabs": {"P": {"object": {"name": "Q"}}}})", "/parts/x.json: prefabs.P: a prefab of this name is already written in"},
      {"bad reference in a part", R"({"include": ["parts/x.json"]})",
       R"({"objects": [{"name": "M", "scripts": [{"class": "Probe", "fields": {"target": "Nowhere"}}]}]})",
       "/parts/x.json: M: scripts[0].fields.target:"},
      {"syntax", R"({"include": ["parts/x.json"]})", R"({"objects": [)", "/parts/x.json: line 1, column 14: syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("Game.json", c.main);
    dir.write("parts/x.json", c.part);
    // A new engine and source for each case, so what an earlier case wrote under the same names
    // plays no part.
    const std::string error = load();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// With many files the fault reported is the first in include order (a bad name included after a
// faulty file comes after it), and the cache sees an edit to any of them.
TEST_F(SceneIncludeTest, WithManyFilesTheFirstFaultInIncludeOrderIsReported) {
  const std::string folder = dir.path().generic_string();
  // Also serves as a marker: the loop below swaps it for a text with its own root name, since two
  // root objects may not share one.
  const std::string good = R"({ "objects": [ { "name": "N" } ] })";
  auto part = [&](int i) { return "parts/p" + std::to_string(i) + ".json"; };
  struct Case {
    const char* what;
    std::vector<std::string> parts;  // p0.json, p1.json, ...
    std::string extra;               // one more name after them in the list
    std::string message;
  };
  // Several cases hold more than one fault, and the expected message belongs to the earliest in
  // the list. In the first, p1, p2 and p3 are all faulty and p1 must be named. The extra name
  // comes after the parts, so its index equals their number: three parts make it include[3].
  const Case cases[] = {
      {"syntax before nested include", {good, "{", R"({"include": []})", "[1"}, "",
       "/parts/p1.json: line 1, column 2: syntax error"},
      {"nested include before syntax", {good, good, R"({"include": []})", "{"}, "",
       "/parts/p2.json: include: an included file holds prefabs and objects only"},
      {"a missing file after good ones", {good, good, good}, "parts/none.json", "include[3]: no file " + folder + "/parts/none.json"},
      {"a folder after good ones", {good, good, good}, "parts", "/parts: is a folder, not a file"},
      {"a faulty file before a bad name", {good, good, good, "{"}, "../x.json", "/parts/p3.json: line 1, column 2"},
      {"a bad name after good files", {good, good, good, good}, "/etc/passwd", "include[4]: must name a file inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string list;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      std::string text = c.parts[i];
      // The raw string is closed after N and opened again after the number, so i = 2 gives the
      // name "N2".
      if (text == good) text = R"({ "objects": [ { "name": "N)" + std::to_string(i) + R"(" } ] })";
      dir.write(part(static_cast<int>(i)), text);
      // A comma goes before each entry except the first, which keeps the list valid JSON.
      list += (i ? ", \"" : "\"") + part(static_cast<int>(i)) + "\"";
    }
    if (!c.extra.empty()) list += ", \"" + c.extra + "\"";
    dir.write("Game.json", "{\"include\": [" + list + "]}");
    const std::string error = load();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }

  // Eight faultless files must still give their roots in include order, whatever order they are
  // read in.
  std::string list;
  for (int i = 0; i < 8; ++i) {
    dir.write(part(i), R"({ "objects": [ { "name": "N)" + std::to_string(i) + R"(" } ] })");
    list += (i ? ", \"" : "\"") + part(i) + "\"";
  }
  dir.write("Game.json", "{\"include\": [" + list + "]}");
  // Does not use load(), because the second load below must go through the same engine and source
  // to meet the cached files.
  engine = std::make_unique<Engine>();
  engine->setSceneSource(openSceneFolder(dir.path()));
  ASSERT_TRUE(engine->loadSceneNow("Game"));
  std::vector<std::string> roots;
  for (GameObject* r : engine->roots()) roots.push_back(r->name());
  EXPECT_EQ(roots, (std::vector<std::string>{"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7"}));
  // The edit is made to a file near the end of the list, while Game.json and the other parts stay
  // untouched.
  const fs::path edited = dir.path() / part(6);
  const auto stamp = fs::last_write_time(edited);
  dir.write(part(6), R"({ "objects": [ { "name": "Later" } ] })");
  fs::last_write_time(edited, stamp + std::chrono::seconds(1));
  ASSERT_TRUE(engine->loadSceneNow("Game"));
  EXPECT_NE(engine->findPath("Later"), nullptr);
  EXPECT_EQ(engine->findPath("N6"), nullptr);
}

// Only regular files within the size limit are read, whether the scene names them or includes them.
TEST_F(SceneIncludeTest, FilesThatAreNoRegularFilesOrTooLargeAreRefusedBeforeReading) {
  struct Case {
    const char* what;
    const char* name;  // made in the way `what` says
    bool included;
    std::string message;
  };
  // Both kinds are tried as an included file and as the scene file itself, since the two are named
  // in different places.
  const Case cases[] = {
      {"fifo", "parts/x.json", true, "/parts/x.json: not a regular file"},
      {"fifo", "Game.json", false, "/Game.json: not a regular file"},
      {"large", "parts/x.json", true, "/parts/x.json: the file is larger than 64 MiB"},
      {"large", "Game.json", false, "/Game.json: the file is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.name);
    // Both names are cleared first: mkfifo fails on a name that exists, and writing to a FIFO left
    // from an earlier case would block. Removing a file that is not there is no error.
    for (const char* f : {"Game.json", "parts/x.json"}) fs::remove(dir.path() / f);
    // In the other cases Game.json is itself the file made below, so it must not exist yet.
    if (c.included) dir.write("Game.json", R"({"include": ["parts/ok.json", "parts/x.json"]})");
    dir.write("parts/ok.json", R"({"objects": [{"name": "Ok"}]})");
    const fs::path made = dir.path() / c.name;
    if (std::string(c.what) == "fifo") {
      // Opening a FIFO for reading normally waits for a writer, and there is none here. The file
      // type has to be checked before the open, or the test would hang.
      ASSERT_EQ(mkfifo(made.c_str(), 0600), 0);
    } else {
      dir.write(c.name, "{}");
      // 64u << 20 is 67,108,864 bytes, and one more is the smallest size over the limit. The file
      // must exist before it can be resized, so it is written first.
      fs::resize_file(made, (64u << 20) + 1);  // sparse: nothing is written
    }
    const std::string error = load();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Symlinks are followed, but what a scene reads must lie inside its folder once they are.
TEST(SceneFolderBounds, FilesThatLeadOutsideTheFolderAreRefusedByEntry) {
  TempFolder root;
  // The scene folder is one level below the temporary root, which leaves room for outside.json
  // next to it.
  const fs::path scenes = root.path() / "scenes";
  fs::create_directories(scenes / "parts");
  root.write("outside.json", R"({"objects": [{"name": "Secret"}]})");
  root.write("scenes/build.json", R"({"scenes": ["Inside", "Linked", {"name": "Alias", "file": "alias.json"},
                                                 "Includes", "ThroughFolder", "Folder"]})");
  root.write("scenes/parts/real.json", R"({"objects": [{"name": "Part"}]})");
  // A relative link target is read from the folder that holds the link. So real.json is the
  // neighbour in parts, "../../outside.json" climbs from parts to the root, and the links in
  // scenes need a single "..".
  fs::create_symlink("real.json", scenes / "parts/alias.json");
  fs::create_symlink("../../outside.json", scenes / "parts/out.json");
  fs::create_symlink("../..", scenes / "parts/up");
  fs::create_symlink("../outside.json", scenes / "Linked.json");
  fs::create_symlink("../outside.json", scenes / "alias.json");
  root.write("scenes/Inside.json", R"({"include": ["parts/alias.json"]})");
  root.write("scenes/Includes.json", R"({"include": ["parts/real.json", "parts/out.json"]})");
  // This path has no ".." in it and looks harmless as text. It leaves the folder only when the
  // link "up" is followed.
  root.write("scenes/ThroughFolder.json", R"({"include": ["parts/up/outside.json"]})");
  root.write("scenes/Folder.json", R"({"include": ["parts"]})");
  const std::string folder = scenes.generic_string();
  struct Case {
    const char* scene;
    std::string message;  // empty: loads
  };
  // Linked and Alias are blamed on build.json, since that is where their files are named, but the
  // error comes when the scene is loaded: opening the folder succeeds. Inside shows that a link
  // which stays within the folder is fine.
  const Case cases[] = {
      {"Inside", ""},
      {"Linked", folder + "/build.json: scenes[1]: must name a file inside " + folder + " (Linked.json leads to "},
      {"Alias", folder + "/build.json: scenes[2].file: must name a file inside " + folder + " (alias.json leads to "},
      {"Includes", folder + "/Includes.json: include[1]: must name a file inside " + folder + " (parts/out.json leads to "},
      {"ThroughFolder", folder + "/ThroughFolder.json: include[0]: must name a file inside"},
      {"Folder", folder + "/parts: is a folder, not a file"},
  };
  // The folder itself may be reached through a symlink.
  fs::create_symlink("scenes", root.path() / "linked-scenes");
  // The second pass opens the same folder by way of a link, and each case must come out the same.
  for (const fs::path& at : {scenes, root.path() / "linked-scenes"}) {
    Engine engine;
    engine.setSceneSource(openSceneFolder(at));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.scene);
      std::string error;
      const bool loaded = engine.loadSceneNow(c.scene, &error);
      if (c.message.empty()) {
        EXPECT_TRUE(loaded) << error;
        EXPECT_NE(engine.findPath("Part"), nullptr);
        continue;
      }
      EXPECT_FALSE(loaded);
      // Whatever the message says, nothing from the outside file may have become an object.
      EXPECT_EQ(engine.findPath("Secret"), nullptr);
      // The expected messages spell the folder by its real path, so their text is compared in that
      // pass only.
      if (at == scenes) {
        // rfind with position 0 can match at the start alone, which makes this a "starts with"
        // test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
      }
    }
  }

  // So is a build list that lives elsewhere.
  fs::create_directories(root.path() / "elsewhere");
  fs::create_symlink("../scenes/build.json", root.path() / "elsewhere/build.json");
  // The list it leads to is valid in itself. It is refused because it lies outside "elsewhere",
  // the folder being opened.
  EXPECT_THROW(openSceneFolder(root.path() / "elsewhere"), SceneError);

  // Names that leave the folder as written are refused when the build list is read.
  const std::pair<const char*, const char*> listed[] = {
      {R"({"scenes": [{"name": "X", "file": "../outside.json"}]})", "build.json: scenes[0].file: must name a file inside"},
      {R"({"scenes": [{"name": "X", "file": "parts/../../outside.json"}]})", "build.json: scenes[0].file: must name a file inside"},
      {R"({"scenes": ["A", "../outside"]})", "build.json: scenes[1]: must name a file inside"},
  };
  for (const auto& [list, message] : listed) {
    root.write("scenes/build.json", list);
    try {
      openSceneFolder(scenes);
      // Reached only if opening did not throw, so a list that is wrongly accepted fails the test.
      ADD_FAILURE() << "accepted " << list;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(SceneFolderLinks, AFolderTurnedIntoASymlinkIsCheckedAgainOnTheNextLoad) {
  TempFolder root;
  const fs::path scenes = root.path() / "scenes";
  fs::create_directories(scenes / "parts");
  fs::create_directories(root.path() / "outside");
  root.write("scenes/build.json", R"({"scenes": ["Game"]})");
  root.write("scenes/Game.json", R"({"include": ["parts/x.json"]})");
  root.write("scenes/parts/x.json", R"({"objects": [{"name": "First"}]})");
  root.write("outside/x.json", R"({"objects": [{"name": "Secret"}]})");
  Engine engine;
  // The source is opened and the first load made while parts is still a real folder, so any check
  // kept from then would pass.
  engine.setSceneSource(openSceneFolder(scenes));
  ASSERT_TRUE(engine.loadSceneNow("Game"));

  fs::remove_all(scenes / "parts");
  // The target is read from scenes, so parts now leads to the outside folder, which has an x.json
  // of its own. Game.json has not changed and names the same path as before.
  fs::create_directory_symlink("../outside", scenes / "parts");
  std::string error;
  EXPECT_FALSE(engine.loadSceneNow("Game", &error));
  EXPECT_NE(error.find("include[0]: must name a file inside"), std::string::npos) << error;
  // The file behind the link is valid, so without the new check Secret would have loaded.
  EXPECT_EQ(engine.findPath("Secret"), nullptr);
}

TEST_F(SceneIncludeTest, AnEditedIncludedFileIsReadAgain) {
  dir.write("Game.json", R"({"include": ["parts/x.json"]})");
  dir.write("parts/x.json", R"({"objects": [{"name": "First"}]})");
  // One engine for both loads, so the second one meets whatever the first left in the cache.
  engine = std::make_unique<Engine>();
  engine->setSceneSource(openSceneFolder(dir.path()));
  ASSERT_TRUE(engine->loadSceneNow("Game"));
  ASSERT_NE(engine->findPath("First"), nullptr);

  const fs::path part = dir.path() / "parts/x.json";
  const auto stamp = fs::last_write_time(part);
  // "Later" is as long as "First", so the file size stays the same and the modification time set
  // below is what tells the two apart.
  dir.write("parts/x.json", R"({"objects": [{"name": "Later"}]})");
  fs::last_write_time(part, stamp + std::chrono::seconds(1));
  ASSERT_TRUE(engine->loadSceneNow("Game"));
  // Game.json was not touched, so the change must be noticed through the included file's own time.
  EXPECT_EQ(engine->findPath("First"), nullptr);
  EXPECT_NE(engine->findPath("Later"), nullptr);
}

}  // namespace
}  // namespace rc::testing
