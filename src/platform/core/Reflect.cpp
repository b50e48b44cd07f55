/*
 * Looks up reflected fields, methods and script classes, and creates scripts from their class
 * records. Registration files each record in two maps: the name map owns it and the type map holds
 * a plain pointer to the same record. A lookup that finds nothing gives a null pointer instead of
 * an error, so callers must test the result.
 */
#include "platform/core/Reflect.h"

#include <cstdio>
#include <cstdlib>

namespace rc {

const FieldInfo* ClassInfoBase::findField(const std::string& name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* ClassInfoBase::findMethod(const std::string& name) const {
  for (auto& m : methods_)
    if (m.name == name) return &m;
  return nullptr;
}

ClassRegistry& ClassRegistry::instance() {
  // Built on first use, because the RC_SCRIPT constants of other source files call this while they
  // are being initialised, in no fixed order.
  static ClassRegistry registry;
  return registry;
}

bool ClassRegistry::addInfo(std::type_index type, std::unique_ptr<ClassInfoBase> info) {
  // Scenes name scripts by class name, so two classes under one name is a build fault; replacing
  // the first would leave its type entry pointing at freed memory.
  if (byName_.count(info->name())) {
    std::fprintf(stderr, "roadcrew: two script classes are registered as \"%s\"\n", info->name().c_str());
    std::abort();
  }
  // Taken before the move, which leaves `info` empty.
  const ClassInfoBase* raw = info.get();
  byName_[info->name()] = std::move(info);
  byType_[type] = raw;
  return true;
}

const ClassInfoBase* ClassRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfoBase* ClassRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [name, info] : byName_) out.push_back(name);
  return out;
}

void ClassRegistry::resetClassStatesForLoad() const {
  for (auto& [name, info] : byName_)
    if (info->resetOnLoad) info->resetOnLoad();
}

std::unique_ptr<Script> ClassRegistry::create(const ClassInfoBase& info) const {
  auto s = info.create();
  // Set only after the constructor has run, so className() called inside a script's constructor
  // still gives an empty text.
  s->class_ = &info;
  return s;
}

void ClassRegistry::setClass(Script& script, const ClassInfoBase* info) { script.class_ = info; }

}  // namespace rc
