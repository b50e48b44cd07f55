// Run under a display (xvfb-run -a, or SDL_VIDEODRIVER=offscreen). Two groups, each against a
// baseline in the same run, every result showing its ratio to that baseline (x_baseline):
//  - Startup: exec of the game to its main menu's first frame on screen, against a bare SDL2 +
//    OpenGL program that opens a window and presents one cleared frame, the two started in pairs
//    (BareSdlGl alone shows the bare program's own time);
//  - Memory: the peak resident set of the game playing a level for two seconds, against the bare
//    program's (x_bare, both measured in each iteration);
//  - Frame: one frame of 2,000 shapes and 50 UI elements drawn and swapped, against a frame that
//    only clears and swaps, in the same window with vsync off.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"
#include "platform/render/FontFiles.h"
#include "platform/render/FramePainter.h"
#include "platform/render/GlWindow.h"
#include "platform/ui/UiInput.h"
#include "Ratio.h"

extern char** environ;

namespace {

// Seconds from exec to the byte the child writes once its first frame is on screen.
double timeToFirstFrame(const std::vector<std::string>& argv, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return 0.0;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ROADCREW_PRESENT_FD=", 0) != 0) env.emplace_back(*e);
  env.push_back("ROADCREW_PRESENT_FD=" + std::to_string(fds[1]));
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  double seconds = 0.0;
  if (spawned != 0) {
    error = "cannot start " + argv[0];
  } else {
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 20000) == 1 && read(fds[0], &byte, 1) == 1)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    else
      error = argv[0] + " presented no frame";
    kill(pid, SIGKILL);  // what comes after the first frame is not measured
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return seconds;
}

