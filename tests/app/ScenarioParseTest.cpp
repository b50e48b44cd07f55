#include <gtest/gtest.h>

#include "app/Scenario.h"

namespace rc::testing {
namespace {

struct ParseCase {
  std::string text;
  std::string error;  // how the message starts, after "s.json: "
};

TEST(ScenarioParseTest, BadFilesNameTheKey) {
  const std::vector<ParseCase> cases = {
      {"[]", "expected an object with \"steps\""},
      {"{}", "steps: missing"},
      {R"({"steps": {}})", "steps: expected an array of steps"},
      {R"({"steps": [], "speed": 2})", "speed: unknown key"},
      {R"({"steps": [], "scene": ""})", "scene: expected a scene name"},
      {R"({"steps": [], "level": 11})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "level": -1})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "level": "3"})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "store": {"Coins": 1.5}})", "store.Coins: expected a 32-bit integer"},
      {R"({"steps": [], "store": {"Coins": 2147483648}})", "store.Coins: expected a 32-bit integer"},
      {R"({"steps": [], "store": [1]})", "store: expected an object of keys and integer values"},
      {R"({"steps": [], "fixed_dt": 0})", "fixed_dt: must be more than 0 and at most 0.1 seconds"},
      {R"({"steps": [], "fixed_dt": 0.2})", "fixed_dt: must be more than 0 and at most 0.1 seconds"},
      {R"({"steps": [], "timeout": -1})", "timeout: must be more than 0 seconds"},
      {R"({"steps": [], "timeout": 2e308})", "not valid JSON: "},
      {R"({"steps": [3]})", "steps[0]: expected an object"},
      {R"({"steps": [{}]})", "steps[0]: the step does nothing"},
      {R"({"steps": [{"at": 1}]})", "steps[0]: the step does nothing"},
      {R"({"steps": [{"presss": "A"}]})", "steps[0].presss: unknown step"},
      {R"({"steps": [{"press": "A", "wait": 1}]})", "steps[0]: one step does one thing: both \"press\" and \"wait\""},
      {R"({"steps": [{"press": "A", "at": 1, "after": 2}]})", "steps[0]: give \"at\" or \"after\", not both"},
      {R"({"steps": [{"press": "A", "at": -1}]})", "steps[0].at: must be 0 or more seconds"},
      {R"({"steps": [{"press": "A", "after": "1"}]})", "steps[0].after: expected a number"},
      {R"({"steps": [{"press": "A", "note": 1}]})", "steps[0].note: expected a text"},
      {R"({"steps": [{"press": ""}]})", "steps[0].press: expected an object path"},
      {R"({"steps": [{"press": "A", "for": 1}]})", "steps[0].for: unknown key"},
      {R"({"steps": [{"contact": ["A"]}]})", "steps[0].contact: expected two object paths"},
      {R"({"steps": [{"contact": ["A", 2]}]})", "steps[0].contact[1]: expected an object path"},
      {R"({"steps": [{"contact": ["A", "A"]}]})", "steps[0].contact: an object cannot touch itself"},
      {R"({"steps": [{"axis": "Throttle", "value": 1}]})", "steps[0].axis: expected \"Horizontal\" or \"Vertical\""},
      {R"({"steps": [{"axis": "Vertical"}]})", "steps[0].value: missing"},
      {R"({"steps": [{"axis": "Vertical", "value": 2}]})", "steps[0].value: must be between -1 and 1"},
      {R"({"steps": [{"axis": "Vertical", "value": 1, "for": 0}]})", "steps[0].for: must be more than 0 seconds"},
      {R"({"steps": [{"until": "Gate", "timeout": 0}]})", "steps[0].timeout: must be more than 0 seconds"},
      {R"({"steps": [{"until": "Gate", "live": 1}]})", "steps[0].live: expected true or false"},
      {R"({"steps": [{"expect": "text"}]})", "steps[0].expect: expected an object of trace fields to match"},
      {R"({"steps": [{"expect": {"object": "A"}}]})", "steps[0].expect.kind: expected the trace kind (a text)"},
      {R"({"steps": [{"expect_not": {"kind": "fault"}, "within": -2}]})", "steps[0].within: must be at least 0"},
      {R"({"steps": [{"expect_not": {"kind": "fault"}, "within": "later"}]})", "steps[0].within: expected seconds or \"so_far\""},
      {R"({"steps": [{"wait": "1"}]})", "steps[0].wait: expected a number"},
      {R"({"steps": [{"drive_to": 3}]})", "steps[0].drive_to: expected an object path"},
      {R"({"steps": [{"drive_to": "Finish", "speed": 3}]})", "steps[0].speed: unknown key"},
      {R"({"steps": [{"wait": 1}, {"press": "A", "within": 1}]})", "steps[1].within: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScenarioText(c.text, "s.json");
      ADD_FAILURE() << "no error";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("s.json: " + c.error, 0), 0u) << e.what();
    }
  }
}

TEST(ScenarioParseTest, NotJsonSaysWhere) {
  try {
    parseScenarioText("{\"steps\": [\n  {\"press\": \"A\"},\n]}", "s.json");
    FAIL();
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find("s.json: not valid JSON: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(readScenario("/nonexistent/s.json"), ScenarioError);
}

TEST(ScenarioParseTest, AGoodFileKeepsItsStartAndSteps) {
  Scenario s = parseScenarioText(R"({
    "note": "example", "scene": "Game", "level": 4, "store": {"Coins": 7, "Level0": 1},
    "fixed_dt": 0.02, "timeout": 30,
    "steps": [
      {"at": 1.5, "press": "Canvas/Play", "note": "start"},
      {"after": 0.5, "expect": {"kind": "scene", "name": "Game"}, "within": 6},
      {"contact": ["Players/Truck", "Level1/Checkpoint"]},
      {"axis": "Vertical", "value": -1, "for": 2},
      {"until": "Canvas/Panels/Complete", "timeout": 60},
      {"expect_not": {"kind": "fault"}, "within": 10},
      {"drive_to": "Level1/Finish", "radius": 4},
      {"wait": 1}
    ]})",
                                 "s.json");
  EXPECT_EQ(s.scene, "Game");
  EXPECT_EQ(s.level, 4);
  ASSERT_EQ(s.store.size(), 2u);
  EXPECT_EQ(s.store[0], (std::pair<std::string, int32_t>{"Coins", 7}));
  EXPECT_EQ(s.fixedDt, 0.02);
  EXPECT_EQ(s.timeout, 30);
  ASSERT_EQ(s.steps.size(), 8u);
  EXPECT_EQ(s.steps[0].at, 1.5);
  EXPECT_EQ(s.steps[0].note, "start");
  EXPECT_FALSE(s.steps[1].at);
  EXPECT_EQ(s.steps[1].after, 0.5);
  const std::vector<std::string> described = {"press Canvas/Play",
                                              "expect scene name=\"Game\"",
                                              "contact Players/Truck with Level1/Checkpoint",
                                              "axis Vertical -1 for 2.000 s",
                                              "until Canvas/Panels/Complete is live",
                                              "expect_not fault",
                                              "drive_to Level1/Finish",
                                              "wait 1.000 s"};
  for (size_t i = 0; i < described.size(); ++i) EXPECT_EQ(s.steps[i].action->describe(), described[i]);
}

}  // namespace
}  // namespace rc::testing
