#include "flow/DistanceToCheckpoint.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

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
    // Put together on the stack and copied once: the label changes on most frames of a drive.
    static constexpr std::string_view kHead = "Distance: ", kTail = " meters";
    const auto t = static_cast<long long>(tenths);
    char line[64];
    char* end = std::copy(kHead.begin(), kHead.end(), line);
    end = std::to_chars(end, line + 32, t / 10).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + t % 10);
    end = std::copy(kTail.begin(), kTail.end(), end);
    shown_.assign(line, end);
  } else {
    shown_ = fmt::format("Distance: {:.1f} meters", tenths / 10.0);
  }
  label.setText(shown_);
}

}  // namespace game
