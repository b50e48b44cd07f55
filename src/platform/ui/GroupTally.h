#pragma once
// How far a piece of work has got, read from the scene: the children of a group, counted as
// done while shown (pieces that appear) or once gone (heaps that are cleared, marks consumed).
#include <cstdint>

#include "platform/core/GameObject.h"

namespace rc {

struct Tally {
  int32_t done = 0;
  int32_t total = 0;
  bool complete() const { return done == total; }
  friend bool operator==(const Tally&, const Tally&) = default;
};

// Reads the children's own active flags, so a group that is switched off still counts.
inline Tally tallyChildren(const GameObject& group, bool countGone) {
  Tally t;
  for (const GameObject* child : group.children()) {
    ++t.total;
    if (child->activeSelf() != countGone) ++t.done;
  }
  return t;
}

}  // namespace rc
