/*
 * Turns member pointers into closures without a class type, so code that holds only a Script and
 * some JSON can read, write or call members of a concrete class. add() builds a ClassInfo, lets
 * the class's reflect() fill it, and hands it to the registry, which files it under name and type.
 * A FieldCodec picked by the member's type does the converting and reports bad input through the
 * FieldReader. The closures cast without a check, so a script must be an instance of the class
 * whose table is used.
 */
#pragma once
// Script classes declare their scene fields and public operations once, beside the class:
//
//   // Game.h:   static void reflect(rc::ClassInfo<Game>& c);
//   // Game.cpp: RC_SCRIPT(Game);
//   void Game::reflect(rc::ClassInfo<Game>& c) {
//     c.field("LevelSS", &Game::LevelSS).method("complete", &Game::complete);
//   }
//
// The same table serves the scene loader, button bindings and `--describe`.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneValue.h"
#include "platform/core/Script.h"

namespace rc {

// What a field needs from the scene loader while it is bound. `fail` throws the loader's
// error naming file, object path and key.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual ObjectId object(const SceneJson& value) = 0;
  virtual std::vector<ObjectId> objectList(const SceneJson& value) = 0;
  // The codecs rely on this not returning: after a failed check they have no else branch and would
  // go on to convert the bad value.
  [[noreturn]] virtual void fail(const std::string& message) = 0;
};

struct FieldInfo {
  std::string name;
  std::string kind;  // "int", "float", "bool", "text", "ints", "object", "list", "ref:<Type>"
  std::function<void(Script&, const SceneJson&, FieldReader&)> load;
  std::function<nlohmann::json(const Script&)> save;
};

struct MethodInfo {
  std::string name;
  // When false, `call` ignores its integer argument, so a caller may pass any number.
  bool takesInt = false;
  std::function<void(Script&, int32_t)> call;
};

class ClassInfoBase {
 public:
  virtual ~ClassInfoBase() = default;
  const std::string& name() const { return name_; }
  virtual std::unique_ptr<Script> create() const = 0;
  virtual bool isInstance(const Script& s) const = 0;
  // The result points into `fields_`, so a later field() call may invalidate it. The registry
  // hands out records as const, which keeps the tables fixed after registration.
  const FieldInfo* findField(const std::string& name) const;
  const MethodInfo* findMethod(const std::string& name) const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<MethodInfo>& methods() const { return methods_; }
  // A class's `static void resetOnLoad()`, when it has one: its class-wide state starts
  // afresh on every scene load (docs/decisions.md).
  void (*resetOnLoad)() = nullptr;
  // The class itself, and which of the per-frame hooks it overrides (Script::Hooks).
  const std::type_info* type = nullptr;
  uint8_t hooks = Script::kAllHooks;

 protected:
  std::string name_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

namespace detail {
template <class V>
struct FieldCodec;  // specialised per supported field type below
}

template <class T>
class ClassInfo final : public ClassInfoBase {
 public:
  explicit ClassInfo(std::string name) { name_ = std::move(name); }
  std::unique_ptr<Script> create() const override { return std::make_unique<T>(); }
  // The dynamic cast also accepts classes derived from T, not just T itself.
  bool isInstance(const Script& s) const override { return dynamic_cast<const T*>(&s) != nullptr; }

  template <class V>
  ClassInfo& field(const char* fieldName, V T::*member) {
    using Codec = detail::FieldCodec<V>;
    FieldInfo f;
    f.name = fieldName;
    f.kind = Codec::kind();
    // The closure keeps the `fieldName` pointer and not a copy of the text, so the characters must
    // outlive the record; a string literal does.
    f.load = [member, fieldName](Script& s, const SceneJson& j, FieldReader& r) {
      Codec::load(static_cast<T&>(s).*member, j, r, fieldName);
    };
    f.save = [member](const Script& s) { return Codec::save(static_cast<const T&>(s).*member); };
    fields_.push_back(std::move(f));
    return *this;
  }

