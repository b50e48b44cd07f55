#pragma once
// Engine folders add their own component keys to scene files here (animator, collider, vehicle).
// A reader runs while the scene is being built, off-world: it adds its component to the object.
// References to other objects resolve once every object of the scene exists.
// Every component key takes "enabled": the loader reads it and applies it to the components the
// reader added, so a reader never sees it. The context stays valid until its deferred work ran.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/SceneValue.h"

namespace rc {

class ComponentContext {
 public:
  virtual ~ComponentContext() = default;
  virtual GameObject& object() = 0;
  // Throws the loader's error, naming file, object path and `key` (e.g. "animator.motions[2].param").
  [[noreturn]] virtual void fail(const std::string& key, const std::string& message) = 0;
  // Runs `work` after every object of the scene exists; `resolve` turns a path (absolute or
  // "./relative" to this object) into an object, failing with `key` when there is none.
  using Resolver = std::function<GameObject&(const SceneJson& path, const std::string& key)>;
  virtual void afterObjects(std::function<void(const Resolver& resolve)> work) = 0;

  // What a scene may hold of the things that cost time every frame (limits in SceneLimits.h).
  enum class Budget { RigidBodies, Colliders, MeshTriangles, Vehicles, Wheels };
  // Counts `n` more for this scene; past the limit the load fails at `key`, naming the limit.
  virtual void count(Budget what, size_t n, std::string_view key) = 0;

  // Typed reads with the loader's error messages; `key` is the full key for the message.
  float number(const SceneJson& v, const std::string& key);
  int integer(const SceneJson& v, const std::string& key);
  bool boolean(const SceneJson& v, const std::string& key);
  std::string text(const SceneJson& v, const std::string& key);
  Vec2 vec2(const SceneJson& v, const std::string& key);
  Vec3 vec3(const SceneJson& v, const std::string& key);
  Vec4 color(const SceneJson& v, const std::string& key);
  // Fails on any key of the object `v` that is not in `allowed`; fails when v is not an object.
  void onlyKeys(const SceneJson& v, const std::string& key, std::initializer_list<const char*> allowed);
  // The failure of onlyKeys (through fail): `member` of `key` is none of `allowed`, then `also`.
  void unknownKey(const std::string& key, const std::string& member, std::span<const char* const> allowed,
                  std::string_view also = {});

 private:
  float element(const SceneJson::array_t& a, size_t i, const std::string& key);
  float badElement(const SceneJson& x, size_t i, const std::string& key);
};

using ComponentReaderFn = std::function<void(const SceneJson& value, ComponentContext& context)>;

// `key` is the object key in scene files ("animator"). Registration happens at start-up through
// a static registrar in the folder that owns the component; a key can be registered once.
bool registerComponentReader(const std::string& key, ComponentReaderFn reader);

}  // namespace rc
