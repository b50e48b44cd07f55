#pragma once
// Handles to scene objects, filled in by the scene loader. Reading through an empty or
// destroyed handle, or an index outside a list, raises a script fault; scripts never test them.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Fault.h"
#include "platform/core/GameObject.h"

namespace rc {

std::string demangledTypeName(const std::type_info& type);

class SceneObjectRef {
 public:
  SceneObjectRef() = default;
  SceneObjectRef(const GameObject& object) : id_(object.id()) {}  // NOLINT: implicit by design
  explicit SceneObjectRef(ObjectId id, const char* label = nullptr) : id_(id), label_(label) {}

  GameObject& get() const {
    if (GameObject* o = GameObject::find(id_)) return *o;
    missing();
  }
  GameObject* operator->() const { return &get(); }
  GameObject& operator*() const { return get(); }
  // nullptr when empty or destroyed; for engine code, not for scripts.
  GameObject* tryGet() const { return GameObject::find(id_); }

  ObjectId id() const { return id_; }
  // Names the field in fault lines ("fade is empty").
  void setLabel(const char* label) { label_ = label; }
  const char* label() const { return label_; }

 private:
  [[noreturn]] void missing() const;
  ObjectId id_;
  const char* label_ = nullptr;
};

class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(std::vector<SceneObjectRef> items, const char* label = nullptr)
      : items_(std::move(items)), label_(label) {}

  SceneObjectRef& operator[](int32_t index);
  const SceneObjectRef& operator[](int32_t index) const;
  int32_t size() const { return static_cast<int32_t>(items_.size()); }
  void push_back(SceneObjectRef ref) { items_.push_back(ref); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void setLabel(const char* label) { label_ = label; }
  const char* label() const { return label_; }

 private:
  [[noreturn]] void outOfRange(int32_t index) const;
  std::vector<SceneObjectRef> items_;
  const char* label_ = nullptr;
};

// A handle to a component or script of type T on a scene object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const T& component) : object_(component.object()) {}  // NOLINT: implicit by design
  explicit Ref(SceneObjectRef object) : object_(object) {}

  T& get() const {
    GameObject& o = object_.get();
    if (T* c = o.template get<T>()) return *c;
    raiseFault(std::string(object_.label() ? object_.label() : "reference") + ": object " + o.path() +
               " has no " + demangledTypeName(typeid(T)));
  }
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  T* tryGet() const {
    GameObject* o = object_.tryGet();
    return o ? o->template get<T>() : nullptr;
  }
  const SceneObjectRef& object() const { return object_; }
  SceneObjectRef& object() { return object_; }

 private:
  SceneObjectRef object_;
};

}  // namespace rc
