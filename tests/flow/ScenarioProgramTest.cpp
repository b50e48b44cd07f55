// The built game program runs the flow scenario on the fixture scenes, from the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/TempDir.h"

namespace game::testing {
namespace {

std::string slurp(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ScenarioProgram, MenuToLevelSelectionCompleteAndNextLevel) {
  rc::testing::TempDir dir;
  const std::string trace = dir.file("trace.jsonl");
  const std::string command = std::string("'") + RC_ROADCREW_PROGRAM + "' --headless --store :memory: --scenes '" +
                              RC_TEST_DIR "/flow/fixtures' --scenario '" RC_TEST_DIR
                              "/scenarios/flow/menu-to-next-level.json' --trace '" + trace + "' >'" +
                              dir.file("out") + "' 2>'" + dir.file("err") + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << slurp(dir.file("err"));

  // Each scene load and store write, with its unscaled time: the selection's 6 s from the play
  // press at 5 s, the completion at 14 s, the next level's reload at the end of the 16 s frame.
  std::vector<std::string> seen;
  for (const auto& l : rc::testing::readTrace(trace)) {
    const std::string kind = l["kind"];
    if (kind == "scene")
      seen.push_back("scene " + l["name"].get<std::string>() + " " + l["index"].dump() + " u=" + l["u"].dump());
    else if (kind == "store")
      seen.push_back("store " + l["key"].get<std::string>() + "=" + l["value"].dump() + " u=" + l["u"].dump());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "store Level1=1 u=0.0",  // the scenario's start
                      "scene MainMenu 0 u=0.0",
                      "scene Mode 1 u=1.02",
                      "scene LevelSelection 2 u=2.02",
                      "scene Game 3 u=11.0",
                      "store Level2=1 u=14.0",
                      "store BestTime2=2979 u=14.0",  // 3 s of play, from the scene start's frame
                      "scene Game 3 u=16.02",
                  }));
}

}  // namespace
}  // namespace game::testing
