/*
 * Ties the test scripts' fields and operations to their scene names, adds a reader for the "gauge"
 * component key, and manages the folders that tests write into. The reader is registered by a
 * static initialiser, and the registry test relies on that having succeeded before it tries the
 * same key again.
 */
#include "TestScripts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/scene/ComponentReader.h"

namespace rc::testing {

void Probe::reflect(ClassInfo<Probe>& c) {
  c.field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("flag", &Probe::flag)
      .field("label", &Probe::label)
      .field("levels", &Probe::levels)
      .field("target", &Probe::target)
      .field("none", &Probe::none)
      .field("mark", &Probe::mark)
      .field("pieces", &Probe::pieces)
      .field("mixed", &Probe::mixed)
      .field("title", &Probe::title)
      .field("helper", &Probe::helper)
      .method("select", &Probe::select)
      .method("pause", &Probe::pause);
}

RC_SCRIPT(Probe);
RC_SCRIPT(Helper);

namespace {
const bool gaugeRegistered = registerComponentReader("gauge", [](const SceneJson& v, ComponentContext& c) {
  c.onlyKeys(v, "gauge", {"max", "needle"});
  auto& g = c.object().add<Gauge>();
  if (v.contains("max")) g.max = c.number(v["max"], "gauge.max");
  // The needle names another object, so it is looked up in a callback run after the objects exist.
  // The path is captured by value because the callback outlives this call.
  if (v.contains("needle"))
    c.afterObjects([&g, path = v["needle"]](const ComponentContext::Resolver& resolve) {
      g.needle = resolve(path, "gauge.needle").id();
    });
});
}  // namespace

TEST(ComponentReaderRegistry, KeysAreTakenOnceAndObjectKeysNever) {
  EXPECT_TRUE(gaugeRegistered);
  auto noop = [](const SceneJson&, ComponentContext&) {};
  // The key is held by the reader above, so a second registration must report false.
  EXPECT_FALSE(registerComponentReader("gauge", noop));
  EXPECT_FALSE(registerComponentReader("shape", noop));
  EXPECT_FALSE(registerComponentReader("children", noop));
}

std::filesystem::path fixtureFolder() { return std::filesystem::path(RC_TEST_DIR) / "platform/scene/fixtures"; }

TempFolder::TempFolder() {
  static int counter = 0;
  // The process id keeps test programs running side by side apart, and the counter does so for
  // folders within one program.
  path_ = std::filesystem::temp_directory_path() /
          ("rc-scene-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a folder left by an earlier run may bear this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& text) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace rc::testing
