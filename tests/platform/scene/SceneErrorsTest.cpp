// Bad scene files: each is a load error naming file, object path and key, and the running scene
// stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScripts.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneFiles.h"

namespace rc::testing {
namespace {

// A case pairs a whole scene file with the complaint it must raise. A case's position in the list
// is its N, so it has no name of its own.
struct BadScene {
  // Written to disk as it stands, so a case may be broken JSON or even an empty text.
  std::string text;
  // Looked for anywhere in the error, so a case may stop short where the rest of the wording does
  // not matter, as with "A: rect.pivot: give either \"anchor\"".
  std::string message;  // a part of the error, after "<folder>/BadN.json: "
};

// `list` is the inside of the array, without brackets: one object, or several separated by commas,
// which is how the duplicate-name and reference cases get their second root.
std::string objects(const std::string& list) { return R"({"objects": [)" + list + "]}"; }

// A button on "B" calling `call` (with `arg` when given) on "Game", which carries a Probe.
std::string binding(const std::string& entry) {
  // `entry` lands inside the onClick array, so two bindings separated by a comma also work; one
  // case uses that to expect the index onClick[1]. "Other" has no scripts, which lets a case name
  // a target that exists but lacks the class being called.
  return objects(R"({"name": "Game", "scripts": [{"class": "Probe"}]}, {"name": "Other"},
                    {"name": "B", "button": {"onClick": [)" + entry + "]}}");
}

// Builds prefabs P0 to P(length-1), each holding an instance of the next, with one instance of P0
// in the scene. For length 2, P0's children are [{"prefab": "P1"}] and P1's are []. The prefabs
// sit side by side in the file, so a long chain nests only when expanded. A length of 40 passes
// the 32-level prefab limit while staying under the 64-level limit on objects, so the prefab error
// is the one reached.
std::string prefabChain(int length) {
  std::string prefabs;
  // The std::string around "\"P" makes the chain of + join strings; two plain literals cannot be
  // added. The last prefab gets an empty children list, so the chain ends without naming a prefab
  // that does not exist.
  for (int i = 0; i < length; ++i)
    prefabs += (i ? "," : "") + std::string("\"P") + std::to_string(i) + R"(": {"object": {"name": "N", "children": [)" +
               (i + 1 < length ? R"({"prefab": "P)" + std::to_string(i + 1) + R"("})" : std::string()) + "]}}";
  return R"({"prefabs": {)" + prefabs + R"(}, "objects": [{"prefab": "P0"}]})";
}

// Gives n ones separated by commas and without brackets: ones(3) is "1,1,1" and ones(0) is empty.
// It is a cheap way to give one script field a known number of values.
std::string ones(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? ",1" : "1");
  return list;
}

// Each part is allowed alone: a count of 10000 is the highest accepted, and 10000 objects are far
// below the limit of 200000. Together they hold 10000 x 1000 = 10,000,000 list values, above the
// limit of 8,000,000. The expected path is "R{i}" with the index not filled in, so the error
// belongs to the repeated entry and not to one of its copies.
std::string bigRepeat() {
  return objects(R"({"name": "R{i}", "repeat": {"count": 10000}, "scripts": [{"class": "Probe", "fields": {"levels": [)" +
                 ones(1000) + "]}}]}");
}

// Ten thousand instances of prefab P with the same args: the copy of P made for those args is
// made once and then reused, and every reuse still counts towards what the scene may hold.
// `prefabs` holds P, whose object ends in `"scripts": [...]` with a large list.
std::string sameArgsMany(const std::string& prefabs) {
  // `prefabs` must stop inside P's object, just after a comma, because the text added here
  // supplies "scripts" and then closes the object, P and the prefabs map. The argument t is "x"
  // for each instance, while {i} appears only in the instance name. The values come to 10000 x
  // 1000 again. One caller makes P's object an instance of a further prefab B, so the count is
  // also checked along that route.
  return R"({"prefabs": {)" + prefabs + R"("scripts": [{"class": "Probe", "fields": {"levels": [)" + ones(1000) +
         R"(]}}]}}},
             "objects": [{"name": "I{i}", "prefab": "P", "args": {"t": "x"}, "repeat": {"count": 10000}}]})";
}

// Prefab Pair holds an instance of Leaf, which holds one child: first at the top, where all fits,
// then under `levels` nested objects, where Leaf's child is one level too deep.
std::string pairDeepDown(int levels) {
  // With 62 levels, D1 to D62 take levels 1 to 62, P is at 63, its child L at 64 and X at 65, one
  // past the limit; hence the error at D62/P/L: children[0]. Under A the same X is only at level
  // 3, so a depth check done once per prefab and then remembered would miss the second use.
  std::string open, close;
  for (int i = 1; i <= levels; ++i) {
    open += R"({"name": "D)" + std::to_string(i) + R"(", "children": [)";
    // Every level closes with the same text, so appending gives the right order although the
    // levels close from the inside out.
    close += "]}";
  }
  // Keeping Leaf and Pair as prefabs holds the file's own nesting down. Each D level costs a brace
  // and a bracket, so P's brace is the 127th level (2 + 2 x 62 + 1), just inside the 128-level
  // limit on syntax. Raising `levels` would run into that limit instead.
  return R"({"prefabs": {"Leaf": {"object": {"name": "leaf", "children": [{"name": "X"}]}},
                         "Pair": {"object": {"name": "pair", "children": [{"prefab": "Leaf", "name": "L"}]}}},
             "objects": [{"prefab": "Pair", "name": "A"}, )" +
         open + R"({"prefab": "Pair", "name": "P"})" + close + "]}";
}

