/*
 * Calls runRoadcrew inside the test process with argument lists and checks the exit status, the
 * text on both output streams, the trace file and the settings database that a run leaves behind.
 * run() replaces `out` and `err` each time, so their checks stand between one run and the next.
 * runHeadless() puts the fixture scenes and an in-memory store in front of a test's own arguments.
 * The level hook writes to a static of Probe, so the fixture clears it before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "AppFixture.h"
#include "TempDir.h"
#include "app/App.h"
#include "platform/store/SqliteStore.h"

namespace rc::testing {
namespace {

class AppTest : public ::testing::Test {
 protected:
  AppTest() { Probe::reset(); }

  int run(std::vector<std::string> args) {
    std::vector<const char*> argv{"roadcrew"};
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    int status = runRoadcrew(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return status;
  }
  // A headless run over the fixture scenes on a throwaway store, plus `more`.
  int runHeadless(std::vector<std::string> more) {
    // `more` comes last so that it can override these: a repeated option takes its last value,
    // which is how the "/nonexistent/scenes" case replaces kFixtures.
    std::vector<std::string> args{"--headless", "--scenes", kFixtures, "--store", ":memory:"};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  TempDir dir;
  std::string out, err;
};

struct StartCase {
  std::vector<std::string> args;
  std::string error;  // how the one line on stderr starts
};

TEST_F(AppTest, ARunThatCannotStartSaysWhyInOneLineWithStatusTwo) {
  const std::string bad = dir.write("bad.json", R"({"level": 12, "steps": []})");
  const std::vector<StartCase> cases = {
      {{"--scene", "Broken"}, "roadcrew: cannot load scene Broken: "},
      {{"--scene", "Nowhere"}, "roadcrew: cannot load scene Nowhere: "},
      {{"--scenes", "/nonexistent/scenes"}, "roadcrew: "},
      {{"--scenario", "/nonexistent/s.json"}, "roadcrew: /nonexistent/s.json: cannot read the file"},
      {{"--scenario", bad}, "roadcrew: " + bad + ": level: expected a level index from 0 to 10"},
      {{"--autoplay", "--level", "2"}, "roadcrew: no playbook for level 2 (" + kFixtures + "/playbooks/level2.json)"},
      {{"--trace", "/nonexistent/dir/trace.jsonl"}, "roadcrew: cannot write the trace file /nonexistent/dir/trace.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(runHeadless(c.args), 2);
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    // One newline in all proves that no usage text follows, as it does after a bad argument.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(run({"--scenes", kFixtures, "--store", ":memory:", "--frames", "1"}), 2);
  EXPECT_EQ(err, "roadcrew: this build has no window front end yet; run with --headless\n");
}

TEST_F(AppTest, ABadSceneFileNamesTheFileAndKey) {
  EXPECT_EQ(runHeadless({"--scene", "Broken"}), 2);
  EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
  EXPECT_NE(err.find("NoSuchScript"), std::string::npos) << err;
}

TEST_F(AppTest, LevelSelectsThroughTheHookAndStartsInGame) {
  const std::string trace = dir.file("t.jsonl");
  // No --scene is given: the level alone makes the run start in Game. The hook set in Probe.cpp
  // stores the 2, and Probe::onEnable then writes it into the label.
  EXPECT_EQ(runHeadless({"--level", "2", "--frames", "1", "--trace", trace}), 0) << err;
  EXPECT_EQ(Probe::selectedLevel, 2);
  auto lines = readTrace(trace);
  auto scenes = linesOf(lines, "scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["name"], "Game");
  EXPECT_EQ(linesOf(lines, "text", "Canvas/Label").at(0)["value"], "level 2 coins 0");

  // The same trace file is used again, and its first scene line is now MainMenu, so a run replaces
  // the old trace. With 0 frames the scene is still loaded and traced.
  EXPECT_EQ(runHeadless({"--frames", "0", "--trace", trace}), 0) << err;
  EXPECT_EQ(linesOf(readTrace(trace), "scene").at(0)["name"], "MainMenu");
}

TEST_F(AppTest, FrameAndSecondLimitsStopOnTheExactFrame) {
  const std::string trace = dir.file("t.jsonl");
  auto labels = [&] {
    std::vector<std::string> values;
    for (auto& l : linesOf(readTrace(trace), "text", "Canvas/Label")) values.push_back(l["value"]);
    return values;
  };
  using V = std::vector<std::string>;
  // At the default 1/60 s step the sequence writes "1.5" at frame 90 and "2.0" at frame 120. 119
  // frames end just before the last write, 120 include it, and 1.9 s is 114 frames, between the
  // two.
  ASSERT_EQ(runHeadless({"--scene", "Game", "--frames", "119", "--trace", trace}), 0) << err;
  EXPECT_EQ(labels(), (V{"level 0 coins 0", "1.5"}));
  ASSERT_EQ(runHeadless({"--scene", "Game", "--frames", "120", "--trace", trace}), 0) << err;
  EXPECT_EQ(labels(), (V{"level 0 coins 0", "1.5", "2.0"}));
  ASSERT_EQ(runHeadless({"--scene", "Game", "--seconds", "1.9", "--trace", trace}), 0) << err;
  EXPECT_EQ(labels(), (V{"level 0 coins 0", "1.5"}));
  // 2 s in steps of 0.01 s is 200 frames; rounding must not drop the last one, where "2.0" is
  // written.
  ASSERT_EQ(runHeadless({"--scene", "Game", "--seconds", "2", "--fixed-dt", "0.01", "--trace", trace}), 0) << err;
  EXPECT_EQ(labels(), (V{"level 0 coins 0", "1.5", "2.0"}));
  EXPECT_EQ(linesOf(readTrace(trace), "text", "Canvas/Label").at(2)["frame"], 200);
}

TEST_F(AppTest, FrameStatsSayHowLongTheFramesTookAgainstTheFrameTime) {
  ASSERT_EQ(runHeadless({"--scene", "Game", "--frames", "30", "--fixed-dt", "0.02", "--frame-stats"}), 0) << err;
  // Measured times differ from run to run, so only the fixed parts are compared. The budget is the
  // frame step: 0.02 s gives 20.0 ms.
  EXPECT_EQ(out.rfind("roadcrew: frame times over 30 frames: p50 ", 0), 0u) << out;
  EXPECT_NE(out.find(" over the 20.0 ms budget\n"), std::string::npos) << out;
  ASSERT_EQ(runHeadless({"--scene", "Game", "--frames", "30"}), 0) << err;
  EXPECT_EQ(out, "");
}

TEST_F(AppTest, AScenarioSetsItsStartAndTheCommandLineWins) {
  // A level with no scene starts in Game. Coins has to be in the store before the scene loads,
  // since Probe reads it in onEnable.
  const std::string start = dir.write("start.json", R"({"level": 2, "store": {"Coins": 7}, "steps": [
    {"expect": {"kind": "scene", "name": "Game"}},
    {"expect": {"kind": "text", "object": "Canvas/Label", "value": "level 2 coins 7"}}]})");
  EXPECT_EQ(runHeadless({"--scenario", start}), 0) << err;
  // Both lines are traced while the scene loads, so the scenario passes before a single frame has
  // run.
  EXPECT_EQ(out, "roadcrew: " + start + ": passed (2 steps, 0 frames, 0.000 s)\n");

  // Here the scene is named, so it wins over the Game start that a level brings. The level is
  // still selected, and the 4 from the command line replaces the 3.
  const std::string menu = dir.write("menu.json", R"({"level": 3, "scene": "MainMenu", "steps": [
    {"expect": {"kind": "scene", "name": "MainMenu"}}]})");
  EXPECT_EQ(runHeadless({"--scenario", menu, "--level", "4"}), 0) << err;
  EXPECT_EQ(Probe::selectedLevel, 4);

  const std::string failing = dir.write("fail.json", R"({"steps": [{"at": 1, "press": "Canvas/Locked"}]})");
  EXPECT_EQ(runHeadless({"--scenario", failing}), 1);
  EXPECT_EQ(err, "roadcrew: " + failing + ": steps[0] (press Canvas/Locked): Canvas/Locked is not interactable\n");
}

TEST_F(AppTest, AutoplayRunsTheLevelsPlaybook) {
  EXPECT_EQ(runHeadless({"--autoplay", "--level", "1"}), 0) << err;
  EXPECT_NE(out.find("playbooks/level1.json: passed (4 steps"), std::string::npos) << out;
}

// The player's settings live in SDL's preference folder; a scenario leaves them alone unless
// --store names a file.
TEST_F(AppTest, TheDefaultStoreIsThePlayersAndScenariosUseAThrowawayOne) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copies the value because setenv may invalidate the pointer from getenv; after that `old` only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  // On Linux SDL builds the preference folder from this variable, so the run works in the
  // temporary folder and not on the real settings of whoever runs the test.
  setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  const std::string settings = dir.file("data/RoadCrew/RoadCrew/settings.db");
  const std::string save = dir.write("save.json", R"({"steps": [{"press": "Canvas/Save"}]})");

  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--frames", "1"}), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(settings));
  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--scenario", save}), 0) << err;
  EXPECT_EQ(SqliteStore::open(settings, [](const std::string&) {})->getInt("Saved"), 0);
  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--scenario", save, "--store", settings}), 0) << err;
  EXPECT_EQ(SqliteStore::open(settings, [](const std::string&) {})->getInt("Saved"), 1);
  // A scenario's trace never goes over the player's store, though the run does not use it.
  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--scenario", save, "--trace", settings}), 2);
  EXPECT_EQ(err, "roadcrew: --trace names the settings file " + settings + "; choose another file\n");
  EXPECT_EQ(SqliteStore::open(settings, [](const std::string&) {})->getInt("Saved"), 1);

  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

// Neither the trace nor the screenshot may go over the settings, whatever name reaches them.
TEST_F(AppTest, OutputsNamingTheSettingsFileAreRefused) {
  const std::string settings = dir.file("settings.db");
  SqliteStore::open(settings, [](const std::string&) {})->setInt("Level0", 1);
  // A hard link is the same file with no link to follow, so comparing resolved paths would miss
  // it; the file's identity has to be compared.
  std::filesystem::create_hard_link(settings, dir.file("other-name.db"));
  std::filesystem::create_symlink("settings.db", dir.file("link.db"));
  const std::string before = TempDir::read(settings);

  // The -wal name is where SQLite keeps the write-ahead log of this database, so it counts as part
  // of the settings. --screenshot goes without --headless because the two exclude each other.
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--trace", settings},
      {"--headless", "--trace", dir.file("other-name.db")},
      {"--headless", "--trace", dir.file("link.db")},
      {"--headless", "--trace", settings + "-wal"},
      {"--screenshot", settings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    std::vector<std::string> args{"--scenes", kFixtures, "--store", settings, "--frames", "1"};
    args.insert(args.end(), c.begin(), c.end());
    EXPECT_EQ(run(args), 2);
    // The file is the last argument, so size() - 2 is the option in front of it. The message gives
    // the settings path even where another name was used.
    EXPECT_EQ(err.rfind("roadcrew: " + c[c.size() - 2] + " names the settings file " + settings, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(TempDir::read(settings), before);
  }
  EXPECT_FALSE(std::filesystem::exists(settings + "-wal"));
}

// The steering choice of the last run comes back at start; without one, or with a value that
// is neither choice, the game starts on the touch buttons as always (no "control" change).
TEST_F(AppTest, TheSteeringChoiceStoredInTheSettingsFileIsTheOneAtStart) {
  struct Case {
    std::optional<int32_t> stored;
    std::vector<std::string> control;  // traced control changes
    bool logged;
  };
  // 0 is the wheel and is traced as a change from the default; 1 is the touch buttons, already in
  // use, so nothing is traced. 7 is neither and is the one case that logs.
  const std::vector<Case> cases = {{std::nullopt, {}, false}, {0, {"wheel"}, false}, {1, {}, false}, {7, {}, true}};
  const std::string trace = dir.file("t.jsonl");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    const std::string settings = dir.file("settings" + std::to_string(i) + ".db");
    {
      auto store = SqliteStore::open(settings, [](const std::string&) {});
      // Written in each case, so that the file exists even when MyControl is absent.
      store->setInt("Saved", 0);
      if (c.stored) store->setInt("MyControl", *c.stored);
    }
    ASSERT_EQ(run({"--headless", "--scenes", kFixtures, "--store", settings, "--frames", "1", "--trace", trace}), 0) << err;
    std::vector<std::string> control;
    for (auto& l : linesOf(readTrace(trace), "control")) control.push_back(l["value"]);
    EXPECT_EQ(control, c.control);
    EXPECT_EQ(err.find("settings: MyControl holds 7") != std::string::npos, c.logged) << err;
  }
}

// Changed settings that could not be saved end the run with status 3, saying how many.
TEST_F(AppTest, LostSettingsEndTheRunWithStatusThree) {
  const std::string folder = dir.file("settings.db");
  std::filesystem::create_directory(folder);
  const std::string save = dir.write("save.json", R"({"steps": [{"press": "Canvas/Save"}]})");
  // The press works and changes Saved in memory; losing that one value at the end is what turns
  // the status into 3.
  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--scenario", save, "--store", folder}), 3);
  EXPECT_EQ(err,
            "settings: " + folder + " is a folder; left it as it is, changes are kept in memory until they can be saved\n"
            "settings: 1 changed setting(s) could not be saved to " + folder + " before closing and are lost\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  // Nothing changed, nothing lost.
  EXPECT_EQ(run({"--headless", "--scenes", kFixtures, "--frames", "1", "--store", folder}), 0) << err;
}

}  // namespace
}  // namespace rc::testing
