/*
 * Compares the engine's control mode with SteeringWheel and switches one object on and the other
 * off; any other mode counts as buttons.
 */
#include "platform/ui/ControlModeMark.h"

#include "platform/vehicle/ControlMode.h"

namespace rc {

RC_SCRIPT(ControlModeMark);

void ControlModeMark::reflect(ClassInfo<ControlModeMark>& c) {
  c.field("wheel", &ControlModeMark::wheel).field("buttons", &ControlModeMark::buttons);
}

void ControlModeMark::onFrame() {
  const bool onWheel = controlMode(engine()) == ControlMode::SteeringWheel;
  wheel->setActive(onWheel);
  buttons->setActive(!onWheel);
}

}  // namespace rc
