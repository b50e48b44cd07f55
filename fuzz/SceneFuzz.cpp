// A scene folder holding one scene file, the fuzz input, loaded into a game session with every
// script class and engine system of the game, then run for a few frames. A bad file must end as
// a load error; anything else the sanitizers or libFuzzer report is a fault.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ads/ADSPLAY.h"
#include "app/Game.h"
#include "flow/LevelSelection.h"
#include "garage/Garage.h"
#include "platform/core/Engine.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path made = [] {
    std::string pattern = (fs::temp_directory_path() / "rc_scene_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    std::ofstream(fs::path(pattern) / "build.json") << R"({"scenes": ["Fuzz"]})";
    return fs::path(pattern);
  }();
  return made;
}

struct RemoveFolder {
  ~RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RemoveFolder cleanup;
  {
    std::ofstream out(folder() / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Class-wide fields live for the process; each input starts from a fresh game.
  game::LevelSelection::resetClassState();
  game::Garage::resetClassState();
  game::ADSPLAY::resetClassState();

  rc::SessionSetup setup;
  setup.scenes = folder();
  rc::GameSession session(setup);
  rc::Engine& engine = session.engine();
  if (engine.loadSceneNow("Fuzz")) {
    for (int frame = 0; frame < 5; ++frame) engine.step(0.02);
  }
  return 0;
}
