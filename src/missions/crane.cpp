/*
 * Steps a crane through its motions by setting animator flags, with each reflected motion method
 * unlocking further buttons. A cycle runs from `up`, which picks the next load, through
 * `HandleUp`, which starts the delayed pick-up, to `down`, which locks the buttons again and
 * starts the lowering sequence. The static counters `x` and `z` carry the cycle number between
 * these calls, so `resetOnLoad` must set them back to -1 before another run.
 */
#include "missions/crane.h"

#include "flow/Game.h"
#include "platform/core/Components.h"

namespace game {

RC_SCRIPT(crane);

int32_t crane::x = -1;
int32_t crane::z = -1;

void crane::resetOnLoad() {
  x = -1;
  z = -1;
}

void crane::reflect(rc::ClassInfo<crane>& c) {
  c.field("LR", &crane::LR)
      .field("Handle", &crane::Handle)
      .field("UD", &crane::UD)
      .field("buttons", &crane::buttons)
      .field("rait", &crane::rait)
      .field("bucket", &crane::bucket)
      .field("rccam", &crane::rccam)
      .field("cam", &crane::cam)
      .field("vehicle1", &crane::vehicle1)
      .field("vehicle2", &crane::vehicle2)
      .field("fade", &crane::fade)
      .field("pos", &crane::pos)
      .field("driection", &crane::driection)
      .field("canvas", &crane::canvas)
      .field("bajri", &crane::bajri)
      .field("game", &crane::game)
      .method("right", &crane::right)
      .method("left", &crane::left)
      .method("HandleUp", &crane::HandleUp)
      .method("Handledown", &crane::Handledown)
      .method("down", &crane::down)
      .method("up", &crane::up);
}

void crane::setUsable(int entry, bool usable) { buttons[entry]->require<rc::Button>().setInteractable(usable); }

// Only buttons entry 0 stays as the scene made it.
void crane::onStart() {
  setTimeScale(1);
  for (int entry : {4, 1, 2, 3, 5}) setUsable(entry, false);
}

void crane::up() {
  // Counted before the pick-up reads it: the first call takes `x` from -1 to 0, so `delayrait`
  // hides `rait[0]`.
  ++x;
  UD->setEnabled(true);
  UD->setBool("UD", false);
  setUsable(5, true);
}

void crane::right() {
  LR->setEnabled(true);
  LR->setBool("LR", false);
  setUsable(1, true);
  // Stays locked until `left` unlocks it again.
  setUsable(3, false);
}

void crane::HandleUp() {
  Handle->setEnabled(true);
  Handle->setBool("Handle", false);
  startSequence(delayrait());
  setUsable(2, true);
}

void crane::left() {
  LR->setBool("LR", true);
  setUsable(3, true);
}

void crane::Handledown() {
  Handle->setBool("Handle", true);
  setUsable(4, true);
}

void crane::down() {
  // Must come before `delay2` starts, because that sequence chooses its branch by `z`: 0 for the
  // first lowering, 1 for the second.
  ++z;
  UD->setBool("UD", true);
  startSequence(delay2());
  // Entry 0 is left out, so it can start the next cycle.
  for (int entry : {5, 4, 1, 2, 3}) setUsable(entry, false);
}

void crane::onContact(rc::GameObject& other) {
  if (other.tag() == "Comp") game->complete();
}

// The pick-up completes 2.5 s after the press, on the load `x` names then.
rc::TimedSequence crane::delayrait() {
  co_await rc::Wait(2.5);
  rait[x]->setActive(false);
  bucket[0]->setActive(true);
}

// The first lowering shows the first two loads; the second shows the last two and swaps the
// crane for the next vehicle behind the overlay.
rc::TimedSequence crane::delay2() {
  if (z == 0) {
    bucket[5]->setActive(true);
    co_await rc::Wait(4);
    bucket[5]->setActive(false);
    bucket[1]->setActive(true);
    bucket[2]->setActive(true);
  }
  // Ends the first lowering here; a `z` of 2 or more also leaves without doing anything.
  if (z != 1) co_return;
  bucket[5]->setActive(true);
  co_await rc::Wait(4);

  bucket[5]->setActive(false);
  bucket[3]->setActive(true);
  bucket[4]->setActive(true);
  fade->setActive(true);
  // Gives the overlay half a second on screen before the vehicles, canvases and cameras change
  // behind it.
  co_await rc::Wait(0.5);

  vehicle1->setActive(false);
  fade->setActive(false);
  canvas[0]->setActive(false);
  vehicle2->setActive(true);
  vehicle2->placeAt(*pos);
  driection->setActive(true);
  canvas[1]->setActive(true);
  rccam->setActive(true);
  cam->setActive(false);
  bajri[0]->setActive(true);
  bajri[1]->setActive(true);
}

}  // namespace game
