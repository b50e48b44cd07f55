#pragma once
// The level controller of the gameplay scene "Game", which holds all eleven levels. Its start
// sets up the level LevelSelection::LevelNum; the mission scripts complete the level through it,
// the countdown fails it, and the panel buttons move on.
#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class Game : public rc::Script {
 public:
  rc::ObjectList LevelSS;    // one object group per level
  rc::ObjectList Pannels;    // 0: completion, 1: fail, 2: settings
  rc::ObjectList Positions;  // one start marker per level
  rc::ObjectList Players;    // the nine mission vehicles
  rc::ObjectList Peoples;
  rc::ObjectList anim;
  rc::ObjectList button;
  rc::SceneObjectRef Cam1;
  rc::SceneObjectRef Rccam;
  rc::SceneObjectRef controlbuttonaL1;
  rc::SceneObjectRef controlbutton;
  rc::SceneObjectRef player3;
  rc::SceneObjectRef crane;
  rc::SceneObjectRef fade;
  rc::SceneObjectRef truck;
  rc::SceneObjectRef canvas;
  rc::SceneObjectRef rcccan;
  rc::SceneObjectRef rait;
  rc::ObjectList Handle;
  rc::ObjectList roads;
  rc::ObjectList trucmate;
  rc::Ref<rc::Text> Levelno;
  rc::Ref<rc::Text> Times;  // the completion panel's line with this play's time and the best

  static constexpr int32_t kLevelCount = 11;

  void onStart() override;
  void complete();
  void fail();
  void L3p1();
  void next();
  void Retry();
  void Home();
  void levels();
  void setting();
  void resume();
  void Steering();
  void Touch();

  static void reflect(rc::ClassInfo<Game>& c);

 private:
  void setUpLevel(int32_t level);
  void recordTime();
  rc::TimedSequence Delayman();
  rc::TimedSequence delayl4();
  rc::TimedSequence delay1();

  double startedAt_ = 0.0;  // game time of the scene start
  bool timed_ = false;      // this play's time is recorded
};

}  // namespace game
