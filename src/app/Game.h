#pragma once
// One run of the game: the engine with its store, scene folder and systems, and the frame loop
// that drives it headless or through a windowed front end.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace rc {

class Engine;
class FrameStats;
class Frontend;
class ScenarioRunner;

// A run that cannot start: bad scene folder or file, unknown scene, trace file that cannot be
// written. The message is the one line the player sees; the exit status is 2.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine systems every run has. The list is in Game.cpp.
void installSystems(Engine& engine);

struct SessionSetup {
  std::filesystem::path scenes;
  std::string store = ":memory:";  // a file, or ":memory:"
  std::string trace;               // empty: no trace file
  std::function<void(const std::string& line)> log;  // where log lines go besides the trace
};

class GameSession {
 public:
  // 1. the engine and its log; 2. the trace file, so every later change is in it; 3. the store;
  // 4. the scene folder; 5. the engine systems. Throws StartError.
  explicit GameSession(const SessionSetup& setup);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  Engine& engine() { return *engine_; }
  // Sets the selected level index, 0..10, through the hook game code registered.
  void selectLevel(int level);
  // "MainMenu" when the build list has it, else the build list's first scene.
  std::string defaultScene() const;
  // Loads the first scene at once, with the steering choice the store kept.
  void startScene(const std::string& name);
  // Pushes the trace file and unsaved settings out; false when output or saves were lost (each
  // loss is already one line in the log).
  bool finish();

 private:
  std::string mutedLine_;  // the load error startScene reports itself, kept out of the log once
  std::function<void(const std::string&)> log_;
  std::unique_ptr<Engine> engine_;
};

struct RunLimits {
  std::optional<double> seconds;  // unscaled
  std::optional<int64_t> frames;
  // Frame time; without it the front end's own.
  std::optional<double> fixedDt;
};

struct RunResult {
  int status = 0;       // 0, or 1 when the scenario failed
  std::string failure;  // one line when status is 1
  int64_t frames = 0;
};

// The frame loop one frame at a time, for a host that hands each frame back (the browser's
// animation frames). The run ends when a limit is reached, the scenario is over, the game quits
// or the window closes; a scenario that has not passed by then fails.
class FrameLoop {
 public:
  // With `stats`, each frame's cost goes there: pump, step, scenario and present, less the wait
  // for the frame cap.
  FrameLoop(Engine& engine, Frontend& frontend, const RunLimits& limits, ScenarioRunner* scenario,
            FrameStats* stats = nullptr);
  bool over() const { return !why_.empty(); }
  // One frame: pump, step, present. Only while !over().
  void frame();
  // Once over: stops the scenario and says how the run went.
  RunResult finish();

 private:
  std::string ending() const;

  Engine& engine_;
  Frontend& frontend_;
  RunLimits limits_;
  ScenarioRunner* scenario_;
  FrameStats* stats_;
  double start_;
  RunResult result_;
  std::string why_;
};

// The whole loop: frames until the run is over.
RunResult runFrames(Engine& engine, Frontend& frontend, const RunLimits& limits, ScenarioRunner* scenario,
                    FrameStats* stats = nullptr);

}  // namespace rc
