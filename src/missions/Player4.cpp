/*
 * Runs a level part from contacts, chosen by the other object's tag, and from reflected methods,
 * with timed sequences finishing the slower steps. The arrows form a chain: "dg" shows entry 0,
 * `bodyup` swaps it for 1 and `doordown` hides that, then the road and heap rows lead to entry 3,
 * which `bodydown` swaps for 4 until `doorup`. The counters `i` and `z` are static, so they
 * outlive the object and keep their values until `resetOnLoad` zeroes them.
 */
#include "missions/Player4.h"

#include "flow/Game.h"
#include "missions/Player2.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(Player4);

int32_t Player4::i = 0;
int32_t Player4::z = 0;

void Player4::resetOnLoad() {
  i = 0;
  z = 0;
}

void Player4::reflect(rc::ClassInfo<Player4>& c) {
  c.field("door", &Player4::door)
      .field("body", &Player4::body)
      .field("game", &Player4::game)
      .field("rait", &Player4::rait)
      .field("arrow", &Player4::arrow)
      .field("button", &Player4::button)
      .field("mati1", &Player4::mati1)
      .field("bildoser", &Player4::bildoser)
      .field("player", &Player4::player)
      .field("pos", &Player4::pos)
      .field("fade", &Player4::fade)
      .field("comp", &Player4::comp)
      .field("mati", &Player4::mati)
      .field("direction", &Player4::direction)
      .method("bodyup", &Player4::bodyup)
      .method("doordown", &Player4::doordown)
      .method("bodydown", &Player4::bodydown)
      .method("doorup", &Player4::doorup);
}

void Player4::onStart() {
  // Both buttons stay locked until the "dg" contact unlocks them.
  button[0]->require<rc::Button>().setInteractable(false);
  button[1]->require<rc::Button>().setInteractable(false);
}

void Player4::bodyup() {
  arrow[0]->setActive(false);
  arrow[1]->setActive(true);
  body->setEnabled(true);
  body->setBool("Body", false);
}

void Player4::doordown() {
  arrow[1]->setActive(false);
  door->setEnabled(true);
  door->setBool("Door", false);
  // Lifts the drag of 100 set by the "dg" stop, so the vehicle can roll again.
  rigidBody().setDrag(0.01f);
}

void Player4::bodydown() {
  arrow[3]->setActive(false);
  arrow[4]->setActive(true);
  body->setBool("Body", true);
}

void Player4::doorup() {
  arrow[4]->setActive(false);
  door->setBool("Door", true);
  // Lifts the drag of 100 that `delay4` set after the last heap.
  rigidBody().setDrag(0.01f);
  direction->setActive(true);
}

void Player4::onContact(rc::GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "L3End") {
    game->complete();
  } else if (tag == "Comp") {
    rigidBody().setKinematic(true);
    startSequence(delay5());
  } else if (tag == "road") {
    arrow[2]->setActive(true);
    other.setActive(false);
    rigidBody().setDrag(10);
    startSequence(delay2());
  } else if (tag == "dg") {
    other.setActive(false);
    button[0]->require<rc::Button>().setInteractable(true);
    button[1]->require<rc::Button>().setInteractable(true);
    rigidBody().setDrag(100);
    arrow[0]->setActive(true);
  } else if (tag == "Riat") {
    other.setActive(false);
    rigidBody().setDrag(100);
    player->setActive(true);
    player->placeAt(*pos);
    fade->setActive(true);
    startSequence(delay3());
  } else if (tag == "R1") {
    other.setActive(false);
    mati->setActive(true);
    // Repeated for each heap, so the heavy mass holds until the 17th puts back 2000.
    rigidBody().setMass(15000);
    startSequence(delay4());
  }
}

// A road piece: the slowdown ends and the next piece shows; the 17th moves the guidance on.
rc::TimedSequence Player4::delay2() {
  co_await rc::Wait(1);
  rigidBody().setDrag(0.01f);
  // The index is read after the wait, so two contacts within one second still show two different
  // pieces.
  rait[i]->setActive(true);
  ++i;
  // Showing `rait[16]` takes `i` to 17, so the arrows change right after the last piece.
  if (i == kRowLength) {
    arrow[2]->setActive(false);
    arrow[3]->setActive(true);
  }
}

rc::TimedSequence Player4::delay3() {
  co_await rc::Wait(2);
  comp->setActive(true);
  bildoser->level5();
}

// A heap: the 17th empties the load, holds the truck and moves the guidance on.
rc::TimedSequence Player4::delay4() {
  co_await rc::Wait(0.5);
  mati1[z]->setActive(true);
  ++z;
  if (z == kRowLength) {
    mati->setActive(false);
    rigidBody().setDrag(100);
    rigidBody().setMass(2000);
    arrow[3]->setActive(true);
  }
}

rc::TimedSequence Player4::delay5() {
  co_await rc::Wait(1.5);
  game->complete();
}

}  // namespace game
