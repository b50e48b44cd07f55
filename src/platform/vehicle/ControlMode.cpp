#include "platform/vehicle/ControlMode.h"

namespace rc {
namespace {
ControlMode& current() {
  static ControlMode mode = ControlMode::TouchButtons;
  return mode;
}
}  // namespace

ControlMode controlMode() { return current(); }
void setControlMode(ControlMode mode) { current() = mode; }

}  // namespace rc
