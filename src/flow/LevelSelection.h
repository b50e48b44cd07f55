#pragma once
// The level selection screen: unlocks the buttons of completed levels, remembers the chosen
// level in LevelNum and, 6 seconds after the play button, loads the gameplay scene.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class LevelSelection : public rc::Script {
 public:
  rc::ObjectList LButton;  // entry i: a button whose first child is its lock overlay
  rc::ObjectList nextie;   // entry 0: the play button
  rc::ObjectList Loading;  // entry 0: the loading screen
  rc::SceneObjectRef adsloading;

  // The selected level index, 0 to 10, for the whole process; the gameplay scene plays it.
  static int32_t LevelNum;

  void onStart() override;
  void SelectLevel(int32_t Level);
  void Next();
  void BackMainMenu();
  void LevelMode();
  void Back();

  static void reflect(rc::ClassInfo<LevelSelection>& c);
  static void resetClassState();

 private:
  rc::TimedSequence DelayLoad();
};

}  // namespace game
