/*
 * Plays scenarios written as JSON steps on the fixture's scenes at 60 frames a second, then checks
 * the status, the failure text, the frame count and the trace lines left behind. Most tests go
 * through the fixture's run() and look up lines with linesOf(). The later ones build an Engine and
 * a ScenarioRunner directly, to pin down which lines a runner asks the trace for and what it gives
 * back when it is destroyed. Status 0 means that the steps held; status 1 comes with a failure
 * that starts with the scenario's name.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/ScenarioStep.h"
#include "platform/core/SettingsStore.h"

namespace rc::testing {
namespace {

// "at" is an absolute time, "after" counts from the step before, and a step with neither follows
// on at once. Start is pressed at 0.5 s, so the label reads 1.5 at 2.0 s (frame 120) and 2.0 at
// 2.5 s (frame 150).
TEST_F(ScenarioTest, StepsRunAtTheirTimesAndExpectationsMatchExactly) {
  RunResult r = run(R"({"steps": [
    {"at": 0.5, "press": "Canvas/Start"},
    {"at": 2.0, "expect": {"kind": "text", "object": "Canvas/Label", "value": "1.5"}},
    {"expect": {"kind": "active", "object": "Gate", "value": true}},
    {"after": 0.5, "expect": {"kind": "text", "object": "Canvas/Label", "value": "2.0", "t": 2.5}}
  ]})");
  EXPECT_EQ(r.status, 0) << r.failure;
  EXPECT_EQ(r.frames, 150);  // the scenario ends on the frame that reaches 2.5 s
  auto label = linesOf("text", "Canvas/Label");
  ASSERT_EQ(label.size(), 3u);
  EXPECT_EQ(label[0]["u"], 0.0);
  EXPECT_EQ(label[1]["frame"], 120);
  EXPECT_EQ(label[2]["frame"], 150);
}

// The contact comes before the first frame, so its text is expected at u=0. An "axis" without
// "for" stays held until another step sets it: -0.5 lasts through the one-second wait, up to the
// step that sets 0.
TEST_F(ScenarioTest, ActionsReachTheGame) {
  RunResult r = run(R"({"steps": [
    {"contact": ["Director", "Checkpoint"]},
    {"expect": {"kind": "text", "object": "Canvas/Label", "value": "contact Checkpoint", "u": 0}},
    {"at": 0.5, "axis": "Vertical", "value": 1, "for": 0.5},
    {"at": 0.5, "expect": {"kind": "text", "object": "Canvas/Axis", "value": "Vertical 1"}, "within": 0.02},
    {"at": 1.0, "expect": {"kind": "text", "object": "Canvas/Axis", "value": "Vertical 0"}, "within": 0.02},
    {"axis": "Vertical", "value": -0.5},
    {"wait": 1},
    {"axis": "Vertical", "value": 0},
    {"press": "Canvas/Save"},
    {"expect": {"kind": "store", "key": "Saved", "value": 1}},
    {"press": "Canvas/Next"},
    {"expect": {"kind": "scene", "name": "Game", "index": 1}, "within": 0.1},
    {"until": "Gate", "timeout": 2},
    {"until": "Gate", "live": false, "timeout": 1}
  ]})");
  EXPECT_EQ(r.status, 0) << r.failure;
  auto axis = linesOf("text", "Canvas/Axis");
  // Set at 0.5 s, after frame 30, the hold shows in frame 31; let go at 1.0 s, after frame 60, it
  // shows in frame 61. Both are 1/60 s late, about 0.017 s, which "within": 0.02 just covers.
  ASSERT_EQ(axis.size(), 4u);
  // A hold set between frames is read by the next frame; a hold with "for" ends with its step.
  EXPECT_EQ(axis[0]["frame"], 31);
  EXPECT_EQ(axis[1]["frame"], 61);
  EXPECT_EQ(axis[2]["value"], "Vertical -0.5");
  EXPECT_EQ(axis[3]["value"], "Vertical 0");
  EXPECT_EQ(session->engine().store().getInt("Saved"), 1);
  EXPECT_EQ(session->engine().activeSceneName(), "Game");
}

// A step whose "at" has passed is checked against the lines already collected, so at 3 s the first
// expectation still finds the text of 1.5 s. The window from 0 to 1.4 s closes before that text
// appears; one that reached 1.5 s would make the expect_not fail.
TEST_F(ScenarioTest, AStepPlacedLateChecksWhatAlreadyHappened) {
  RunResult r = run(R"({"steps": [
    {"press": "Canvas/Start"},
    {"wait": 3},
    {"at": 1.5, "expect": {"kind": "text", "object": "Canvas/Label", "value": "1.5"}},
    {"at": 0, "expect_not": {"kind": "text", "object": "Canvas/Label", "value": "1.5"}, "within": 1.4},
    {"at": 0, "expect_not": {"kind": "fault"}, "within": 3}
  ]})");
  EXPECT_EQ(r.status, 0) << r.failure;
}

// "so_far" closes the window at the moment the step runs. An expect_not with a fixed window of 2
// could not pass before 2 s, and the run would be longer than 90 frames.
TEST_F(ScenarioTest, AWindowSoFarEndsWhenItsStepRuns) {
  RunResult r = run(R"({"steps": [
    {"press": "Canvas/Start"},
    {"until": "Gate", "timeout": 2},
    {"at": 0, "expect": {"kind": "active", "object": "Gate", "value": true}, "within": "so_far"},
    {"at": 0, "expect_not": {"kind": "fault"}, "within": "so_far"}
  ]})");
  EXPECT_EQ(r.status, 0) << r.failure;
  EXPECT_EQ(r.frames, 90);  // the gate opens at 1.5 s and nothing waits after it
}

TEST_F(ScenarioTest, AQuitEndsTheRun) {
  RunResult quitExpected = run(R"({"steps": [{"at": 0.25, "press": "Canvas/Quit"}, {"expect": {"kind": "quit"}}]})");
  EXPECT_EQ(quitExpected.status, 0) << quitExpected.failure;
  EXPECT_EQ(quitExpected.frames, 15);

  // A quit fails the run only when a step is still unfinished. Here the press comes before the
  // first frame, so no frame runs and the wait is the step that gets named.
  RunResult quitEarly = run(R"({"steps": [{"press": "Canvas/Quit"}, {"wait": 1}]})");
  EXPECT_EQ(quitEarly.status, 1);
  EXPECT_EQ(quitEarly.failure, "test.json: steps[1] (wait 1.000 s) did not finish: the game quit");
  EXPECT_EQ(quitEarly.frames, 0);
}

// One row of the failure table. The steps are only the JSON array, which the test wraps in an
// object; the limits matter in the last two rows alone.
struct FailureCase {
  std::string steps;
  std::string failure;  // after "test.json: "
  RunLimits limits = {};
};

// A failure gives the step's index, its note in quotes if it has one, its description and the
// reason. A missed expectation also quotes the nearest line about the same thing: the gate opens
// at 1.5 s, just before the window from 1.6 to 1.8 s. The row that looks at 0.5 s has no gate line
// yet, so its text ends without one.
TEST_F(ScenarioTest, AFailedStepEndsTheRunWithStatusOneAndSaysWhy) {
  // In the row with the frame limit the wait uses up 30 of the 60 frames, so it is the second step
  // that meets the limit and is named.
  const std::vector<FailureCase> cases = {
      {R"([{"press": "Canvas/Locked"}])", "steps[0] (press Canvas/Locked): Canvas/Locked is not interactable"},
      {R"([{"press": "Canvas/Hidden"}])", "steps[0] (press Canvas/Hidden): Canvas/Hidden is not live"},
      {R"([{"press": "Canvas/Nope"}])", "steps[0] (press Canvas/Nope): no object Canvas/Nope"},
      {R"([{"press": "Gate", "note": "open up"}])", "steps[0] \"open up\" (press Gate): Gate has no button"},
      {R"([{"contact": ["Director", "Gate"]}])",
       "steps[0] (contact Director with Gate): Gate is not live, so it takes part in no contact"},
      {R"([{"at": 0.5, "press": "Canvas/Start"}, {"at": 2, "expect": {"kind": "text", "object": "Canvas/Label", "value": "2.0"}}])",
       R"(steps[1] (expect text Canvas/Label value="2.0"): no such line at u=2.000; nearest: )"
       R"({"frame":120,"t":2.0,"u":2.0,"kind":"text","object":"Canvas/Label","value":"1.5"})"},
      {R"([{"press": "Canvas/Start"}, {"at": 1.6, "expect": {"kind": "active", "object": "Gate"}, "within": 0.2}])",
       R"(steps[1] (expect active Gate): no such line between u=1.600 and u=1.800; nearest: )"
       R"({"frame":90,"t":1.5,"u":1.5,"kind":"active","object":"Gate","value":true})"},
      {R"([{"press": "Canvas/Start"}, {"expect_not": {"kind": "active", "object": "Gate"}, "within": 3}])",
       R"(steps[1] (expect_not active Gate): found at u=1.500: )"
       R"({"frame":90,"t":1.5,"u":1.5,"kind":"active","object":"Gate","value":true})"},
      {R"([{"until": "Gate", "timeout": 1}])", "steps[0] (until Gate is live): Gate is not live after 1.000 s"},
      {R"([{"press": "Canvas/Start"}, {"until": "Gate"}, {"at": 0, "expect_not": {"kind": "active", "object": "Gate"}, "within": "so_far"}])",
       R"(steps[2] (expect_not active Gate): found at u=1.500: )"
       R"({"frame":90,"t":1.5,"u":1.5,"kind":"active","object":"Gate","value":true})"},
      {R"([{"at": 0.5, "expect": {"kind": "active", "object": "Gate"}, "within": "so_far"}])",
       "steps[0] (expect active Gate): no such line at u=0.500"},
      {R"([{"drive_to": "Checkpoint", "radius": 2}])",
       "steps[0] (drive_to Checkpoint): not available: no vehicle controller has registered drive_to in this build"},
      {R"([{"wait": 0.5}, {"until": "Gate"}])",
       "steps[1] (until Gate is live) did not finish: the run reached its --frames limit of 60",
       RunLimits{std::nullopt, 60, std::nullopt}},
      {R"([{"until": "Gate"}])", "steps[0] (until Gate is live) did not finish: the run reached its --seconds limit",
       RunLimits{2.0, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    // Drops the lines of the case before, so that each case starts from an empty list.
    lines.clear();
    RunResult r = run("{\"steps\": " + c.steps + "}", "MainMenu", c.limits);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.failure, "test.json: " + c.failure);
  }
}

// This limit belongs to the whole scenario and not to the step, and the message says so. At 60
// frames a second 1.5 s is frame 90.
TEST_F(ScenarioTest, TheScenarioTimeoutEndsAStepThatWaitsForever) {
  RunResult r = run(R"({"timeout": 1.5, "steps": [{"until": "Gate"}]})");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.failure, "test.json: steps[0] (until Gate is live) did not finish: the scenario timed out after 1.5 s");
  EXPECT_EQ(r.frames, 90);
}

// A step another layer adds by name, as the vehicle layer adds drive_to.
class Mark final : public StepAction {
 public:
  explicit Mark(std::string text) : text_(std::move(text)) {}
  std::string describe() const override { return "mark " + text_; }
  // Returning true ends the step on its first poll, so the expectation after it runs at the same
  // time and finds the log line.
  bool poll(StepContext& c) override {
    c.engine.log().write("mark " + text_);
    return true;
  }

 private:
  std::string text_;
};

TEST_F(ScenarioTest, RegisteredStepsRunLikeBuiltInOnes) {
  // The static registers the step once per process, even if the test is repeated in it. onlyKeys()
  // names just the step's own key, yet "at" is accepted beside it below, so timing keys need no
  // mention here.
  static const bool registered = registerStepAction("mark", [](const StepArgs& a) {
    a.onlyKeys({"mark"});
    return std::make_unique<Mark>(a.text("mark"));
  });
  ASSERT_TRUE(registered);
  EXPECT_FALSE(registerStepAction("mark", nullptr));
  RunResult r = run(R"({"steps": [{"at": 0.5, "mark": "here"}, {"expect": {"kind": "log", "line": "mark here"}}]})");
  EXPECT_EQ(r.status, 0) << r.failure;
  // The stray key is refused while the text is parsed, before there is an engine or a runner.
  EXPECT_THROW(parseScenarioText(R"({"steps": [{"mark": "a", "x": 1}]})", "t"), ScenarioError);
}

// Many scenarios on one engine (the soak, a replay): each runner's trace sink goes with it, and
// with no runner left the trace builds no lines.
TEST(ScenarioRunnerLifetime, ARunnerTakesItsTraceSinkWithIt) {
  Engine engine;
  std::vector<std::string> kept;
  {
    // Two runners overlap on one engine, so leaving the block has to remove both sinks; with one
    // left behind, on() would stay true.
    ScenarioRunner first(engine, parseScenarioText(R"({"steps": []})", "a.json"));
    ScenarioRunner second(engine, parseScenarioText(R"({"steps": []})", "b.json"));
    EXPECT_TRUE(engine.trace().on());
  }
  EXPECT_FALSE(engine.trace().on());

  // The test's own sink has to outlive the runner's: it gets one line while the runner exists and
  // one after it has gone, which makes two.
  engine.trace().addSink([&kept](const Trace::Line& l) { kept.push_back(l["kind"]); });
  {
    ScenarioRunner runner(engine, parseScenarioText(R"({"steps": []})", "c.json"));
    engine.trace().emit("quit", nullptr);
  }
  engine.trace().emit("quit", nullptr);
  EXPECT_TRUE(engine.trace().on());
  EXPECT_EQ(kept.size(), 2u);
}

// The runner asks the trace only for lines its steps still to come can read: the pattern's kind,
// about the pattern's object when it names one.
TEST(ScenarioRunnerLifetime, ARunnerTakesOnlyTheLinesItsStepsCanRead) {
  Engine engine;
  GameObject& hud = engine.createObject("Hud");
  GameObject& label = engine.createObject("Label", &hud);
  GameObject& other = engine.createObject("Other", &hud);
  // The slash is part of the parent's name here, so there are two levels where the path
  // Hud/Count/Label suggests three. The pattern has to match it all the same.
  GameObject& slashed = engine.createObject("Label", &engine.createObject("Hud/Count"));
  ScenarioRunner runner(engine, parseScenarioText(R"({"steps": [
    {"wait": 0.1},
    {"at": 0, "expect": {"kind": "text", "object": "Hud/Label", "value": "3"}, "within": 1},
    {"at": 0, "expect": {"kind": "text", "object": "Hud/Count/Label", "value": "3"}, "within": 1},
    {"at": 0, "expect_not": {"kind": "fault"}, "within": "so_far"}
  ]})", "a.json"));
  // Nothing has advanced yet, so steps behind the wait already count. A pattern that names an
  // object shuts out its siblings, its parent and lines about no object; the fault pattern names
  // none and takes them all.
  Trace& t = engine.trace();
  EXPECT_TRUE(t.on("text", &label));
  EXPECT_TRUE(t.on("text", &slashed));
  EXPECT_FALSE(t.on("text", &other));
  EXPECT_FALSE(t.on("text", &hud));
  EXPECT_FALSE(t.on("text", nullptr));
  EXPECT_FALSE(t.on("active", &label));
  EXPECT_TRUE(t.on("fault", &other));
  EXPECT_TRUE(t.on("fault", nullptr));
}

// Once the step that reads a label's lines is done, the trace no longer builds them.
TEST(ScenarioRunnerLifetime, ALabelsLinesStopWithTheLastStepThatReadsThem) {
  Engine engine;
  GameObject& label = engine.createObject("Label");
  ScenarioRunner runner(engine, parseScenarioText(R"({"steps": [
    {"expect": {"kind": "text", "object": "Label", "value": "3"}, "within": 1},
    {"wait": 5}
  ]})", "a.json"));
  Trace& t = engine.trace();
  EXPECT_TRUE(t.on("text", &label));
  // Asking again with nothing changed in between must give the same answer.
  EXPECT_TRUE(t.on("text", &label));
  // The text is set at time 0, inside the step's window. advance() finds the line and moves on to
  // the wait, so the runner is not over, but no step left reads text.
  label.add<Text>().setText("3");
  runner.advance();
  EXPECT_FALSE(runner.over());
  EXPECT_FALSE(t.on("text", &label));
}

TEST(ScenarioRunnerLifetime, ARunnerDroppedMidStepLetsGoOfTheAxis) {
  Engine engine;
  {
    ScenarioRunner runner(engine, parseScenarioText(R"({"steps": [{"axis": "Vertical", "value": 1, "for": 5}]})", "a.json"));
    // The first advance() sets the hold, and after 0.02 s of its 5 s the second leaves it in
    // place. The runner's destructor is then what must release the axis, as no further step or
    // frame does.
    runner.advance();
    engine.step(0.02);
    runner.advance();
    EXPECT_EQ(engine.input().axisRaw("Vertical"), 1.0f);
  }
  EXPECT_EQ(engine.input().axisRaw("Vertical"), 0.0f);
}

}  // namespace
}  // namespace rc::testing
