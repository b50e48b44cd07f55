// The game's own content, each result against a baseline measured in the same run:
//  - Levels/LevelNN: one headless frame of the level while its playbook drives it, against
//    Bullet's own step of the same world in the same frames (timed from inside the frame by
//    Bullet's pre- and post-tick callbacks; between them only the wheels' ray casts are ours,
//    answered inside Bullet's vehicle step). x_bullet is frame time over Bullet time; when the
//    playbook ends the level starts again, untimed.
//  - GameScene: loading "Game" (its file and the fifteen it includes) against nlohmann-json
//    parsing the same sixteen texts from memory; x_parse is the ratio.
// Main menu to first frame is bench_render's Startup group.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Frontend.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"
#include "platform/vehicle/Vehicles.h"
#include "Ratio.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kScenes = RC_SOURCE_DIR "/scenes";

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---------------------------------------------------------------- levels

// Frames and Bullet's steps are timed in ticks of the processor's time-stamp counter where it
// has one, read in order as the kernel's clock reads it: each read inside a frame is charged to
// the frame or to Bullet, and this one costs less than a steady_clock read (19 against 26 ns
// on the benchmark machine).
struct Ticks {
  static int64_t now() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_lfence();
    return static_cast<int64_t>(__rdtsc());
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
#endif
  }
  // Seconds per tick, measured once against steady_clock.
  static double seconds() {
    static const double perTick = [] {
      const auto c0 = Clock::now();
      const int64_t t0 = now();
      while (Clock::now() - c0 < std::chrono::milliseconds(50)) {
      }
      const auto c1 = Clock::now();
      const int64_t t1 = now();
      return std::chrono::duration<double>(c1 - c0).count() / static_cast<double>(t1 - t0);
    }();
    return perTick;
  }
};

// Bullet's time inside stepSimulation, summed over the frames since the last reset.
struct BulletClock {
  int64_t began = 0;
  int64_t total = 0;
  static void pre(btDynamicsWorld* world, btScalar) {
    static_cast<BulletClock*>(world->getWorldUserInfo())->began = Ticks::now();
  }
  static void post(btDynamicsWorld* world, btScalar) {
    auto* c = static_cast<BulletClock*>(world->getWorldUserInfo());
    c->total += Ticks::now() - c->began;
  }
};

struct Play;

struct Levels {
  std::unique_ptr<rc::GameSession> session;
  BulletClock bullet;
  std::vector<nlohmann::json> books;
  // The play goes on across the runs the library makes of one benchmark.
  std::unique_ptr<Play> play;
  int playing = -1;

  Levels() {
    rc::SessionSetup setup;
    setup.scenes = kScenes;
    session = std::make_unique<rc::GameSession>(setup);
    btDiscreteDynamicsWorld& world = rc::installVehicles(session->engine()).physics.bullet();
    world.setInternalTickCallback(&BulletClock::pre, &bullet, true);
    world.setInternalTickCallback(&BulletClock::post, &bullet, false);
    for (int level = 0; level < rc::kLevelCount; ++level)
      books.push_back(nlohmann::json::parse(readFile(kScenes / "playbooks" / ("level" + std::to_string(level) + ".json"))));
  }
  ~Levels();
};

// Gone before main returns: the game's class-wide state it reaches lives in function statics.
std::unique_ptr<Levels> gLevels;

Levels& levels() {
  if (!gLevels) gLevels = std::make_unique<Levels>();
  return *gLevels;
}

// A play of one level, started as `--level N --autoplay` starts it.
struct Play {
  std::unique_ptr<rc::ScenarioRunner> runner;
  double dt = rc::kDefaultFixedDt;

  Play(Levels& l, int level) {
    rc::Engine& engine = l.session->engine();
    runner = std::make_unique<rc::ScenarioRunner>(engine, rc::parseScenario(l.books[level], "level" + std::to_string(level)));
    for (auto& [key, value] : runner->scenario().store) engine.store().setInt(key, value);
    dt = runner->scenario().fixedDt.value_or(rc::kDefaultFixedDt);
    l.session->selectLevel(level);
    l.session->startScene("Game");
    runner->advance();
  }
};

Levels::~Levels() { play.reset(); }

