/*
 * Builds the fault messages for handles and lists that cannot be read, including the short type
 * names used in them, and does the bounds checks for list access.
 */
#include "platform/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rc {

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, so it is released with free, not delete. If it
  // fails, the raw name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  std::string s = status == 0 && name ? name.get() : type.name();
  size_t colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

void SceneObjectRef::missing() const {
  std::string who = label_ ? label_ : "reference";
  // A null id was never filled in; any other id that reaches here no longer resolves.
  raiseFault(id_.null() ? who + " is empty" : who + " refers to a destroyed object");
}

SceneObjectRef& ObjectList::operator[](int32_t index) {
  // Compared while still signed, so -1 faults here instead of becoming a huge size_t.
  if (index < 0 || index >= size()) outOfRange(index);
  return items_[static_cast<size_t>(index)];
}

const SceneObjectRef& ObjectList::operator[](int32_t index) const {
  if (index < 0 || index >= size()) outOfRange(index);
  return items_[static_cast<size_t>(index)];
}

void ObjectList::outOfRange(int32_t index) const {
  raiseFault(std::string(label_ ? label_ : "list") + "[" + std::to_string(index) + "] is outside the list of " +
             std::to_string(items_.size()) + " entries");
}

}  // namespace rc
