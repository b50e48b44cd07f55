#include "missions/Player1.h"

#include "flow/Game.h"
#include "missions/Player3.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(Player1);

void Player1::reflect(rc::ClassInfo<Player1>& c) {
  c.field("game", &Player1::game)
      .field("gate", &Player1::gate)
      .field("fade", &Player1::fade)
      .field("peoples", &Player1::peoples)
      .field("player", &Player1::player)
      .field("p2", &Player1::p2);
}

void Player1::onContact(rc::GameObject& other) {
  if (other.tag() == "L1End") {
    startSequence(delay1());
  } else if (other.tag() == "Gate1") {
    rigidBody().setDrag(100);
    startSequence(delay3());
  } else if (other.tag() == "L2") {
    other.setActive(false);
    fade->setActive(true);
    startSequence(delay2());
  }
}

// The finish: held behind the overlay, the crowd shows, then the level completes.
rc::TimedSequence Player1::delay1() {
  rigidBody().setDrag(100);
  fade->setActive(true);
  co_await rc::Wait(1);
  peoples->setActive(true);
  fade->setActive(false);
  co_await rc::Wait(1.5);
  game->complete();
}

// The hand-over to the tractor pair, which clears the overlay itself.
rc::TimedSequence Player1::delay2() {
  co_await rc::Wait(1);
  player->setActive(true);
  p2->tractr();
}

// The gate: 1.5 s held, then the gate moves and the vehicle drives on.
rc::TimedSequence Player1::delay3() {
  co_await rc::Wait(1.5);
  gate->setEnabled(true);
  rigidBody().setDrag(0.01f);
}

}  // namespace game
