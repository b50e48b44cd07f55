#pragma once
// What the engine needs from the scene-file reader (platform/scene implements it).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

class Engine;
class GameObject;

// A scene file that cannot be loaded. The message names the file, the object path and the key.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  // Creates the scene's root objects, outside the running world, with their components and
  // fields. Throws SceneError; the engine then discards what was made and keeps the old scene.
  virtual void instantiate(Engine& engine, std::vector<GameObject*>& roots) = 0;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Scene names in build order; the position is the build index.
  virtual const std::vector<std::string>& buildList() const = 0;
  // Reads and checks the scene file completely; throws SceneError.
  virtual std::unique_ptr<PreparedScene> prepare(const std::string& name) = 0;
};

}  // namespace rc