  // The method may return anything; the closure drops the result.
  template <class R>
  ClassInfo& method(const char* methodName, R (T::*fn)()) {
    methods_.push_back({methodName, false, [fn](Script& s, int32_t) { (static_cast<T&>(s).*fn)(); }});
    return *this;
  }
  template <class R>
  ClassInfo& method(const char* methodName, R (T::*fn)(int32_t)) {
    methods_.push_back({methodName, true, [fn](Script& s, int32_t a) { (static_cast<T&>(s).*fn)(a); }});
    return *this;
  }
};

class ClassRegistry {
 public:
  static ClassRegistry& instance();

  template <class T>
  bool add(const char* name) {
    auto info = std::make_unique<ClassInfo<T>>(name);
    T::reflect(*info);
    // An inherited static resetOnLoad is found here as well, not only one the class declares
    // itself.
    if constexpr (requires { T::resetOnLoad(); }) info->resetOnLoad = &T::resetOnLoad;
    // A hook the class does not override names Script's own, which does nothing.
    using Hook = void (Script::*)();
    info->type = &typeid(T);
    // The type of &T::onFrame names the class that declares the function, so an override in a
    // class between Script and T counts too. A class overriding onFrame and onLateStep gets 1 | 0
    // | 4 = 5. The overrides must be accessible from here, or this does not compile.
    info->hooks = static_cast<uint8_t>((std::is_same_v<decltype(&T::onFrame), Hook> ? 0 : Script::kFrameHook) |
                                       (std::is_same_v<decltype(&T::onPhysicsStep), Hook> ? 0 : Script::kPhysicsHook) |
                                       (std::is_same_v<decltype(&T::onLateStep), Hook> ? 0 : Script::kLateHook));
    return addInfo(std::type_index(typeid(T)), std::move(info));
  }
  const ClassInfoBase* find(const std::string& name) const;
  const ClassInfoBase* find(std::type_index type) const;
  std::vector<std::string> names() const;
  // Every registered class's resetOnLoad; the engine calls this once per scene load.
  void resetClassStatesForLoad() const;
  // Creates a registered script and remembers its class on it.
  std::unique_ptr<Script> create(const ClassInfoBase& info) const;
  static void setClass(Script& script, const ClassInfoBase* info);

