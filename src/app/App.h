#pragma once
// The roadcrew program without its main(), so tests run it in-process.
#include <functional>
#include <iosfwd>
#include <memory>

#include "app/Options.h"

namespace rc {

class Engine;
class FrameLoop;
class FrameStats;
class Frontend;
class GameSession;
class ScenarioRunner;

// One run, set up with its first scene loaded and its frames still to come. runRoadcrew loops it
// to the end; the browser steps it one animation frame at a time.
class Run {
 public:
  // Throws StartError or ScenarioError (exit status 2), anything else (1): see exitStatusOf.
  Run(const Options& options, std::ostream& out, std::ostream& err);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Engine& engine();
  Frontend& frontend() { return *frontend_; }
  FrameLoop& loop() { return *loop_; }
  // Whether frames advance a fixed time (a scenario, --fixed-dt, headless) rather than the clock's.
  bool fixedFrameTime() const { return fixedFrameTime_; }
  // Once the loop is over: the scenario's verdict on `out` or `err`, and the exit status.
  int finish();

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Frontend> frontend_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<ScenarioRunner> runner_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<FrameStats> stats_;  // with --frame-stats
  double statsBudget_ = 0.0;
  bool fixedFrameTime_ = false;
};

// Runs `body` and gives its status, or turns what it throws into a status and one line on `err`.
int exitStatusOf(std::ostream& err, const std::function<int()>& body);

// Exit status: 0 success; 1 a scenario failed or timed out; 2 a bad argument, scenario file,
// scene folder or scene file. Failures print one line on `err`.
int runRoadcrew(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int runRoadcrew(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace rc