void bareStartup(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    const double s = timeToFirstFrame({RC_BARE_WINDOW}, error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(s);
  }
}
BENCHMARK(bareStartup)->Name("Startup/BareSdlGl")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Each iteration starts the bare program and the game back to back, the first of the two
// alternating, and x_baseline is the median of those pairs' ratios: the machine's drift over a
// run then moves both sides of a pair alike, and one slow moment spoils one pair only.
void gameStartup(benchmark::State& state) {
  const std::vector<std::string> game{RC_ROADCREW, "--scenes", RC_SOURCE_DIR "/scenes", "--store", ":memory:",
                                      "--frames", "1"};
  const std::vector<std::string> bare{RC_BARE_WINDOW};
  std::vector<double> ratios, bares;
  bool gameFirst = false;
  for (auto _ : state) {
    std::string error;
    double ours = 0.0, base = 0.0;
    if (gameFirst) {
      ours = timeToFirstFrame(game, error);
      if (error.empty()) base = timeToFirstFrame(bare, error);
    } else {
      base = timeToFirstFrame(bare, error);
      if (error.empty()) ours = timeToFirstFrame(game, error);
    }
    gameFirst = !gameFirst;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    ratios.push_back(ours / base);
    bares.push_back(base);
    state.SetIterationTime(ours);
  }
  state.counters["x_baseline"] = median(ratios);
  state.counters["bare_ms"] = median(bares) * 1000.0;
}
BENCHMARK(gameStartup)->Name("Startup/RoadcrewMainMenu")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Peak resident set, in MiB, of a program run to its end; 0 with `error` set when it failed.
double peakMiB(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot start " + argv[0];
    return 0.0;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = argv[0] + " did not run to its end";
    return 0.0;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void levelMemory(benchmark::State& state) {
  const std::vector<std::string> game{RC_ROADCREW, "--scenes", RC_SOURCE_DIR "/scenes", "--store", ":memory:",
                                      "--level", "9", "--frames", "120"};
  double bare = 0.0, ours = 0.0;
  for (auto _ : state) {
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    bare += peakMiB({RC_BARE_WINDOW}, error);
    ours += peakMiB(game, error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MiB"] = ours / n;
  state.counters["bare_MiB"] = bare / n;
  state.counters["x_bare"] = ours / bare;
}
BENCHMARK(levelMemory)->Name("Memory/RoadcrewLevel09")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---------------------------------------------------------------- frames

struct FrameRig {
  std::unique_ptr<rc::GlWindow> window;
  std::unique_ptr<rc::FramePainter> painter;
  rc::Engine engine;

  FrameRig() {
    window = std::make_unique<rc::GlWindow>(rc::WindowOptions{});
    SDL_GL_SetSwapInterval(0);
    painter = std::make_unique<rc::FramePainter>(window->api(), rc::findDejaVuSans());
    rc::installCameraRig(engine);
    rc::installUi(engine);
    build();
    engine.step(1.0 / 60.0);  // the rig finds its camera
    // The first frames compile shaders in the driver and fill the glyph atlas.
    for (int i = 0; i < 3; ++i) {
      painter->draw(engine, window->drawableSize(), rc::PointerLooks{});
      window->swap();
    }
  }

  // A level's worth of parts: 2,000 shapes of every kind, most under moving parents, a few
  // see-through; a camera above the middle; 50 UI elements: panels, buttons and labels.
  void build() {
    using Kind = rc::Shape::Kind;
    const Kind kinds[] = {Kind::Box, Kind::Box, Kind::Cylinder, Kind::Wheel, Kind::Wedge, Kind::Sphere, Kind::Cone};
    rc::GameObject& ground = engine.createObject("Ground");
    auto& g = ground.add<rc::Shape>();
    g.kind = Kind::Plane;
    g.size = {2000.0f, 0.0f, 2000.0f};
    int made = 1;
    for (int group = 0; made < 2000; ++group) {
      rc::GameObject& parent = engine.createObject("Group" + std::to_string(group));
      parent.setPosition({static_cast<float>(group % 10) * 12.0f - 54.0f, 0.0f, static_cast<float>(group / 10) * 12.0f});
      for (int i = 0; i < 10 && made < 2000; ++i, ++made) {
        rc::GameObject& part = engine.createObject("Part" + std::to_string(i), &parent);
        part.setLocalPosition({static_cast<float>(i % 3) * 2.0f, 0.5f + static_cast<float>(i / 3), 0.0f});
        auto& s = part.add<rc::Shape>();
        s.kind = kinds[made % 7];
        s.color = {0.3f + 0.07f * static_cast<float>(i), 0.5f, 0.6f, made % 40 == 0 ? 0.5f : 1.0f};
      }
    }
    rc::GameObject& cam = engine.createObject("Camera");
    cam.setPosition({0.0f, 25.0f, -30.0f});
    cam.setRotation(rc::quatFromEulerDegrees({30.0f, 0.0f, 0.0f}));
    cam.add<rc::Camera>();
    rc::GameObject& canvas = engine.createObject("Canvas");
    canvas.add<rc::Canvas>();
    for (int i = 0; i < 25; ++i) {
      rc::GameObject& b = engine.createObject("Button" + std::to_string(i), &canvas);
      auto& r = b.add<rc::UIRect>();
      r.anchorMin = r.anchorMax = r.pivot = {0.0f, 0.0f};
      r.position = {40.0f + static_cast<float>(i % 5) * 240.0f, 60.0f + static_cast<float>(i / 5) * 120.0f};
      r.size = {200.0f, 80.0f};
      auto& img = b.add<rc::Image>();
      img.color = {0.85f, 0.25f, 0.2f, 0.9f};
      img.cornerRadius = 16.0f;
      img.borderWidth = 3.0f;
      b.add<rc::Button>();
      rc::GameObject& label = engine.createObject("Label", &b);
      label.add<rc::Text>().setText("Level " + std::to_string(i + 1));
    }
  }
};

FrameRig& rig() {
  static FrameRig r;
  return r;
}

void clearAndSwap(benchmark::State& state) {
  FrameRig& r = rig();
  for (auto _ : state) {
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.window->swap();
  }
}
BENCHMARK(clearAndSwap)->Name("Frame/ClearAndSwap")->Unit(benchmark::kMillisecond)->UseRealTime();

void fullFrame(benchmark::State& state) {
  FrameRig& r = rig();
  for (auto _ : state) {
    r.painter->draw(r.engine, r.window->drawableSize(), rc::PointerLooks{});
    r.window->swap();
  }
  state.counters["in_view"] = static_cast<double>(r.painter->shapesDrawn());
  state.counters["casters"] = static_cast<double>(r.painter->scene().shadowCasters());
  state.counters["ui_quads"] = static_cast<double>(r.painter->quadsDrawn());
}
BENCHMARK(fullFrame)->Name("Frame/Shapes2000Ui50")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  rc::bench::RatioReporter reporter("x_baseline", [](const std::string& name) {
    const std::string group = name.substr(0, name.find('/'));
    if (group == "Memory") return std::string();  // carries x_bare
    if (name == "Startup/RoadcrewMainMenu") return std::string();  // carries its pairs' x_baseline
    return group == "Startup" ? std::string("Startup/BareSdlGl") : std::string("Frame/ClearAndSwap");
  });
  const int status = rc::bench::runBenchmarks(argc, argv, reporter);
  return status;
}
