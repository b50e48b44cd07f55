#pragma once
// The fixture scenes' script: everything it hears shows in the trace as a text line.
#include <cstdint>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc::testing {

class Probe : public Script {
 public:
  Ref<Text> label;      // start line, timed steps, contacts
  Ref<Text> axisLabel;  // the Vertical axis whenever it changes
  SceneObjectRef gate;  // live from t=1.5 to t=2.0 of the timed sequence
  float timeScale = 1.0f;
  bool runOnEnable = false;  // from the scene load, so its waits count from t=0

  // Set through the level hook, as the level-selection script's LevelNum is.
  static int32_t selectedLevel;
  static void reset() { selectedLevel = 0; }

  void onEnable() override;
  void onFrame() override;
  void onContact(GameObject& other) override;

  void begin();  // the timed sequence: "1.5" and the gate at 1.5 s, "2.0" at 2.0 s
  void quit();
  void next();   // loads "Game"
  void save();   // adds 1 to the stored "Saved"

  static void reflect(ClassInfo<Probe>& c);

 private:
  TimedSequence timed();
  float vertical_ = 0.0f;
};

}  // namespace rc::testing