void levelFrame(benchmark::State& state, int level) {
  Levels& l = levels();
  rc::Engine& engine = l.session->engine();
  // The play goes on across the runs the library makes of one benchmark.
  std::unique_ptr<Play>& play = l.play;
  if (l.playing != level) play.reset();
  l.playing = level;
  int64_t frames = 0, firsts = 0;
  l.bullet.total = 0;
  int64_t plays = 0;
  bool first = false;
  const double perTick = Ticks::seconds();
  for (auto _ : state) {
    if (!play || play->runner->over()) {
      if (play && play->runner->failed()) {
        state.SkipWithError(play->runner->failure().c_str());
        break;
      }
      play.reset();
      const int64_t before = l.bullet.total;
      play = std::make_unique<Play>(l, level);
      l.bullet.total = before;  // a start steps no physics, but keep it out in any case
      ++plays;
      first = true;
    }
    const int64_t t0 = Ticks::now();
    engine.step(play->dt);
    play->runner->advance();
    const int64_t t1 = Ticks::now();
    frames += t1 - t0;
    if (first) firsts += t1 - t0;
    first = false;
    state.SetIterationTime(static_cast<double>(t1 - t0) * perTick);
  }
  if (state.iterations() == 0 || l.bullet.total == 0) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["bullet_us"] = static_cast<double>(l.bullet.total) * perTick * 1e6 / n;
  state.counters["x_bullet"] = static_cast<double>(frames) / static_cast<double>(l.bullet.total);
  state.counters["plays"] = static_cast<double>(plays);
  // The first frame of a play starts its scripts and bodies, so it costs more than the rest.
  state.counters["first_share"] = static_cast<double>(firsts) / static_cast<double>(frames);
}

// ---------------------------------------------------------------- the Game scene

// The scene folder copied, with an empty scene added to the end of its build list, so a load
// can be torn down outside the timed part.
struct SceneCopy {
  fs::path dir;
  std::vector<std::string> texts;  // Game.json and its include files
  size_t bytes = 0;

  SceneCopy() {
    dir = fs::temp_directory_path() / ("rc-levels-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(kScenes, dir, fs::copy_options::recursive);
    nlohmann::json build = nlohmann::json::parse(readFile(dir / "build.json"));
    build["scenes"].push_back("Empty");
    std::ofstream(dir / "build.json", std::ios::trunc) << build.dump();
    std::ofstream(dir / "Empty.json", std::ios::trunc) << R"({"objects": []})";
    texts.push_back(readFile(dir / "Game.json"));
    const nlohmann::json game = nlohmann::json::parse(texts.front());
    for (const auto& include : game.at("include")) texts.push_back(readFile(dir / include.get<std::string>()));
    for (auto& t : texts) bytes += t.size();
  }
  ~SceneCopy() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

SceneCopy& sceneCopy() {
  static SceneCopy c;
  return c;
}

void parseGameJson(benchmark::State& state) {
  SceneCopy& c = sceneCopy();
  for (auto _ : state)
    for (const std::string& text : c.texts) {
      nlohmann::json j = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(j);
    }
  state.counters["files"] = static_cast<double>(c.texts.size());
  state.counters["KB"] = static_cast<double>(c.bytes) / 1e3;
}
BENCHMARK(parseGameJson)->Name("GameScene/ParseJson")->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh scene source each time, so every file is read and checked anew: the first load of a
// level. The source before it is dropped outside the timed part. With `frame`, the first frame
// too (scripts start, bodies enter the physics world).
void loadGame(benchmark::State& state, bool frame) {
  SceneCopy& c = sceneCopy();
  rc::SessionSetup setup;
  setup.scenes = c.dir;
  rc::GameSession session(setup);
  rc::Engine& engine = session.engine();
  size_t roots = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.setSceneSource(rc::openSceneFolder(c.dir));
    if (!engine.loadSceneNow("Game")) {
      state.SkipWithError("the Game scene did not load");
      break;
    }
    if (frame) engine.step(0.02);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    roots = engine.roots().size();
    engine.loadSceneNow("Empty");
    engine.step(0.02);
    // The source read now goes here, untimed, with the scene trees it keeps.
    engine.setSceneSource(rc::openSceneFolder(c.dir));
  }
  state.counters["roots"] = static_cast<double>(roots);
}
BENCHMARK_CAPTURE(loadGame, load, false)->Name("GameScene/Load")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(loadGame, frame, true)->Name("GameScene/LoadAndFirstFrame")->Unit(benchmark::kMillisecond)->UseManualTime();

// "Game" over "Game" from the cached source, the old level torn down first: what Retry and
// Next cost.
void reloadGame(benchmark::State& state) {
  SceneCopy& c = sceneCopy();
  rc::SessionSetup setup;
  setup.scenes = c.dir;
  rc::GameSession session(setup);
  rc::Engine& engine = session.engine();
  session.startScene("Game");
  for (auto _ : state) {
    engine.step(0.02);
    if (!engine.loadSceneNow("Game")) {
      state.SkipWithError("the Game scene did not load");
      break;
    }
  }
}
BENCHMARK(reloadGame)->Name("GameScene/Reload")->Unit(benchmark::kMillisecond)->UseRealTime();

void registerLevels() {
  for (int level = 0; level < rc::kLevelCount; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "Levels/Level%02d", level);
    benchmark::RegisterBenchmark(name, levelFrame, level)->Unit(benchmark::kMicrosecond)->UseManualTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerLevels();
  rc::bench::RatioReporter reporter("x_parse", [](const std::string& name) {
    return name.rfind("GameScene/", 0) == 0 ? std::string("GameScene/ParseJson") : std::string();  // levels carry x_bullet
  });
  const int status = rc::bench::runBenchmarks(argc, argv, reporter);
  gLevels.reset();
  return status;
}
