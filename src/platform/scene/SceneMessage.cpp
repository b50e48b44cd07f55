/*
 * Joins the parts of a scene error into one line and throws it as a SceneError.
 */
#include "platform/scene/SceneMessage.h"

namespace rc::scene {

std::string sceneMessage(const std::string& file, const std::string& path, const std::string& key,
                         const std::string& what) {
  std::string m = file;
  // With an empty path and the key "mass", "a.json" becomes "a.json: mass: ".
  for (const std::string* part : {&path, &key})
    if (!part->empty()) m += ": " + *part;
  return m + ": " + what;
}

void throwSceneError(const std::string& file, const std::string& path, const std::string& key,
                     const std::string& what) {
  throw SceneError(sceneMessage(file, path, key, what));
}

}  // namespace rc::scene
