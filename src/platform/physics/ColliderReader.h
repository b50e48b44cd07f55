#pragma once
// The scene files' "collider" key (docs/scene-format.md, "Physics"). Registered explicitly by
// installPhysics, since a static registrar would be dropped by the linker; calling it again does
// nothing.
#include "platform/core/SceneValue.h"

namespace rc {

class ComponentContext;

void registerColliderReader();
void readCollider(const SceneJson& value, ComponentContext& context);

}  // namespace rc
