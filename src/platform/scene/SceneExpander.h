#pragma once
// Turns a parsed scene file into its SceneTree: checks every key and type the loader can check
// without building objects, expands prefab instances and repeats, and indexes names.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneTree.h"

namespace rc::scene {

// A file the scene includes: its prefabs and objects join the scene's own, in order.
struct IncludedFile {
  std::string file;  // as messages show it
  SceneJson root;
};

// Consumes `root` and the included files: the tree keeps them, and its nodes share their values
// where expanding changed nothing. Throws SceneError naming the file at fault.
std::shared_ptr<const SceneTree> expandScene(SceneJson& root, const std::string& file,
                                             std::vector<IncludedFile> included = {});

}  // namespace rc::scene
