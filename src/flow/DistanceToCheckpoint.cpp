#include "flow/DistanceToCheckpoint.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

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
  distanceText->setText("Distance: " + fmt::format("{:.1f}", distance) + " meters");
}

}  // namespace game