// Instance I of a large prefab inside prefab Outer: each copy of Outer counts it again.
std::string insideManyCopies() {
  // The large list is written once, in Inner, and reaches the scene through 10000 copies of Outer,
  // again 10,000,000 values. With two objects per copy the scene would have 20000 objects, well
  // under that limit. The expected text starts at "/I", leaving open which copy of O is being
  // built when the limit is passed.
  return R"({"prefabs": {"Inner": {"object": {"name": "in", "scripts": [{"class": "Probe", "fields": {"levels": [)" + ones(1000) +
         R"(]}}]}},
             "Outer": {"object": {"name": "out", "children": [{"prefab": "Inner", "name": "I"}]}}},
             "objects": [{"name": "O{i}", "prefab": "Outer", "repeat": {"count": 10000}}]})";
}

// The list is built on the first call and shared afterwards. The fixture names files by index and
// the test looks them up by the same index, so a new case can go anywhere without renumbering.
const std::vector<BadScene>& badScenes() {
  // Some cases hold two mistakes to fix which is reported first: a camera with far below near and
  // a bad depth must complain about far. Numbers are picked to fail one check only: 1e39 is a
  // valid double but too large for a float. In the trailing comma case, columns count from 1: two
  // spaces, then the brace at 3, the comma at 15 and the unexpected closing brace at 16.
  static const std::vector<BadScene> cases = {
      // keys and types
      {objects(R"({"name": "A", "colour": "#ffffff"})"), "A: colour: unknown key"},
      {objects(R"({"name": "A", "shape": {"kind": "box", "sise": [1, 1, 1]}})"), "A: shape.sise: unknown key; expected one of kind, size, offset, color, shadow, enabled"},
      {objects(R"({"name": "A", "shape": {"size": [1, "x", 1]}})"), "A: shape.size[1]: expected a number"},
      {objects(R"({"name": "A", "camera": {"near": 5, "far": 1, "depth": "x"}})"), "A: camera.far: far must lie beyond near"},
      {objects(R"({"name": "A", "button": {"onClick": 5, "normal": "red"}})"), "A: button.normal: expected a color"},
      {objects(R"({"name": "A", "shape": {"kind": "blob"}})"), "A: shape.kind: unknown value \"blob\""},
      {objects(R"({"name": "A", "shape": {"kind": "boxx"}})"), "A: shape.kind: unknown value \"boxx\""},
      {objects(R"({"name": "A", "shape": {"siz": [1, 1, 1]}})"), "A: shape.siz: unknown key; expected one of kind"},
      {objects(R"({"name": "A", "image": {"blocksInputblocksInput": true}})"), "A: image.blocksInputblocksInput: unknown key"},
      {objects(R"({"name": "A", "shape": {"size": [1, 1e39, 1]}})"), "A: shape.size[1]: number out of range"},
      {objects(R"({"name": "A", "rect": {"size": [1, true]}})"), "A: rect.size[1]: expected a number"},
      {objects(R"({"name": "A", "image": {"color": "#12g456"}})"), "A: image.color: expected a color"},
      {objects(R"({"name": "A", "position": [0, "up", 0]})"), "A: position[1]: expected a number"},
      {objects(R"({"name": "A", "position": [0, 1e39, 0]})"), "A: position[1]: number out of range"},
      {objects(R"({"name": "A", "active": 1})"), "A: active: expected true or false"},
      {objects(R"({"name": "A", "text": {"enabled": "no"}})"), "A: text.enabled: expected true or false"},
      {objects(R"({"name": "A", "image": {"color": "#12345"}})"), "A: image.color: expected a color"},
      {objects(R"({"name": "A", "rigidbody": {"mass": -1}})"), "A: rigidbody.mass: must be above 0"},
      {objects(R"({"name": "A", "rect": {"anchor": "top", "pivot": [0, 0]}})"), "A: rect.pivot: give either \"anchor\""},
      {objects(R"({"tag": "x"})"), "objects[0]: name: missing"},
      {objects(R"({"name": "A/B"})"), "objects[0]: name: must not contain '/'"},
      {objects(R"({"name": "A", "children": [7]})"), "A: children[0]: expected an object"},
      {objects(R"({"name": "A", "args": {}})"), "A: args: only a prefab instance takes args"},
      {R"({"object": []})", "object: unknown key; expected prefabs or objects"},
      {"[]", "expected an object with \"prefabs\" and \"objects\""},
      // script fields
      {objects(R"({"name": "A", "scripts": [{"class": "Nope"}]})"), "A: scripts[0].class: unknown script class Nope"},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"nope": 1}}]})"),
       "A: scripts[0].fields.nope: class Probe has no field \"nope\""},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"count": "three"}}]})"),
       "A: scripts[0].fields.count: expected an integer"},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"count": 18446744073709551615}}]})"),
       "A: scripts[0].fields.count: integer outside the 32-bit range"},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"speed": 1e39}}]})"),
       "A: scripts[0].fields.speed: number outside the float range"},
      {objects(R"({"name": "A", "scripts": [{"class": "Helper"}, {"class": "Probe", "fields": {"title": "A"}}]})"),
       "A: scripts[1].fields.title: object A has no Text"},
      // references
      {objects(R"({"name": "Canvas"}, {"name": "A", "scripts": [{"class": "Probe", "fields": {"target": "Canvas/Nope"}}]})"),
       "A: scripts[0].fields.target: no object Canvas/Nope: Canvas has no child \"Nope\""},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"target": "Gone"}}]})"),
       "A: scripts[0].fields.target: no object Gone: the scene has no root \"Gone\""},
      {objects(R"({"name": "A", "children": [{"name": "B", "scripts": [{"class": "Probe", "fields": {"mark": "../C"}}]}]})"),
       "A/B: scripts[0].fields.mark: no object ../C from A/B: A has no child \"C\""},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"mark": "../X"}}]})"),
       "A: scripts[0].fields.mark: path \"../X\" climbs above the scene's roots"},
      {objects(R"({"name": "A", "scripts": [{"class": "Probe", "fields": {"pieces": [{"each": "P", "count": 2}]}}]})"),
       "A: scripts[0].fields.pieces[0].each: the path needs {i} where the index goes"},
      {objects(R"({"name": "P0"}, {"name": "A", "scripts": [{"class": "Probe", "fields": {"pieces": [{"each": "P{i}", "count": 2}]}}]})"),
       "A: scripts[0].fields.pieces[0].each: no object P1"},
      {objects(R"({"name": "A", "camera": {"follow": "./Body"}})"), "A: camera.follow: no object ./Body from A"},
      {objects(R"({"name": "A"}, {"name": "A"})"), "A: name: another root object has this name"},
      {objects(R"({"name": "A", "children": [{"name": "B"}, {"name": "B"}]})"), "A/B: name: another child of A has this name"},
      // bindings
      {binding(R"({"target": "Game", "call": "Probe.nxt"})"), "B: button.onClick[0].call: class Probe has no operation \"nxt\""},
      {binding(R"({"target": "Game", "call": "Nope.pause"})"), "B: button.onClick[0].call: unknown script class Nope"},
      {binding(R"({"target": "Game", "call": "pause"})"), "B: button.onClick[0].call: expected \"Class.method\""},
      {binding(R"({"target": "Game", "call": "Probe.select"})"), "B: button.onClick[0].arg: Probe.select takes an integer argument"},
      {binding(R"({"target": "Game", "call": "Probe.pause", "arg": 1})"), "B: button.onClick[0].arg: Probe.pause takes no argument"},
      {binding(R"({"target": "Other", "call": "Probe.pause"})"), "B: button.onClick[0].target: object Other has no script Probe"},
      {binding(R"({"target": "Nobody", "call": "Probe.pause"})"), "B: button.onClick[0].target: no object Nobody"},
      {binding(R"({"call": "Probe.pause"})"), "B: button.onClick[0].target: missing"},
      {binding(R"({"target": "Game"})"), "B: button.onClick[0].call: missing"},
      {binding(R"({"target": "Game", "call": 5})"), "B: button.onClick[0].call: expected a text"},
      {binding(R"({"target": "Game", "call": "Probe.pause"}, {"target": "Other", "call": "Probe.pause"})"),
       "B: button.onClick[1].target: object Other has no script Probe"},
      // prefabs and repeats
      {objects(R"({"name": "Piece", "repeat": {"count": 3}})"), "Piece: name: a repeated object needs {i} in its name"},
      {objects(R"({"name": "P{i}", "repeat": {"count": 20000}})"), "P{i}: repeat.count: expected a whole number from 0 to 10000"},
      {objects(R"({"name": "P{i}", "repeat": {"count": 2, "step": 1}})"), "P{i}: repeat.step: unknown key"},
      {objects(R"({"name": "R{i}", "repeat": {"count": 2}, "children": [{"name": "C{i}", "tag": 5}]})"), "R0/C0: tag: expected a text"},
      {objects(R"({"name": "R{i}", "repeat": {"count": 2}, "shape": {"kind": "k{i}"}})"), "R0: shape.kind: unknown value \"k0\""},
      {R"({"prefabs": {"P": {"params": {"k": "box"}, "object": {"name": "p", "shape": {"kind": "$k", "size": [1, "$k", 1]}}}},
           "objects": [{"prefab": "P", "args": {"k": "blob"}}]})",
       "p: shape.kind: unknown value \"blob\""},
      {R"({"prefabs": {"A": {"object": {"name": "a", "children": [{"prefab": "B"}]}},
                       "B": {"object": {"name": "b", "children": [{"prefab": "A"}]}}},
           "objects": [{"prefab": "A", "name": "Top"}]})",
       "Top/b/children[0]: prefab: prefab cycle: A -> B -> A"},
      {objects(R"({"prefab": "Nope", "name": "X"})"), "X: prefab: unknown prefab \"Nope\""},
      {R"({"prefabs": {"P": {"params": {"color": null}, "object": {"name": "p"}}}, "objects": [{"prefab": "P"}]})",
       "objects[0]: args: prefab P needs the parameter \"color\""},
      {R"({"prefabs": {"P": {"params": {"color": "#fff"}, "object": {"name": "p"}}}, "objects": [{"prefab": "P", "args": {"colr": 1}}]})",
       "objects[0]: args.colr: prefab P has no parameter \"colr\""},
      {R"({"prefabs": {"P": {"object": {"name": "p", "tag": "$colr"}}}, "objects": [{"prefab": "P"}]})",
       "objects[0]: tag: unknown parameter \"colr\" (prefab P)"},
      {R"({"prefabs": {"P": {"params": {"i": 0}, "object": {"name": "p"}}}, "objects": []})",
       "prefabs.P.params.i: \"i\" is the repeat index"},
      // a structured value put in for a parameter stays structured where a number or flag is read
      {R"({"prefabs": {"P": {"params": {"x": [1]}, "object": {"name": "p", "position": ["$x", 0, 0]}}}, "objects": [{"prefab": "P"}]})",
       "p: position[0]: expected a number"},
      {R"({"prefabs": {"P": {"params": {"on": {"a": 1}}, "object": {"name": "p", "active": "$on"}}}, "objects": [{"prefab": "P"}]})",
       "p: active: expected true or false"},
      {R"({"prefabs": {"P": {"params": {"n": [2]}, "object": {"name": "r{i}", "repeat": {"count": "$n"}}}}, "objects": [{"prefab": "P"}]})",
       "r{i}: repeat.count: expected a whole number from 0 to 10000"},
      // an instance reads as its prefab's object with the instance's keys over it, in key order
      {R"({"prefabs": {"P": {"object": {"name": "p", "shape": {"kind": "blob"}}}}, "objects": [{"prefab": "P", "name": "X", "active": 1}]})",
       "X: active: expected true or false"},
      {R"({"prefabs": {"P": {"object": {"name": "p", "active": 1}}}, "objects": [{"prefab": "P", "name": "X", "tag": 5}]})",
       "X: active: expected true or false"},
      {R"({"prefabs": {"P": {"object": {"name": "p", "active": 1}}}, "objects": [{"prefab": "P", "name": "X", "active": true, "tag": 5}]})",
       "X: tag: expected a text"},
      {R"({"prefabs": {"P": {"object": {"name": "p", "children": [{"name": "a"}, {"name": "b"}]}}},
           "objects": [{"prefab": "P", "name": "X", "children": [{"tag": "t"}]}]})",
       "X/children[2]: name: missing"},
      {R"({"prefabs": {"P": {"object": {"name": "p", "children": "none"}}}, "objects": [{"prefab": "P", "name": "X", "children": []}]})",
       "X: children: the children of prefab P are not an array"},
      {R"({"prefabs": {"P": {"object": {"name": "p"}}}, "objects": [{"prefab": "P", "name": "X", "children": 3}]})",
       "X: children: expected an array of objects"},
      {R"({"prefabs": {"P": {"object": {"name": "p", "args": {}}}}, "objects": [{"prefab": "P"}]})",
       "p: args: only a prefab instance takes args"},
      // sizes and syntax
      {prefabChain(40), "prefab: prefabs nest deeper than 32 levels"},
      {pairDeepDown(62), "D62/P/L: children[0]: objects nest deeper than 64 levels"},
      {insideManyCopies(), "/I: prefabs and repeats make the scene larger than 8000000 values"},
      {objects(R"({"name": "R{i}", "repeat": {"count": 10000}, "children": [{"name": "C{i}", "repeat": {"count": 10000}}]})"),
       "the scene has more than 200000 objects"},
      {bigRepeat(), "R{i}: prefabs and repeats make the scene larger than 8000000 values"},
      {sameArgsMany(R"("P": {"params": {"t": null}, "object": {"name": "p", "tag": "$t", )"),
       "prefabs and repeats make the scene larger than 8000000 values"},
      {sameArgsMany(R"("B": {"object": {"name": "b"}}, "P": {"params": {"t": null}, "object": {"name": "p", "prefab": "B", "tag": "$t", )"),
       "prefabs and repeats make the scene larger than 8000000 values"},
      {objects(std::string(200, '[') + std::string(200, ']')), "nested deeper than 128 levels"},
      {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", "line 2, column 16: syntax error"},
      {objects(R"({"name": "A", "name": "B"})"), "objects[0].name: the key is given twice"},
      {"", "line 1, column 1: syntax error"},
  };
  return cases;
}

