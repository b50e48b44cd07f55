/*
 * Drives the mixer's part of a level from contact tags. Pom starts the hand-over, which hides
 * player1 and the overlay after 1 s; "R1" pours the piece at i and moves i on; "Comp" completes
 * the level through game.
 */
#include "missions/Concreate.h"

#include "flow/Game.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(Concreate);

int32_t Concreate::i = 0;

void Concreate::resetOnLoad() { i = 0; }

void Concreate::reflect(rc::ClassInfo<Concreate>& c) {
  c.field("player1", &Concreate::player1)
      .field("fade", &Concreate::fade)
      .field("game", &Concreate::game)
      .field("luek", &Concreate::luek)
      .field("look", &Concreate::look)
      .method("Pom", &Concreate::Pom);
}

void Concreate::Pom() { startSequence(delay()); }

void Concreate::onContact(rc::GameObject& other) {
  if (other.tag() == "Comp") {
    startSequence(delay2());
  } else if (other.tag() == "R1") {
    // Switched off at first touch, so one marker cannot start two pours and move i on twice.
    other.setActive(false);
    rigidBody().setKinematic(true);
    startSequence(delay1());
  }
}

rc::TimedSequence Concreate::delay() {
  co_await rc::Wait(1);
  player1->setActive(false);
  fade->setActive(false);
}

// A pour: the mixer is held for 2.5 s while the piece appears.
rc::TimedSequence Concreate::delay1() {
  look[0]->setActive(true);
  co_await rc::Wait(1);
  look[1]->setActive(true);
  look[2]->setActive(true);
  co_await rc::Wait(1.5);
  luek[i]->setActive(true);
  ++i;
  rigidBody().setKinematic(false);
}

rc::TimedSequence Concreate::delay2() {
  co_await rc::Wait(1);
  // The mixer keeps rolling for the first second and is stopped just before completion.
  rigidBody().setKinematic(true);
  game->complete();
}

}  // namespace game
