#pragma once
// Writes an instruction or hint to the log as plain text each time it comes on screen, as
// "say: <text>", for tools that read the game aloud; the label itself may still be typing out.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class SayLine : public Script {
 public:
  std::string text;

  void onEnable() override;

  static void reflect(ClassInfo<SayLine>& c);
};

}  // namespace rc
