// Each level's playbook played to the completion panel, then again after Retry in the same
// process: the class-wide counters of the missions and the selected level must let a replay
// play like the first time.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Scenario.h"
#include "flow/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace game {
namespace {

nlohmann::json playbook(int level) {
  const std::string file = std::string(RC_SCENES) + "/playbooks/level" + std::to_string(level) + ".json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("no playbook " + file);
  return nlohmann::json::parse(in);
}

class LevelReplayTest : public ::testing::TestWithParam<int> {
 protected:
  // Runs one play of the playbook, `start` once its runner listens; returns the failure, empty
  // when it passed.
  std::string play(const nlohmann::json& book, const std::string& name, const std::function<void()>& start = {}) {
    rc::ScenarioRunner runner(session->engine(), rc::parseScenario(book, name));
    if (start) start();
    rc::HeadlessFrontend frontend(book.value("fixed_dt", 1.0 / 60.0));
    rc::RunLimits limits;
    limits.fixedDt = book.value("fixed_dt", 1.0 / 60.0);
    const rc::RunResult r = rc::runFrames(session->engine(), frontend, limits, &runner);
    return r.status == 0 ? std::string() : r.failure;
  }

  std::unique_ptr<rc::GameSession> session;
  std::vector<std::string> log;
};

TEST_P(LevelReplayTest, PlaysToTheEndTwiceInOneRun) {
  const int level = GetParam();
  LevelSelection::resetClassState();
  rc::SessionSetup setup;
  setup.scenes = RC_SCENES;
  setup.log = [this](const std::string& line) { log.push_back(line); };
  session = std::make_unique<rc::GameSession>(setup);
  session->selectLevel(level);

  nlohmann::json book = playbook(level);
  // A playbook plays as a player does: contacts come from driving, never from the script.
  for (const auto& step : book["steps"]) ASSERT_FALSE(step.contains("contact")) << step.dump();
  const std::string key = "Level" + std::to_string(level);
  ASSERT_EQ(play(book, "first play", [&] { session->startScene("Game"); }), "");
  EXPECT_EQ(session->engine().store().getInt(key), 1);

  nlohmann::json again = book;
  again["steps"].insert(again["steps"].begin(),
                        nlohmann::json{{"press", "Canvas/Panels/Complete/Retry"}, {"note", "play the level again"}});
  ASSERT_EQ(play(again, "replay after Retry"), "");
  EXPECT_EQ(LevelSelection::LevelNum, level);
  EXPECT_EQ(session->engine().activeSceneName(), "Game");
}

// What a player reads is also written out as text, in the order it comes on screen.
TEST_F(LevelReplayTest, TheInstructionAndEachHintAreSaidAsTheyShow) {
  LevelSelection::resetClassState();
  rc::SessionSetup setup;
  setup.scenes = RC_SCENES;
  setup.log = [this](const std::string& line) { log.push_back(line); };
  session = std::make_unique<rc::GameSession>(setup);
  session->selectLevel(2);
  ASSERT_EQ(play(playbook(2), "level 3", [&] { session->startScene("Game"); }), "");
  std::vector<std::string> said;
  for (const std::string& line : log)
    if (line.starts_with("say: ")) said.push_back(line.substr(5));
  const std::vector<std::string> expected = {
      "Stop at the orange sign ■, unload the asphalt and lay it along the road, then close up for the flag",
      "◀ Tip the body to spread the load",
      "◀ Now open the door",
      "Keep driving over the marks on the road",
      "Done! Lower the body ▶",
      "And close the door ▶",
      "▲ Done here: drive on to the next flag",
  };
  EXPECT_EQ(said, expected);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelReplayTest, ::testing::Range(0, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

}  // namespace
}  // namespace game
