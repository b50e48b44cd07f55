#pragma once
// Shows which value a stored setting has: mark i is shown while the store holds i under `key`
// and hidden otherwise (a value with no mark shows none). It follows the store every frame, so
// the buttons that write the setting need no binding to it.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class StoredChoice : public Script {
 public:
  std::string key;
  ObjectList marks;

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<StoredChoice>& c);
};

}  // namespace rc
