#pragma once
// Shows which of a row of choices is the chosen one: `Select(i)`, bound to choice i's button,
// activates mark i (a frame or highlight object) and deactivates every other mark. Marks keep
// the state the scene gives them until the first press.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class SelectionMark : public Script {
 public:
  ObjectList marks;

  // An index outside `marks` hides them all and faults, so a wrong binding shows in the log.
  void Select(int32_t index);

  static void reflect(ClassInfo<SelectionMark>& c);
};

}  // namespace rc
