#pragma once
// Scene errors read "<file>: <object path>: <key>: <what>"; an empty path or key is left out.
#include <string>

#include "platform/core/SceneSource.h"

namespace rc::scene {

std::string sceneMessage(const std::string& file, const std::string& path, const std::string& key,
                         const std::string& what);

[[noreturn]] void throwSceneError(const std::string& file, const std::string& path, const std::string& key,
                                  const std::string& what);

}  // namespace rc::scene
