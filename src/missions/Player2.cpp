/*
 * Turns contact tags and button presses into the steps of a loading and road-laying job. "bucket"
 * brakes the vehicle with a drag of 100 until buttonup lowers it to 0.5. "road" and "Rait" reveal
 * pieces in list order through the static counters i and x, and "Comp" completes the level after 1
 * s.
 */
#include "missions/Player2.h"

#include "flow/Game.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(Player2);

int32_t Player2::i = 0;
int32_t Player2::x = 0;

void Player2::resetOnLoad() {
  i = 0;
  x = 0;
}

void Player2::reflect(rc::ClassInfo<Player2>& c) {
  c.field("door", &Player2::door)
      .field("arrow", &Player2::arrow)
      .field("dust", &Player2::dust)
      .field("player", &Player2::player)
      .field("fade", &Player2::fade)
      .field("rait", &Player2::rait)
      .field("roads", &Player2::roads)
      .field("roadrait", &Player2::roadrait)
      .field("bajri", &Player2::bajri)
      .field("button", &Player2::button)
      .field("game", &Player2::game)
      .method("buttondown", &Player2::buttondown)
      .method("buttonup", &Player2::buttonup)
      .method("level5", &Player2::level5);
}

void Player2::onStart() { i = 0; }

void Player2::buttondown() {
  door->setBool("Door", true);
  door->setBool("up", false);
  startSequence(delay());
}

void Player2::buttonup() {
  arrow->setActive(false);
  // delay() switches the animator off 2 s after buttondown, so it has to be enabled again for this
  // motion to play.
  door->setEnabled(true);
  door->setBool("up", true);
  door->setBool("Door", false);
  rigidBody().setDrag(0.5f);
}

void Player2::level5() {
  fade->setActive(false);
  rait->setActive(true);
  player->setActive(false);
  button[0]->setActive(true);
  button[1]->setActive(true);
  button[2]->setActive(false);
  button[3]->setActive(false);
}

void Player2::onContact(rc::GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "bucket") {
    other.setActive(false);
    rigidBody().setDrag(100);
    arrow->setActive(true);
  } else if (tag == "road") {
    dust->setActive(true);
    // One marker lays one piece; left active, it could be touched again and move i on.
    other.setActive(false);
    roads[i]->setActive(true);
    ++i;
  } else if (tag == "Comp") {
    // Stopped at once, so the vehicle stands still during the wait in delay4.
    rigidBody().setKinematic(true);
    startSequence(delay4());
  } else if (tag == "Rait") {
    other.setActive(false);
    // One counter serves both lists, so roadrait[0] appears as bajri[0] goes; the two must be in
    // matching order.
    roadrait[x]->setActive(true);
    bajri[x]->setActive(false);
    ++x;
  }
}

// The part stays in the pose its motion reached.
rc::TimedSequence Player2::delay() {
  co_await rc::Wait(2);
  door->setEnabled(false);
}

rc::TimedSequence Player2::delay4() {
  co_await rc::Wait(1);
  game->complete();
}

}  // namespace game
