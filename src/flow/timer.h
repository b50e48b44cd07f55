#pragma once
// The level countdown: five minutes shown as mm:ss; when they run out the level stops and the
// fail panel shows, again every frame for as long as the scene lives.
#include <string>

#include "flow/Game.h"
#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class timer : public rc::Script {
 public:
  float currenttime = 0.0f;    // seconds left
  float Startingtime = 300.0f;
  rc::Ref<Game> game;
  rc::Ref<rc::Text> countdowntext;

  void onStart() override;
  void onFrame() override;

  static void reflect(rc::ClassInfo<timer>& c);

 private:
  int shownSeconds_ = -1;
  std::string shown_;  // the text as last written, formatted again only when the seconds change
};

}  // namespace game
