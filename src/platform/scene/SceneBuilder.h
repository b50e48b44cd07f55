#pragma once
// Builds a checked SceneTree into staged objects: components through their readers, scripts
// with their fields, then the work readers deferred until every object exists.
#include <vector>

#include "platform/scene/SceneTree.h"

namespace rc {
class Engine;
class GameObject;
}  // namespace rc

namespace rc::scene {

// Every root made is in `roots` as soon as it exists, so the engine can discard them all when
// this throws SceneError.
void buildScene(const SceneTree& tree, Engine& engine, std::vector<GameObject*>& roots);

}  // namespace rc::scene
