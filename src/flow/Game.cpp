#include "flow/Game.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ads/ADSPLAY.h"
#include "flow/LevelSelection.h"
#include "flow/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/ClockText.h"
#include "platform/vehicle/ControlMode.h"

namespace game {

RC_SCRIPT(Game);

void Game::reflect(rc::ClassInfo<Game>& c) {
  c.field("LevelSS", &Game::LevelSS)
      .field("Pannels", &Game::Pannels)
      .field("Positions", &Game::Positions)
      .field("Players", &Game::Players)
      .field("Peoples", &Game::Peoples)
      .field("anim", &Game::anim)
      .field("button", &Game::button)
      .field("Cam1", &Game::Cam1)
      .field("Rccam", &Game::Rccam)
      .field("controlbuttonaL1", &Game::controlbuttonaL1)
      .field("controlbutton", &Game::controlbutton)
      .field("player3", &Game::player3)
      .field("crane", &Game::crane)
      .field("fade", &Game::fade)
      .field("truck", &Game::truck)
      .field("canvas", &Game::canvas)
      .field("rcccan", &Game::rcccan)
      .field("rait", &Game::rait)
      .field("Handle", &Game::Handle)
      .field("roads", &Game::roads)
      .field("trucmate", &Game::trucmate)
      .field("Levelno", &Game::Levelno)
      .field("Times", &Game::Times);
  c.method("complete", &Game::complete)
      .method("fail", &Game::fail)
      .method("L3p1", &Game::L3p1)
      .method("next", &Game::next)
      .method("Retry", &Game::Retry)
      .method("Home", &Game::Home)
      .method("levels", &Game::levels)
      .method("setting", &Game::setting)
      .method("resume", &Game::resume)
      .method("Steering", &Game::Steering)
      .method("Touch", &Game::Touch);
}

// 1. Time runs.
// 2.-5. The level's label, object group, start placement and level-table row; a level index
//    outside the table sets up nothing, so the panels still let the player leave.
// 6. The top banner of the main menu goes.
void Game::onStart() {
  setTimeScale(1.0f);
  startedAt_ = engine().time().time();
  const int32_t level = LevelSelection::LevelNum;
  if (level >= 0 && level < kLevelCount)
    setUpLevel(level);
  else
    log("Game: no level index " + std::to_string(level) + " (levels are 0 to 10); nothing set up");
  ADSPLAY::Instance(engine()).HideTopBigBanner();
}

void Game::setUpLevel(int32_t level) {
  Levelno->setText(std::to_string(level + 1));
  LevelSS[level]->setActive(true);
  for (int32_t k = 0; k <= 8; ++k) Players[k]->placeAt(*Positions[level]);

  switch (level) {
    case 0:
      roads[0]->setActive(true);
      Players[0]->setActive(true);
      controlbutton->setActive(false);
      startSequence(Delayman());
      break;
    case 1:
      roads[1]->setActive(true);
      Players[5]->setActive(true);
      break;
    case 2:
      trucmate[0]->setActive(true);
      roads[2]->setActive(true);
      Players[4]->setActive(true);
      button[2]->setActive(true);
      button[3]->setActive(true);
      break;
    case 3:
      roads[3]->setActive(true);
      controlbuttonaL1->setActive(true);
      Players[1]->setActive(true);
      button[0]->setActive(true);
      button[1]->setActive(true);
      break;
    case 4:
      roads[4]->setActive(true);
      Players[2]->setActive(true);
      break;
    case 5:
      roads[4]->setActive(true);
      Players[3]->setActive(true);
      startSequence(delayl4());
      break;
    case 6:
      rait->setActive(true);
      roads[4]->setActive(true);
      Players[4]->setActive(true);
      Handle[0]->setActive(true);
      Handle[1]->setActive(true);
      break;
    case 7:
      roads[5]->setActive(true);
      Players[6]->setActive(true);
      break;
    case 8:
      roads[5]->setActive(true);
      Players[7]->setActive(true);
      break;
    case 9:
      roads[6]->setActive(true);
      Players[8]->setActive(true);
      break;
    case 10:
      Players[0]->setActive(true);
      roads[7]->setActive(true);
      break;
  }
}

// The introduction of level 0: the introduction camera from 0.5 s to 6 s, then the crowd
// swaps and the controls appear.
rc::TimedSequence Game::Delayman() {
  co_await rc::Wait(0.5);
  Rccam->setActive(false);
  Cam1->setActive(true);
  co_await rc::Wait(5.5);
  Peoples[1]->setActive(true);
  Peoples[0]->setActive(false);
  controlbuttonaL1->setActive(true);
  Cam1->setActive(false);
  Rccam->setActive(true);
}

rc::TimedSequence Game::delayl4() {
  rcccan->setActive(false);
  canvas->setActive(true);
  co_await rc::Wait(0.5);
  Rccam->setActive(false);
}

rc::TimedSequence Game::delay1() {
  fade->setActive(true);
  co_await rc::Wait(1.0);
  fade->setActive(false);
}

// Hand-over to the crane part: the fade shows at once.
void Game::L3p1() {
  startSequence(delay1());
  player3->setActive(false);
  crane->setActive(true);
  truck->setActive(true);
  anim[0]->setActive(false);
  anim[1]->setActive(true);
}

// Stopping time freezes the level and every waiting sequence behind the panel.
void Game::complete() {
  setTimeScale(0.0f);
  store().setInt(keys::level(LevelSelection::LevelNum), 1);
  Pannels[0]->setActive(true);
  recordTime();
}

// Game time since the scene start, so the settings panel counts and a completion panel that is
// already up does not. After the last level the main menu is told to say the game is finished.
// A scene without the line keeps the times all the same.
void Game::recordTime() {
  const int32_t level = LevelSelection::LevelNum;
  if (timed_ || level < 0 || level >= kLevelCount) return;
  timed_ = true;
  const double ms = std::min((engine().time().time() - startedAt_) * 1000.0, double{INT32_MAX});
  const auto taken = static_cast<int32_t>(std::max(ms, 1.0));
  const std::string key = keys::bestTime(level);
  const int32_t before = store().getInt(key);
  const bool best = before <= 0 || taken < before;
  if (best) store().setInt(key, taken);
  if (rc::Text* line = Times.tryGet())
    line->setText("Time " + rc::clockText(taken) + (best ? "   New best!" : "   Best " + rc::clockText(before)));
  if (level != kLevelCount - 1) return;
  int64_t total = 0;
  for (int32_t n = 0; n < kLevelCount; ++n) total += store().getInt(keys::bestTime(n));
  store().setInt(keys::kGameTime, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  store().setInt(keys::kFinishNotice, 1);
}

// Time is left as it is: the countdown stops it itself.
void Game::fail() { Pannels[1]->setActive(true); }

void Game::next() {
  if (LevelSelection::LevelNum <= 9) {
    ++LevelSelection::LevelNum;
    loadScene(activeSceneIndex());
  } else {
    loadScene("MainMenu");
  }
}

void Game::Retry() { loadScene(activeSceneIndex()); }
void Game::Home() { loadScene("MainMenu"); }
void Game::levels() { loadScene("LevelSelection"); }

// The settings panel does not pause: both leave time running.
void Game::setting() {
  setTimeScale(1.0f);
  Pannels[2]->setActive(true);
}

void Game::resume() {
  setTimeScale(1.0f);
  Pannels[2]->setActive(false);
}

void Game::Steering() {
  store().setInt(keys::kMyControl, 0);
  rc::setControlMode(rc::ControlMode::SteeringWheel);
}

void Game::Touch() {
  store().setInt(keys::kMyControl, 1);
  rc::setControlMode(rc::ControlMode::TouchButtons);
}

}  // namespace game
