/*
 * Reacts to contacts by tag and to the reflected `tractr`, leaving delayed steps to timed
 * sequences. "L3P1" calls into `game` at once, while "Comp" first slows the vehicle and completes
 * the level 1.5 s later.
 */
#include "missions/Player3.h"

#include "flow/Game.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(Player3);

void Player3::reflect(rc::ClassInfo<Player3>& c) {
  c.field("game", &Player3::game)
      .field("tractor2", &Player3::tractor2)
      .field("tractor1", &Player3::tractor1)
      .field("pos", &Player3::pos)
      .field("fade", &Player3::fade)
      .method("tractr", &Player3::tractr);
}

void Player3::tractr() {
  tractor2->setActive(false);
  tractor1->placeAt(*pos);
  startSequence(delay1());
}

void Player3::onContact(rc::GameObject& other) {
  if (other.tag() == "L3P1") {
    game->L3p1();
  } else if (other.tag() == "Comp") {
    // High drag holds the vehicle back during the wait.
    rigidBody().setDrag(100);
    startSequence(delay2());
  }
}

rc::TimedSequence Player3::delay1() {
  co_await rc::Wait(1);
  fade->setActive(false);
}

rc::TimedSequence Player3::delay2() {
  co_await rc::Wait(1.5);
  game->complete();
}

}  // namespace game
