#pragma once
// The scene files' "collider" key (docs/scene-format.md, "Physics"). Registered explicitly by
// installPhysics, since a static registrar would be dropped by the linker; calling it again does
// nothing.
#include <nlohmann/json.hpp>

namespace rc {

class ComponentContext;

void registerColliderReader();
void readCollider(const nlohmann::json& value, ComponentContext& context);

}  // namespace rc
