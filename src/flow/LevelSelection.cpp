/*
 * Takes the player from a picked level to the gameplay scene. SelectLevel stores the index in
 * LevelNum and makes the play button clickable; Next then runs DelayLoad, which puts an ad and a
 * loading screen in front of the scene change. LevelNum is static, so the choice outlives this
 * screen, and the selector registered below writes the same variable.
 */
#include "flow/LevelSelection.h"

#include "ads/ADSPLAY.h"
#include "gamebase/LevelHook.h"
#include "gamebase/StoreKeys.h"
#include "platform/core/Components.h"
#include "platform/core/SettingsStore.h"

namespace game {

int32_t LevelSelection::LevelNum = 0;

// --level and a scenario's "level" choose the level as the selection screen would.
[[maybe_unused]] static const bool levelHooked =
    rc::setLevelSelector([](int32_t index) { LevelSelection::LevelNum = index; });

RC_SCRIPT(LevelSelection);

void LevelSelection::reflect(rc::ClassInfo<LevelSelection>& c) {
  c.field("LButton", &LevelSelection::LButton)
      .field("nextie", &LevelSelection::nextie)
      .field("Loading", &LevelSelection::Loading)
      .field("adsloading", &LevelSelection::adsloading);
  c.method("SelectLevel", &LevelSelection::SelectLevel)
      .method("Next", &LevelSelection::Next)
      .method("BackMainMenu", &LevelSelection::BackMainMenu)
      .method("LevelMode", &LevelSelection::LevelMode)
      .method("Back", &LevelSelection::Back);
}

void LevelSelection::resetClassState() { LevelNum = 0; }

// 1. Time runs again (a completed level leaves it stopped).
// 2. Entry i unlocks when "Level" + i is exactly 1; nothing is ever locked here.
void LevelSelection::onStart() {
  setTimeScale(1.0f);
  for (int32_t i = 0; i < LButton.size(); ++i) {
    // With "Level3" stored as 1, entry 3 becomes clickable and loses its overlay. A key that was
    // never written reads as 0, so its entry stays as the scene has it.
    if (store().getInt(keys::level(i)) != 1) continue;
    LButton[i]->require<rc::Button>().setInteractable(true);
    LButton[i]->child(0).setActive(false);
  }
}

void LevelSelection::SelectLevel(int32_t Level) {
  // A later pick simply replaces an earlier one.
  LevelNum = Level;
  nextie[0]->require<rc::Button>().setInteractable(true);
}

void LevelSelection::Next() {
  adsloading->setActive(true);
  startSequence(DelayLoad());
}

rc::TimedSequence LevelSelection::DelayLoad() {
  co_await rc::Wait(2.0);
  ADSPLAY::Instance(engine()).ShowAdMobinterstitial();
  adsloading->setActive(false);
  Loading[0]->setActive(true);
  // The loading screen is already up here, so these 4 s after the 2 s before the ad give the 6 s
  // in total.
  co_await rc::Wait(4.0);
  loadScene("Game");
}

void LevelSelection::BackMainMenu() { loadScene("Mode"); }
void LevelSelection::LevelMode() { loadScene("LevelSelection"); }
void LevelSelection::Back() { loadScene("MainMenu"); }

}  // namespace game
