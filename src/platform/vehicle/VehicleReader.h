#pragma once
// The scene files' "vehicle" key (docs/scene-format.md, "Physics"). Registered explicitly by
// installVehicles, since a static registrar would be dropped by the linker; calling it again
// does nothing.
#include "platform/core/SceneValue.h"

namespace rc {

class ComponentContext;

void registerVehicleReader();
void readVehicle(const SceneJson& value, ComponentContext& context);

}  // namespace rc