 private:
  bool addInfo(std::type_index type, std::unique_ptr<ClassInfoBase> info);
  std::map<std::string, std::unique_ptr<ClassInfoBase>> byName_;
  // Points at records owned by `byName_`; entries are not removed from either map, so the pointers
  // last as long as the registry.
  std::map<std::type_index, const ClassInfoBase*> byType_;
};

// Registers the class as a side effect of initialising a constant that nobody reads. Use it in one
// source file per class, since a second registration of the name aborts in addInfo. The argument
// is pasted into an identifier, so it must be a plain name without a namespace.
#define RC_SCRIPT(Class) \
  [[maybe_unused]] static const bool rc_script_registered_##Class = ::rc::ClassRegistry::instance().add<Class>(#Class)

namespace detail {

// Gives an empty text when the id no longer leads to an object, so saving a stale reference does
// not fail.
inline std::string objectPath(ObjectId id) {
  GameObject* o = GameObject::find(id);
  return o ? o->path() : std::string();
}

template <>
struct FieldCodec<int32_t> {
  static std::string kind() { return "int"; }
  static void load(int32_t& v, const SceneJson& j, FieldReader& r, const char*) {
    if (!j.is_number_integer()) r.fail("expected an integer");
    // Tested before the signed conversion, which would wrap huge values: 18446744073709551615
    // would become -1 and pass the range check below.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
      r.fail("integer outside the 32-bit range");
    auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) r.fail("integer outside the 32-bit range");
    v = static_cast<int32_t>(x);
  }
  static nlohmann::json save(int32_t v) { return v; }
};
template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static void load(float& v, const SceneJson& j, FieldReader& r, const char*) {
    if (!j.is_number()) r.fail("expected a number");
    // Written as a negated comparison so that NaN fails too. A value such as 1e39 is a valid
    // double but is refused here, as FLT_MAX is about 3.4e38. Integers count as numbers, so 3
    // loads as 3.0.
    if (!(std::abs(j.get<double>()) <= FLT_MAX)) r.fail("number outside the float range");
    v = j.get<float>();
  }
  static nlohmann::json save(float v) { return v; }
};
template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  static void load(bool& v, const SceneJson& j, FieldReader& r, const char*) {
    if (!j.is_boolean()) r.fail("expected true or false");
    v = j.get<bool>();
  }
  static nlohmann::json save(bool v) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "text"; }
  static void load(std::string& v, const SceneJson& j, FieldReader& r, const char*) {
    if (!j.is_string()) r.fail("expected a text");
    v = j.get<std::string>();
  }
  static nlohmann::json save(const std::string& v) { return v; }
};
template <>
struct FieldCodec<std::vector<int32_t>> {
  static std::string kind() { return "ints"; }
  static void load(std::vector<int32_t>& v, const SceneJson& j, FieldReader& r, const char* n) {
    if (!j.is_array()) r.fail("expected an array of integers");
    // The scene's array replaces whatever the constructor put there. The elements go through the
    // int32_t codec, so a fraction or an out-of-range element fails the whole field.
    v.clear();
    for (auto& e : j) {
      int32_t x = 0;
      FieldCodec<int32_t>::load(x, e, r, n);
      v.push_back(x);
    }
  }
  static nlohmann::json save(const std::vector<int32_t>& v) { return v; }
};
template <>
struct FieldCodec<SceneObjectRef> {
  static std::string kind() { return "object"; }
  static void load(SceneObjectRef& v, const SceneJson& j, FieldReader& r, const char* n) {
    // JSON null is a valid value and gives a reference with a null id that still carries the field
    // name.
    v = SceneObjectRef(j.is_null() ? ObjectId{} : r.object(j), n);
  }
  static nlohmann::json save(const SceneObjectRef& v) {
    // A null id is written as null, while an id whose object is gone is written as an empty text.
    return v.id().null() ? nlohmann::json(nullptr) : nlohmann::json(objectPath(v.id()));
  }
};
template <>
struct FieldCodec<ObjectList> {
  static std::string kind() { return "list"; }
  static void load(ObjectList& v, const SceneJson& j, FieldReader& r, const char* n) {
    // Collected apart from `v`, so the old list stays untouched if objectList throws.
    std::vector<SceneObjectRef> items;
    for (ObjectId id : r.objectList(j)) items.emplace_back(id, n);
    v = ObjectList(std::move(items), n);
  }
  static nlohmann::json save(const ObjectList& v) {
    auto a = nlohmann::json::array();
    for (auto& e : v) a.push_back(objectPath(e.id()));
    return a;
  }
};
template <class C>
struct FieldCodec<Ref<C>> {
  static std::string kind() { return "ref:" + demangledTypeName(typeid(C)); }
  static void load(Ref<C>& v, const SceneJson& j, FieldReader& r, const char* n) {
    if (j.is_null()) {
      v = Ref<C>(SceneObjectRef(ObjectId{}, n));
      return;
    }
    ObjectId id = r.object(j);
    GameObject* o = GameObject::find(id);
    // Checks the component while loading, so a reference to the wrong kind of object is reported
    // with its field and not at first use. The target's components must therefore exist before
    // fields are bound.
    if (!o || !o->get<C>()) r.fail("object " + objectPath(id) + " has no " + demangledTypeName(typeid(C)));
    v = Ref<C>(SceneObjectRef(id, n));
  }
  static nlohmann::json save(const Ref<C>& v) { return FieldCodec<SceneObjectRef>::save(v.object()); }
};

}  // namespace detail
}  // namespace rc
