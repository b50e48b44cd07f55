#include "flow/Game.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ads/ADSPLAY.h"
#include "flow/LevelSelection.h"
#include "gamebase/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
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

namespace {

// One step of a level's set-up: show (or hide) an entry of a list, show (or hide) a single
// object, or start a sequence. Rows keep the order the steps run in, which the trace shows.
struct SetUpStep {
  rc::ObjectList Game::*list = nullptr;
  int32_t index = 0;
  rc::SceneObjectRef Game::*object = nullptr;
  rc::TimedSequence (Game::*sequence)() = nullptr;
  bool on = true;
};

constexpr SetUpStep show(rc::ObjectList Game::*list, int32_t index) { return {list, index, nullptr, nullptr, true}; }
constexpr SetUpStep show(rc::SceneObjectRef Game::*object, bool on = true) { return {nullptr, 0, object, nullptr, on}; }
constexpr SetUpStep start(rc::TimedSequence (Game::*sequence)()) { return {nullptr, 0, nullptr, sequence, true}; }

}  // namespace

// The level table: what each level shows at its start, in order.
void Game::setUpLevel(int32_t level) {
  static const std::vector<SetUpStep> table[kLevelCount] = {
      {show(&Game::roads, 0), show(&Game::Players, 0), show(&Game::controlbutton, false), start(&Game::Delayman)},
      {show(&Game::roads, 1), show(&Game::Players, 5)},
      {show(&Game::trucmate, 0), show(&Game::roads, 2), show(&Game::Players, 4), show(&Game::button, 2),
       show(&Game::button, 3)},
      {show(&Game::roads, 3), show(&Game::controlbuttonaL1), show(&Game::Players, 1), show(&Game::button, 0),
       show(&Game::button, 1)},
      {show(&Game::roads, 4), show(&Game::Players, 2)},
      {show(&Game::roads, 4), show(&Game::Players, 3), start(&Game::delayl4)},
      {show(&Game::rait), show(&Game::roads, 4), show(&Game::Players, 4), show(&Game::Handle, 0),
       show(&Game::Handle, 1)},
      {show(&Game::roads, 5), show(&Game::Players, 6)},
      {show(&Game::roads, 5), show(&Game::Players, 7)},
      {show(&Game::roads, 6), show(&Game::Players, 8)},
      {show(&Game::Players, 0), show(&Game::roads, 7)},
  };
  Levelno->setText(std::to_string(level + 1));
  LevelSS[level]->setActive(true);
  for (int32_t k = 0; k <= 8; ++k) Players[k]->placeAt(*Positions[level]);
  for (const SetUpStep& step : table[level]) {
    if (step.list)
      (this->*step.list)[step.index]->setActive(step.on);
    else if (step.object)
      (this->*step.object)->setActive(step.on);
    else
      startSequence((this->*step.sequence)());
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
  rc::setControlMode(engine(), rc::ControlMode::SteeringWheel);
}

void Game::Touch() {
  store().setInt(keys::kMyControl, 1);
  rc::setControlMode(engine(), rc::ControlMode::TouchButtons);
}

}  // namespace game
