#pragma once
// A keyframed motion of an animator: what one parameter value (or the default) plays.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rc {

// Local position (metres) or local rotation (Euler degrees, interpolated per angle, so a swing
// past 180 degrees is written as it turns).
enum class Channel { Position, Rotation };

struct Key {
  double t;  // seconds from the start of the motion
  Vec3 value;
};

struct Track {
  ObjectId part;
  Channel channel;
  std::vector<Key> keys;  // at least one, times rising
};

struct Motion {
  std::optional<std::string> param;  // none: the default motion
  bool value = true;
  double duration = 0.0;  // the motion owns its parts until then; the last key holds
  std::vector<Track> tracks;
};

// The value of a track `s` seconds into its motion. The pose the part had when the motion
// started is an implicit key at time 0 (a key at time 0 replaces it); values move linearly
// between keys and hold the last one.
Vec3 sampleTrack(const std::vector<Key>& keys, Vec3 start, double s);

}  // namespace rc
