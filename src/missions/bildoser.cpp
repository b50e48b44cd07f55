/*
 * Turns contacts into delayed steps. The index is static, so it outlives the object until
 * `resetOnLoad` zeroes it.
 */
#include "missions/bildoser.h"

#include "flow/Game.h"

namespace game {

RC_SCRIPT(bildoser);

int32_t bildoser::i = 0;

void bildoser::resetOnLoad() { i = 0; }

void bildoser::reflect(rc::ClassInfo<bildoser>& c) {
  c.field("game", &bildoser::game).field("roads", &bildoser::roads).field("cam", &bildoser::cam);
}

void bildoser::onContact(rc::GameObject& other) {
  if (other.tag() == "R1") {
    other.setActive(false);
    startSequence(delay());
  } else if (other.tag() == "Comp") {
    cam[0]->setActive(false);
    cam[1]->setActive(true);
    startSequence(delay1());
  }
}

rc::TimedSequence bildoser::delay() {
  co_await rc::Wait(0.5);
  // Read after the wait, so two markers hit within half a second still remove two different
  // entries.
  roads[i]->setActive(false);
  ++i;
}

rc::TimedSequence bildoser::delay1() {
  co_await rc::Wait(7.5);
  game->complete();
}

}  // namespace game
