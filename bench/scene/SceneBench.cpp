// Loading a ~1 MB scene file (read, check, build, one frame, then tear down) against nlohmann-json parsing
// the same text alone, measured in the same run; every result shows its ratio to the parse.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/scene/SceneFiles.h"
#include "Ratio.h"

namespace {

namespace fs = std::filesystem;

// Generates a large scene, writes it into a temporary folder and times three things on it: parsing
// the text alone, loading it through a folder opened anew, and loading it again through one that
// stays open. The text names the two script classes with the fields and the method they register
// here, so sceneText and the reflect functions must change together. One Fixture holds the text
// and the folder for the whole process, and the benchmarks share it.
class Part : public rc::Script {
 public:
  int32_t index = 0;
  float speed = 0.0f;
  std::string label;
  rc::SceneObjectRef next;
  static void reflect(rc::ClassInfo<Part>& c) {
    c.field("index", &Part::index).field("speed", &Part::speed).field("label", &Part::label).field("next", &Part::next);
  }
};
RC_SCRIPT(Part);

class Director : public rc::Script {
 public:
  rc::ObjectList segments;
  std::vector<int32_t> order;
  // Does nothing; the onClick entries of the 200 buttons name it as their call.
  void select(int32_t) {}
  static void reflect(rc::ClassInfo<Director>& c) {
    c.field("segments", &Director::segments).field("order", &Director::order).method("select", &Director::select);
  }
};
RC_SCRIPT(Director);

// Road segments of parts with shapes and scripts, a canvas of buttons, and a director whose
// lists reach every segment: the mix of a level file, written out plainly.
std::string sceneText(int segments, int parts) {
  std::string s = "{\n  \"objects\": [\n";
  // A segment always ends with a comma, since the canvas and the director follow. Segments start
  // 60 apart, while the last of 28 parts sits at 27 * 2 = 54, short of the next segment.
  for (int k = 0; k < segments; ++k) {
    s += "    {\"name\": \"Segment" + std::to_string(k) + "\", \"position\": [0, 0, " + std::to_string(k * 60) +
         "], \"children\": [\n";
    for (int j = 0; j < parts; ++j) {
      // The x value is joined as text: j = 7 gives 7 % 5 = 2, then ".5", so 2.5. "next" names the
      // following sibling; the last part gets null and no trailing comma, which JSON forbids.
      s += "      {\"name\": \"Part" + std::to_string(j) + "\", \"tag\": \"Road\", \"position\": [" +
           std::to_string(j % 5) + ".5, 0, " + std::to_string(j * 2) + "], \"rotation\": [0, " + std::to_string(j * 3) +
           ", 0],\n       \"shape\": {\"kind\": \"box\", \"size\": [4, 0.2, 2], \"color\": \"#7a7a7a\"},\n"
           "       \"scripts\": [{\"class\": \"Part\", \"fields\": {\"index\": " +
           std::to_string(j) + ", \"speed\": 1.25, \"label\": \"part " + std::to_string(j) + "\", \"next\": " +
           (j + 1 < parts ? "\"../Part" + std::to_string(j + 1) + "\"" : std::string("null")) + "}}]}" +
           (j + 1 < parts ? ",\n" : "\n");
    }
    s += "    ]},\n";
  }
  s += "    {\"name\": \"Canvas\", \"canvas\": {\"order\": 0}, \"children\": [\n";
  for (int b = 0; b < 200; ++b)
    s += "      {\"name\": \"Button" + std::to_string(b) +
         "\", \"rect\": {\"anchor\": \"bottom-left\", \"position\": [" + std::to_string(b * 6) +
         ", 40], \"size\": [120, 48]}, \"image\": {\"color\": \"#204080\", \"radius\": 8},\n"
         "       \"text\": {\"text\": \"Level " +
         std::to_string(b) +
         "\", \"size\": 24}, \"button\": {\"onClick\": [{\"target\": \"Director\", \"call\": \"Director.select\", \"arg\": " +
         std::to_string(b) + "}]}}" + (b + 1 < 200 ? ",\n" : "\n");
  s += "    ]},\n";
  // The count is the number the segment loop ran to, which keeps this list in step with the
  // objects written.
  s += "    {\"name\": \"Director\", \"scripts\": [{\"class\": \"Director\", \"fields\": {\"segments\": [{\"each\": "
       "\"Segment{i}\", \"count\": " +
       std::to_string(segments) + "}], \"order\": [1, 2, 3]}}]}\n  ]\n}\n";
  return s;
}

struct Fixture {
  fs::path dir;
  std::string text;
  Fixture() {
    dir = fs::temp_directory_path() / ("rc-scene-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // 117 * 28 = 3276 parts, plus 117 segments, 200 buttons, the canvas and the director: 3595
    // objects.
    text = sceneText(117, 28);
    write("Big.json", text);
    write("Empty.json", R"({"objects": []})");
    write("build.json", R"({"scenes": ["Empty", "Big"]})");
  }
  ~Fixture() {
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the process.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // write returns.
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << content;
  }
};

// Built by the first call and destroyed at normal process exit, which removes the folder.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void jsonParseBaseline(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    // Declared inside the loop, so freeing the parsed tree is part of the measured time.
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(jsonParseBaseline)->Name("NlohmannJson/Parse")->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh scene source each time, so the file is read and checked anew: a first load.
void sceneLoadCold(benchmark::State& state) {
  rc::Engine engine;
  engine.log().keepLines(false);
  size_t objects = 0;
  for (auto _ : state) {
    engine.setSceneSource(rc::openSceneFolder(fixture().dir));
    if (!engine.loadSceneNow("Big")) state.SkipWithError("the scene did not load");
    // Must be read before "Empty" is loaded; the text itself has 117 + 2 = 119 top-level objects.
    objects = engine.roots().size();
    engine.step(0.02);  // scripts start, as after any load
    engine.loadSceneNow("Empty");
  }
  state.counters["roots"] = static_cast<double>(objects);
}
BENCHMARK(sceneLoadCold)->Name("SceneFiles/LoadAndTeardown")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file again from the cache: what a retry of a level costs.
void sceneLoadCached(benchmark::State& state) {
  rc::Engine engine;
  engine.log().keepLines(false);
  engine.setSceneSource(rc::openSceneFolder(fixture().dir));
  // Loaded once outside the timed loop, so even the first pass is a reload.
  engine.loadSceneNow("Big");
  for (auto _ : state) {
    engine.step(0.02);
    if (!engine.loadSceneNow("Big")) state.SkipWithError("the scene did not load");
  }
}
BENCHMARK(sceneLoadCached)->Name("SceneFiles/ReloadCached")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The second string must stay equal to the name registered for jsonParseBaseline.
  rc::bench::RatioReporter reporter("x_parse", "NlohmannJson/Parse");
  const int status = rc::bench::runBenchmarks(argc, argv, reporter);
  return status;
}