// Gives the test a folder of scene files and an engine reading from it. Everything is written in
// the constructor, before the folder is opened as the scene source.
class SceneErrorsTest : public ::testing::Test {
 protected:
  SceneErrorsTest() {
    // "Missing" is listed here but no file is written for it, so loading it gets past the scene
    // list and fails on reading.
    std::string build = R"({"scenes": ["Good", "Missing")";
    for (size_t i = 0; i < badScenes().size(); ++i) {
      // The comma can always come first because two names already stand in the list.
      build += ", \"Bad" + std::to_string(i) + "\"";
      dir.write("Bad" + std::to_string(i) + ".json", badScenes()[i].text);
    }
    dir.write("build.json", build + "]}");
    // The good scene has a scripted child below its root, so the test can check that a nested
    // object survives as well as the root count.
    dir.write("Good.json", R"({"objects": [{"name": "GoodRoot", "children": [{"name": "Kid", "scripts": [{"class": "Helper"}]}]}]})");
    engine.setSceneSource(openSceneFolder(dir.path()));
  }
  // Declared before the engine, so it is destroyed after it and the folder outlasts the engine
  // that reads from it.
  TempFolder dir;
  Engine engine;
};

TEST_F(SceneErrorsTest, EveryBadFileIsAnErrorAndTheRunningSceneStays) {
  // An assertion that stops the test, since the checks below mean nothing without a running scene.
  ASSERT_TRUE(engine.loadSceneNow("Good"));
  engine.step(0.02);
  // The pointer is kept to compare identity later. Had a failed load torn down the scene and built
  // it again, the path would still resolve, but to another object.
  GameObject* kid = engine.findPath("GoodRoot/Kid");
  ASSERT_NE(kid, nullptr);
  for (size_t i = 0; i < badScenes().size(); ++i) {
    // generic_string gives forward slashes on every platform, the form the error is expected to
    // use.
    const std::string file = (dir.path() / ("Bad" + std::to_string(i) + ".json")).generic_string();
    // Declared inside the loop so that each case starts empty and cannot pass on the text left by
    // the one before.
    std::string error;
    EXPECT_FALSE(engine.loadSceneNow("Bad" + std::to_string(i), &error)) << badScenes()[i].text;
    // rfind with position 0 can match only at the start, so the result is 0 exactly when the error
    // begins with the file's path.
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    // The index is printed because many cases look alike; it is also the N in the file name.
    EXPECT_NE(error.find(badScenes()[i].message), std::string::npos) << "case " << i << ": " << error;
    EXPECT_EQ(engine.activeSceneName(), "Good");
    // Exactly one root means that nothing from the bad file was left beside GoodRoot. A failure
    // stops the whole test, as later cases would start from a spoilt scene.
    ASSERT_EQ(engine.roots().size(), 1u) << error;
    EXPECT_EQ(engine.findPath("GoodRoot/Kid"), kid);
    EXPECT_TRUE(kid->live());
  }
  std::string error;
  EXPECT_FALSE(engine.loadSceneNow("Missing", &error));
  EXPECT_NE(error.find("Missing.json: cannot read the file"), std::string::npos) << error;
  // "Unlisted" is not in build.json, so the error names that file and its "scenes" key, unlike
  // "Missing", whose own file is named.
  EXPECT_FALSE(engine.loadSceneNow("Unlisted", &error));
  EXPECT_NE(error.find("build.json: scenes: no scene named \"Unlisted\""), std::string::npos) << error;
  // Steps once more after all the failed loads, to show that the old scene still runs and is not
  // merely still in memory.
  engine.step(0.02);
  EXPECT_TRUE(kid->live());
  // Load errors are handed back to the caller and must not count as faults, so the total is still
  // zero after every rejected file.
  EXPECT_EQ(engine.faultCount(), 0u);
}

}  // namespace
}  // namespace rc::testing
