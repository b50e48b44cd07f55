#pragma once
// A scene object: name, tag, active flag, parent and ordered children, transform, components.
//
// Lifecycle (the one page on it; Engine.cpp drives it):
//  - An object is live when it and all its parents are active and it is part of the world
//    (a scene being loaded is not yet part of it).
//  - Becoming live, in tree order (parent first): systems are told, then every script of the
//    object, in component order, is registered and gets onEnable.
//  - Stopping being live, in tree order: systems are told, then every script has its timed
//    sequences ended (a step that is running finishes first) and gets onDisable.
//  - A script's onStart runs once, at the start of the first frame in which it is live, before
//    its first physics step or per-frame step.
//  - Destroying an object is deferred to a safe point of the frame; it first stops being live.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/BlockPools.h"
#include "platform/core/Math.h"

namespace rc {

class Component;
class Engine;
class Script;

struct ObjectId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 is the null id; generations are unique for the whole process
  bool null() const { return gen == 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();
  // A load makes objects by the thousand and a scene's end frees them together.
  static void* operator new(size_t bytes) { return detail::blockNew(bytes); }
  static void operator delete(void* p, size_t bytes) noexcept { detail::blockDelete(p, bytes); }

  // Resolves an id made anywhere in this process; nullptr once the object is destroyed.
  static GameObject* find(ObjectId id) {
    if (id.gen == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.gen == id.gen ? s.object : nullptr;
  }

  ObjectId id() const { return id_; }
  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  // "Parent/Child/Grandchild" from the root.
  std::string path() const;
  // path() == p, without building the path.
  bool hasPath(std::string_view p) const;

  bool activeSelf() const { return active_; }
  bool live() const { return live_; }
  void setActive(bool active);
  bool destroyed() const { return destroyPending_; }

  GameObject* parent() const { return parent_; }
  // Lists from the small-block pools: a load makes thousands.
  using ObjectList = std::vector<GameObject*, ValueAllocator<GameObject*>>;
  using ComponentList = std::vector<std::unique_ptr<Component>, ValueAllocator<std::unique_ptr<Component>>>;
  const ObjectList& children() const { return children_; }
  // Child by position; a script fault when there is no such child.
  GameObject& child(int index) const;
  // A descendant by relative path "A/B"; nullptr when absent.
  GameObject* findChild(std::string_view relativePath) const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat r);
  Vec3 position() const;
  Quat rotation() const;
  // Both in one walk up the parents, bit for bit what position() and rotation() give.
  void worldPose(Vec3& position, Quat& rotation) const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  // Sets the world position, then the world rotation, to the marker's (traced as one "placed").
  void placeAt(const GameObject& marker);
  // Bumped whenever a script or loader moves the object (not by physics), so bodies can teleport.
  uint32_t transformVersion() const { return transformVersion_; }
  // Counts every such move of any object in the process, so that a system can skip looking at
  // its objects while nothing has moved.
  static uint64_t movesSoFar() { return moves_; }
  // Goes up whenever an object is switched on or off or gains or loses a child, so what is read
  // from active flags and children (a task's tally) can be kept until it does.
  static uint64_t layoutChangesSoFar() { return layoutChanges_; }
  // For the physics layer: moves the object without counting as a teleport.
  void setPoseFromPhysics(Vec3 worldPosition, Quat worldRotation);

  // A class nothing derives from is found by its type alone, without a dynamic_cast. Our
  // programs link their classes statically, so each class has one type_info object.
  template <class T>
  T* get() const {
    if constexpr (std::is_final_v<T>) {
      for (auto& c : components_)
        if (&typeOf<T>(c.get()) == &typeid(T)) return static_cast<T*>(c.get());
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // The component, or a script fault naming the object when it has none.
  template <class T>
  T& require() const {
    if (T* t = get<T>()) return *t;
    missingComponent(typeid(T));
  }
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> component);
  const ComponentList& components() const { return components_; }

  bool survivesLoads() const { return survivesLoads_; }
  // Keeps this root object (and its children) through scene loads.
  void keepAcrossLoads();

 private:
  friend class Engine;
  GameObject(Engine& engine, std::string name);
  [[noreturn]] void missingComponent(const std::type_info& type) const;

  Engine* engine_;
  ObjectId id_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool live_ = false;
  bool inWorld_ = false;  // roots only: part of the running world
  bool survivesLoads_ = false;
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  ObjectList children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  uint32_t transformVersion_ = 0;
  // Every write of the local pose, physics' too; see poseAt.
  uint64_t poseVersion_ = 1;
  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  mutable uint64_t poseStamp_ = 0;
  mutable Pose pose_;
  const Pose& poseAt(uint64_t chain) const;
  uint64_t chainPoses() const;
  static inline uint64_t moves_ = 0;
  static inline uint64_t layoutChanges_ = 0;
  // Every object of the process, by id. Generations come from one process-wide counter, so an
  // id from a destroyed object (or an engine that is gone) never resolves to another object.
  struct Slot {
    GameObject* object = nullptr;
    uint32_t gen = 0;
  };
  static inline std::vector<Slot> slots_;
  static inline std::vector<uint32_t> freeSlots_;
  static inline uint32_t nextGen_ = 1;
  template <class T, class C>
  static const std::type_info& typeOf(const C* c) {
    return *c->type_;
  }
  ComponentList components_;
};

}  // namespace rc
