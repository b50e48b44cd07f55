#pragma once
// Types the text of its own object's label letter by letter each time the object is enabled,
// with an optional sound per letter played through the object's audio source.
//
// The label holds UTF-8 but the typing counts 16-bit units, so a character outside the 16-bit
// range takes two steps, each with its sound and its pause. The label must stay valid text on
// every step: the first half of such a pair adds nothing, and the second half adds the whole
// character. Bytes of the captured text that are not valid UTF-8 are typed as U+FFFD, one per
// broken sequence.
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class AutoTypeText : public rc::Script {
 public:
  float letterPause = 0.2f;
  std::string sound;  // clip name; empty: no sound
  bool music = true;

  void onEnable() override;
  void onDisable() override;

  static void reflect(rc::ClassInfo<AutoTypeText>& c);

 private:
  rc::TimedSequence TypeText();
  rc::Text& label() const;

  std::string word;
};

}  // namespace game
