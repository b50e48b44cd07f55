/*
 * Walks the keys in time order and blends linearly inside the first segment that ends after s.
 */
#include "platform/anim/Motion.h"

namespace rc {

Vec3 sampleTrack(const std::vector<Key>& keys, Vec3 start, double s) {
  double t0 = 0.0;
  Vec3 v0 = start;
  for (const Key& k : keys) {
    if (s < k.t) {
      const double span = k.t - t0;
      // Keys at 1 and 3 with s = 2 give f = 0.5.
      const float f = span > 0.0 ? static_cast<float>((s - t0) / span) : 1.0f;
      return v0 + (k.value - v0) * f;
    }
    t0 = k.t;
    v0 = k.value;
  }
  return v0;
}

}  // namespace rc
