#pragma once
// The selected level belongs to the level-selection script. Game code hands the app a way to
// set it, so --level and a scenario's "level" need no game header in the program:
//   static const bool hooked = rc::setLevelSelector([](int32_t index) { LevelSelection::LevelNum = index; });
// Header-only, so a script library registers it without linking the app.
#include <cstdint>
#include <functional>

namespace rc {

// Takes the 0-based level index (level 1 is index 0).
using LevelSelector = std::function<void(int32_t index)>;

inline LevelSelector& levelSelector() {
  static LevelSelector selector;
  return selector;
}
inline bool setLevelSelector(LevelSelector selector) {
  levelSelector() = std::move(selector);
  return true;
}

}  // namespace rc
