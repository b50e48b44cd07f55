/*
 * Answers the main menu's buttons and keeps the listener volume in step with the stored sound
 * setting. musicoff and musicon store the choice and apply it at once, and onStart applies the
 * stored value again on each visit. Exit1 and BackExit switch the exit panel and the rectangle
 * banner together, and the remaining buttons load a scene, quit or open a link.
 */
#include "flow/MainMenu.h"

#include "ads/ADSPLAY.h"
#include "gamebase/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

#if !defined(RC_PRIVACY_URL) || !defined(RC_MORE_GAMES_URL) || !defined(RC_RATE_URL)
#error "RC_PRIVACY_URL, RC_MORE_GAMES_URL and RC_RATE_URL come from the build configuration"
#endif

namespace game {

// The three addresses are build macros; the check above stops the build when one of them is not
// defined.
const char* const MainMenu::kPrivacyPolicyUrl = RC_PRIVACY_URL;
const char* const MainMenu::kMoreGamesUrl = RC_MORE_GAMES_URL;
const char* const MainMenu::kRateUsUrl = RC_RATE_URL;

RC_SCRIPT(MainMenu);

void MainMenu::reflect(rc::ClassInfo<MainMenu>& c) {
  c.field("exit", &MainMenu::exit);
  c.method("start", &MainMenu::start)
      .method("musicoff", &MainMenu::musicoff)
      .method("musicon", &MainMenu::musicon)
      .method("Exit1", &MainMenu::Exit1)
      .method("BackExit", &MainMenu::BackExit)
      .method("ExitYes", &MainMenu::ExitYes)
      .method("Privacypolicy", &MainMenu::Privacypolicy)
      .method("Moregames", &MainMenu::Moregames)
      .method("rateus", &MainMenu::rateus);
}

// 1. Time runs again (a completed level leaves it stopped).
// 2. The stored sound setting: 0 (also when never set) mutes, 1 is full volume.
// 3. The top banner; the gameplay scene hides it again.
void MainMenu::onStart() {
  setTimeScale(1.0f);
  const int32_t sound = store().getInt(keys::kSound);
  // Two separate tests, so a stored value other than 0 or 1 leaves the volume as it is.
  if (sound == 0) engine().setListenerVolume(0.0f);
  if (sound == 1) engine().setListenerVolume(1.0f);
  ADSPLAY::Instance(engine()).ShowTopBigBanner();
}

void MainMenu::start() { loadScene("Mode"); }

void MainMenu::musicoff() {
  // The store must be written too: onStart reads this key, and an old 1 there would bring the
  // sound back.
  store().setInt(keys::kSound, 0);
  engine().setListenerVolume(0.0f);
}

void MainMenu::musicon() {
  store().setInt(keys::kSound, 1);
  engine().setListenerVolume(1.0f);
}

void MainMenu::Exit1() {
  exit->setActive(true);
  ADSPLAY::Instance(engine()).ShowRectangleBanner();
}

// Undoes both steps of Exit1; without the second call the banner would stay over the menu.
void MainMenu::BackExit() {
  exit->setActive(false);
  ADSPLAY::Instance(engine()).HideRectangleBanner();
}

void MainMenu::ExitYes() { engine().quit(); }

void MainMenu::Privacypolicy() { engine().openUrl(kPrivacyPolicyUrl); }
void MainMenu::Moregames() { engine().openUrl(kMoreGamesUrl); }
void MainMenu::rateus() { engine().openUrl(kRateUsUrl); }

}  // namespace game
