#pragma once
// The flow scripts on the fixture scenes of tests/flow/fixtures, at a fixed frame time, with the
// trace kept in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "GameTest.h"
#include "ads/ADSPLAY.h"
#include "flow/LevelSelection.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/SettingsStore.h"
#include "platform/scene/SceneFiles.h"

namespace game::testing {

class FlowTest : public GameTest {
 protected:
  FlowTest() {
    LevelSelection::resetClassState();
    ADSPLAY::resetClassState();
    engine.setSceneSource(rc::openSceneFolder(RC_TEST_DIR "/flow/fixtures"));
  }

  // A trace line as "kind object value"; "placed" gives its marker, "store" key=value,
  // "scene" the scene's name.
  static std::string describe(const rc::Trace::Line& l) {
    const std::string kind = l["kind"];
    std::string line = kind;
    if (l.contains("object")) line += " " + l["object"].get<std::string>();
    if (kind == "placed")
      line += " " + l["marker"].get<std::string>();
    else if (kind == "store")
      line += " " + l["key"].get<std::string>() + "=" + l["value"].dump();
    else if (kind == "scene")
      line += " " + l["name"].get<std::string>();
    else if (kind == "log")
      line += " " + l["line"].get<std::string>();
    else if (l.contains("value"))
      line += " " + (l["value"].is_string() ? l["value"].get<std::string>() : l["value"].dump());
    return line;
  }
  // The trace from line `from` on, described, for the given kinds only.
  std::vector<std::string> changes(size_t from, const std::vector<std::string>& kinds) const {
    std::vector<std::string> out;
    for (size_t i = from; i < trace.size(); ++i)
      if (std::find(kinds.begin(), kinds.end(), trace[i]["kind"]) != kinds.end()) out.push_back(describe(trace[i]));
    return out;
  }
  using GameTest::when;
  // Scaled ("t") or unscaled ("u") time of the first trace line that reads `change`; -1 if none.
  double when(const std::string& change, const char* clock = "t") const {
    for (const auto& l : trace)
      if (describe(l) == change) return l[clock];
    return -1.0;
  }
};

}  // namespace game::testing
