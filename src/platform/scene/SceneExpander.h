#pragma once
// Turns a parsed scene file into its SceneTree: checks every key and type the loader can check
// without building objects, expands prefab instances and repeats, and indexes names.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/SceneTree.h"

namespace rc::scene {

// Consumes `root` (values are moved out of it). Throws SceneError naming `file`.
std::shared_ptr<const SceneTree> expandScene(nlohmann::json& root, const std::string& file);

}  // namespace rc::scene
