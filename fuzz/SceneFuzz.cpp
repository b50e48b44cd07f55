// A scene folder holding one scene file, the fuzz input, loaded into a game session with every
// script class and engine system of the game, then run for a few frames. A bad file must end as
// a load error; anything else the sanitizers or libFuzzer report is a fault. The folder also
// holds the game's own include files (scenes/game/...), so a seed like Game.json loads whole.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ads/ADSPLAY.h"
#include "app/Game.h"
#include "flow/LevelSelection.h"
#include "garage/Garage.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneMessage.h"
#include "platform/scene/StrictJson.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path made = [] {
    std::string pattern = (fs::temp_directory_path() / "rc_scene_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    const fs::path made(pattern);
    std::ofstream(made / "build.json") << R"({"scenes": ["Fuzz"]})";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RC_FUZZ_SCENES, ec)) {
      if (entry.is_directory() && entry.path().filename() != "playbooks")
        fs::copy(entry.path(), made / entry.path().filename(), fs::copy_options::recursive, ec);
    }
    return made;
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
  // RC_FUZZ_VERBOSE=1 prints why an input did not load, to check that seeds load whole.
  static const bool verbose = std::getenv("RC_FUZZ_VERBOSE") != nullptr;
  {
    std::ofstream out(folder() / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // What the strict reader takes, plain JSON parsing takes too, to the same values.
  try {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json strict = rc::scene::parseStrictJson(text, "Fuzz.json");
    if (strict.dump() != nlohmann::json::parse(text).dump()) abort();
    if (rc::scene::parseSceneJson(text, "Fuzz.json").dump() != strict.dump()) abort();
  } catch (const rc::SceneError&) {
  }

  // Class-wide fields live for the process; each input starts from a fresh game.
  game::LevelSelection::resetClassState();
  game::Garage::resetClassState();
  game::ADSPLAY::resetClassState();

  rc::SessionSetup setup;
  setup.scenes = folder();
  rc::GameSession session(setup);
  rc::Engine& engine = session.engine();
  std::string why;
  if (engine.loadSceneNow("Fuzz", &why)) {
    for (int frame = 0; frame < 5; ++frame) engine.step(0.02);
  } else if (verbose) {
    std::fprintf(stderr, "fuzz_scene: %s\n", why.c_str());
  }
  return 0;
}
