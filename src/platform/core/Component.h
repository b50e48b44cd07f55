#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/core/BlockPools.h"

namespace rc {

class Engine;
class GameObject;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;
  // A load makes components by the thousand and a scene's end frees them together. The virtual
  // destructor hands delete the size of the class made.
  static void* operator new(size_t bytes) { return detail::blockNew(bytes); }
  static void operator delete(void* p, size_t bytes) noexcept { detail::blockDelete(p, bytes); }
  static void* operator new(size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
  static void operator delete(void* p, size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

  GameObject& object() const { return *owner_; }
  Engine& engine() const;
  // The name the scene files and the trace use for this kind of component.
  virtual std::string typeName() const = 0;

  bool enabled() const { return enabled_; }
  bool isScript() const { return script_; }
  void setEnabled(bool enabled);
  // Counts every change of any component's enabled flag in the process, so what is read from
  // those flags can be kept until one changes.
  static uint64_t switchesSoFar() { return switches_; }

 protected:
  virtual void enabledChanged() {}

 private:
  friend class GameObject;
  friend class Script;
  GameObject* owner_ = nullptr;
  const std::type_info* type_ = nullptr;  // the most derived class, set when attached
  bool enabled_ = true;
  bool script_ = false;  // a Script: attaching one asks no dynamic_cast
  static inline uint64_t switches_ = 0;
};

}  // namespace rc
