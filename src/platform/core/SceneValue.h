#pragma once
// The values of scene files as the loader reads, expands and keeps them: nlohmann-json's own
// type, only with its maps, lists and texts taken from small-block pools. A load makes tens of
// thousands of small values in a burst and frees them together when the scene goes, which costs
// the general allocator a quarter of the load. Sanitizer builds use the plain allocator, so that
// every value stays checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/BlockPools.h"

namespace rc {

// The order of std::less on texts (bytes compared as unsigned), without a call per comparison:
// keys are short and mostly differ in their first bytes.
struct KeyLess {
  using is_transparent = void;
  static bool less(std::string_view a, std::string_view b) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  }
  template <class A, class B>
    requires std::is_convertible_v<const A&, std::string_view> && std::is_convertible_v<const B&, std::string_view>
  bool operator()(const A& a, const B& b) const noexcept {
    return less(a, b);
  }
};

template <class Key, class Value, class Compare, class Allocator>
using SceneMap = std::map<Key, Value, KeyLess, Allocator>;

using SceneJson = nlohmann::basic_json<SceneMap, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                       ValueAllocator>;

// A number as get<double>() gives it, without the call: the loader reads thousands. Only for a
// value known to be a number.
inline double numberOf(const SceneJson& v) noexcept {
  switch (v.type()) {
    case SceneJson::value_t::number_integer:
      return static_cast<double>(*v.get_ptr<const SceneJson::number_integer_t*>());
    case SceneJson::value_t::number_unsigned:
      return static_cast<double>(*v.get_ptr<const SceneJson::number_unsigned_t*>());
    case SceneJson::value_t::number_float:
      return *v.get_ptr<const SceneJson::number_float_t*>();
    default:
      return 0.0;
  }
}

}  // namespace rc
