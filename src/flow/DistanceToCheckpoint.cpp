#include "flow/DistanceToCheckpoint.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <charconv>
#include <cmath>

namespace game {

RC_SCRIPT(DistanceToCheckpoint);

void DistanceToCheckpoint::reflect(rc::ClassInfo<DistanceToCheckpoint>& c) {
  c.field("checkpoint", &DistanceToCheckpoint::checkpoint)
      .field("distanceText", &DistanceToCheckpoint::distanceText)
      .field("distance", &DistanceToCheckpoint::distance);
}

// Height counts too: the straight line in all three axes.
void DistanceToCheckpoint::onFrame() {
  distance = glm::distance(checkpoint->position(), object().position());
  // A float times ten is exact in a double, so exact halves stay halves for std::round.
  const double tenths = std::round(static_cast<double>(distance) * 10.0);
  rc::Text& label = *distanceText;
  if (tenths == shownTenths_ && label.text() == shown_) return;
  shownTenths_ = tenths;
  if (tenths >= 0.0 && tenths < 1e15) {
    const auto t = static_cast<long long>(tenths);
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, t / 10).ptr;
    shown_.assign("Distance: ");
    shown_.append(digits, end);
    shown_ += '.';
    shown_ += static_cast<char>('0' + t % 10);
    shown_.append(" meters");
  } else {
    shown_ = fmt::format("Distance: {:.1f} meters", tenths / 10.0);
  }
  label.setText(shown_);
}

}  // namespace game
