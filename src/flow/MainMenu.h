#pragma once
// The main menu: restores the sound setting, shows the top banner, and carries the menu's
// buttons (play, music, exit dialog, three links).
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class MainMenu : public rc::Script {
 public:
  rc::SceneObjectRef exit;  // the exit confirmation panel

  // The addresses the links open; set when the game is configured.
  static const char* const kPrivacyPolicyUrl;
  static const char* const kMoreGamesUrl;
  static const char* const kRateUsUrl;

  void onStart() override;
  void start();
  void musicoff();
  void musicon();
  void Exit1();
  void BackExit();
  void ExitYes();
  void Privacypolicy();
  void Moregames();
  void rateus();

  static void reflect(rc::ClassInfo<MainMenu>& c);
};

}  // namespace game
