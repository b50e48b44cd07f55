#pragma once
// Moves the choice among a row or grid of choice buttons with the arrows, WASD, a controller's
// d-pad or stick (the "Horizontal" and "Vertical" axes), pressing the button of each new
// choice, so the choice works as if clicked. Only usable choices (live, interactable) are
// reached. Left and right step through `choices` in their order; up and down go to the nearest
// usable choice above or below on the canvas. A held direction repeats after a short pause.
//
// On its first frame it chooses `arrival` (an index into `choices`), or with -1 the last usable
// choice, so the screen opens with a real choice made. Bind `Chosen(i)` to choice i's button
// as well, so a click moves the cursor there too.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class ChoiceCursor : public Script {
 public:
  static constexpr float kPush = 0.5f;           // axis value that counts as a push
  static constexpr double kRepeatDelay = 0.45;   // unscaled seconds before a held push repeats
  static constexpr double kRepeatEvery = 0.15;

  ObjectList choices;
  int32_t arrival = -1;

  void Chosen(int32_t index) { current_ = index; }
  int32_t current() const { return current_; }

  void onFrame() override;

  static void reflect(ClassInfo<ChoiceCursor>& c);

 private:
  enum class Push { None, Left, Right, Up, Down };
  Push pushed() const;
  bool usable(int32_t index) const;
  int32_t next(Push push) const;
  void choose(int32_t index, bool audible);

  bool arrived_ = false;
  int32_t current_ = -1;
  Push held_ = Push::None;
  double repeatAt_ = 0.0;
};

}  // namespace rc
