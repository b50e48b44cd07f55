/*
 * Counts pick-ups and deliveries from contacts and plays each delivery as one timed sequence.
 * "Barr" swaps a barrel in the scene for the carried one, and "conc" fixes the vehicle in place
 * and starts the unloading. Both counters are static and go back to zero in `resetOnLoad`.
 */
#include "missions/lifter.h"

#include "missions/Concreate.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(lifter);

int32_t lifter::i = 0;
int32_t lifter::x = 0;

void lifter::resetOnLoad() {
  i = 0;
  x = 0;
}

void lifter::reflect(rc::ClassInfo<lifter>& c) {
  c.field("barrel", &lifter::barrel)
      .field("CUBE", &lifter::CUBE)
      .field("play", &lifter::play)
      .field("barry", &lifter::barry)
      .field("pos", &lifter::pos)
      .field("effetc", &lifter::effetc)
      .field("fade", &lifter::fade)
      .field("possss", &lifter::possss)
      .field("lift", &lifter::lift)
      .field("barree", &lifter::barree)
      .field("cr", &lifter::cr);
}

void lifter::onContact(rc::GameObject& other) {
  if (other.tag() == "Barr") {
    other.setActive(false);
    CUBE[1]->setActive(true);
    barrel[i]->setActive(false);
    barry->setActive(true);
    // Brakes the vehicle for the one second until `delay1` lowers the drag.
    rigidBody().setDrag(100);
    ++i;
    startSequence(delay1());
  } else if (other.tag() == "conc") {
    ++x;
    other.setActive(false);
    // Physics stays off until `delay` turns it back on 7 s later (1 + 1 + 5), so the vehicle
    // cannot drift while it unloads.
    rigidBody().setKinematic(true);
    object().placeAt(*pos);
    lift->setEnabled(true);
    lift->setBool("lift", false);
    startSequence(delay());
  }
}

rc::TimedSequence lifter::delay1() {
  co_await rc::Wait(1);
  rigidBody().setDrag(0.5f);
}

// The 9-second unloading; the second delivery hands over to the mixer. The last step runs to
// its end even when it deactivates this script's own vehicle.
rc::TimedSequence lifter::delay() {
  co_await rc::Wait(1);
  barree->setEnabled(true);
  barree->setBool("barr", false);
  co_await rc::Wait(1);

  effetc->setActive(true);
  co_await rc::Wait(5);

  effetc->setActive(false);
  rigidBody().setKinematic(false);
  lift->setBool("lift", true);
  co_await rc::Wait(1);

  barree->setBool("barr", true);
  co_await rc::Wait(1);

  barry->setActive(false);
  barree->setEnabled(false);
  // The first delivery shows `barrel[2]` and a later one `barrel[3]`, while pick-ups hide entries
  // from 0 upwards.
  barrel[x == 1 ? 2 : 3]->setActive(true);
  CUBE[0]->setActive(true);
  if (x == 2) {
    fade->setActive(true);
    play[0]->setActive(false);
    play[1]->setActive(true);
    play[1]->placeAt(*possss);
    cr->Pom();
  }
}

}  // namespace game
