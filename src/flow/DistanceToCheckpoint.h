#pragma once
// Shows, every frame, how far this object is from a checkpoint: "Distance: 12.3 meters", in
// tenths rounded half away from zero (0.25 shows 0.3).
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class DistanceToCheckpoint : public rc::Script {
 public:
  rc::SceneObjectRef checkpoint;
  rc::Ref<rc::Text> distanceText;
  float distance = 0.0f;  // scene units, shown as meters

  void onFrame() override;

  static void reflect(rc::ClassInfo<DistanceToCheckpoint>& c);

 private:
  double shownTenths_ = -1.0;
  std::string shown_;  // the label as last written, formatted again only when the tenths change
};

}  // namespace game
