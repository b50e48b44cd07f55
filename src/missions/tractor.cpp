/*
 * Shows the entries of `totiroad` in list order. The static index is read after the wait, so
 * markers hit close together still show different pieces.
 */
#include "missions/tractor.h"

namespace game {

RC_SCRIPT(tractor);

int32_t tractor::i = 0;

void tractor::resetOnLoad() { i = 0; }

void tractor::reflect(rc::ClassInfo<tractor>& c) {
  c.field("totiroad", &tractor::totiroad).field("dhuwa", &tractor::dhuwa);
}

void tractor::onContact(rc::GameObject& other) {
  if (other.tag() == "road") {
    dhuwa->setActive(true);
    other.setActive(false);
    startSequence(delay1());
  }
}

rc::TimedSequence tractor::delay1() {
  co_await rc::Wait(0.5);
  totiroad[i]->setActive(true);
  ++i;
}

}  // namespace game
