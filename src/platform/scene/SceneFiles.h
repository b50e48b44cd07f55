#pragma once
// The scene files of a folder (its build.json and <Name>.json files) as the engine's scene source.
#include <filesystem>
#include <memory>

#include "platform/core/SceneSource.h"

namespace rc {

// Reads `folder/build.json` now (throws SceneError when it is missing or bad); scene files are
// read when a scene is prepared.
std::unique_ptr<SceneSource> openSceneFolder(const std::filesystem::path& folder);

}  // namespace rc
