#pragma once
// Marks the entries of a row that the store flags: mark i is shown while `prefix` + i (Level0,
// Level1, ...) holds 1, and hidden otherwise. It follows the store every frame.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class StoredFlags : public Script {
 public:
  std::string prefix;
  ObjectList marks;

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<StoredFlags>& c);
};

}  // namespace rc
