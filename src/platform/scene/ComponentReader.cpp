/*
 * Keeps the component readers by key and implements the typed reads with which a reader turns
 * scene values into numbers, vectors and colors. Registration writes the map and then rebuilds a
 * hash index over it; lookups go through that index alone. The typed reads check kind and range
 * first and report a bad value through the virtual fail(), which does not return, so the code
 * after a check can rely on the value's form.
 */
#include "platform/scene/ComponentReader.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/scene/ComponentRegistry.h"

namespace rc {
namespace scene {
namespace {

// The readers, and an open-addressed table over them: a load asks for the readers of thousands
// of components, and a key's length and ends tell the registered keys apart cheaply.
struct Registry {
  ReaderMap map;
  // The length is a power of two, so a mask picks the slot. A null key pointer marks a free slot.
  std::vector<std::pair<const std::string*, const ComponentReaderFn*>> slots;  // at most half full

  // The unsigned char casts keep bytes above 127 from counting as negative. For "image" this gives
  // 5 * 131 + 105 * 7 + 101 = 1491, which lands in slot 3 of 16.
  static size_t hash(std::string_view key) {
    return key.empty() ? 0
                       : key.size() * 131u + static_cast<unsigned char>(key[0]) * 7u + static_cast<unsigned char>(key.back());
  }
  // After each registration; the map's entries never move.
  void index() {
    // Nine readers need 18 slots, so n becomes 32. The free half is also what ends the probe loops
    // here and in find().
    size_t n = 16;
    while (n < map.size() * 2) n *= 2;
    slots.assign(n, {nullptr, nullptr});
    for (const auto& [key, reader] : map) {
      size_t at = hash(key) & (n - 1);
      while (slots[at].first) at = (at + 1) & (n - 1);
      slots[at] = {&key, &reader};
    }
  }
  const ComponentReaderFn* find(std::string_view key) const {
    // Starts at the key's home slot and steps on, wrapping at the end, until a free slot proves
    // the key absent. index() must have run before: with no slots at all, the mask and the first
    // read would be out of range.
    for (size_t at = hash(key) & (slots.size() - 1); slots[at].first; at = (at + 1) & (slots.size() - 1))
      if (*slots[at].first == key) return slots[at].second;
    return nullptr;
  }
};

// Function-local, so registrars in other static libraries may run before or after this file's
// own static initialisation.
Registry& registry() {
  static Registry r = [] {
    Registry made;
    addBuiltinReaders(made.map);
    made.index();
    // The slots point into the map's nodes, and these keep their addresses even if the map is
    // moved out of the lambda.
    return made;
  }();
  return r;
}

constexpr const char* kObjectKeys[] = {"name",     "tag",     "active", "position", "rotation",
                                       "children", "scripts", "prefab", "args",     "repeat"};

}  // namespace

const ComponentReaderFn* findComponentReader(std::string_view key) { return registry().find(key); }

bool isObjectKey(std::string_view key) {
  for (const char* k : kObjectKeys)
    if (key == k) return true;
  return false;
}

}  // namespace scene

bool registerComponentReader(const std::string& key, ComponentReaderFn reader) {
  if (key.empty() || scene::isObjectKey(key) || !reader) return false;
  scene::Registry& r = scene::registry();
  // A second registration of a key leaves the first reader in place, so the index needs no
  // rebuild.
  if (!r.map.emplace(key, std::move(reader)).second) return false;
  r.index();
  return true;
}

float ComponentContext::number(const SceneJson& v, const std::string& key) {
  if (!v.is_number()) fail(key, "expected a number");
  double d = numberOf(v);
  // Tested as a double, before the cast: 1e39 is finite as a double but beyond the largest float,
  // and converting it would be undefined.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) fail(key, "number out of range");
  return static_cast<float>(d);
}

int ComponentContext::integer(const SceneJson& v, const std::string& key) {
  if (!v.is_number_integer()) fail(key, "expected an integer");
  // Unsigned values are compared as unsigned, because 18446744073709551615 read as int64_t would
  // turn into -1 and pass.
  bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                     : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                           v.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) fail(key, "integer outside the 32-bit range");
  return static_cast<int>(v.get<int64_t>());
}

bool ComponentContext::boolean(const SceneJson& v, const std::string& key) {
  if (!v.is_boolean()) fail(key, "expected true or false");
  return v.get<bool>();
}

std::string ComponentContext::text(const SceneJson& v, const std::string& key) {
  if (!v.is_string()) fail(key, "expected a text");
  return v.get<std::string>();
}

namespace {

// A number that fits a float, as number() reads it; false for anything number() refuses.
inline bool fitsFloat(const SceneJson& x, float& out) {
  if (!x.is_number()) return false;
  const double d = numberOf(x);
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

// The element's key ("size[1]") is built only when it is at fault.
[[gnu::noinline]] float ComponentContext::badElement(const SceneJson& x, size_t i, const std::string& key) {
  // number() refuses just what fitsFloat() refused, so this call ends in its error message, now
  // with the index in the key.
  return number(x, key + "[" + std::to_string(i) + "]");
}

// The callers check the array's size first, so i is in range. f is read only after fitsFloat() has
// set it.
inline float ComponentContext::element(const SceneJson::array_t& a, size_t i, const std::string& key) {
  float f;
  return fitsFloat(a[i], f) ? f : badElement(a[i], i, key);
}

Vec2 ComponentContext::vec2(const SceneJson& v, const std::string& key) {
  if (!v.is_array() || v.size() != 2) fail(key, "expected [x, y]");
  const auto& a = v.get_ref<const SceneJson::array_t&>();
  return Vec2(element(a, 0, key), element(a, 1, key));
}

Vec3 ComponentContext::vec3(const SceneJson& v, const std::string& key) {
  if (!v.is_array() || v.size() != 3) fail(key, "expected [x, y, z]");
  const auto& a = v.get_ref<const SceneJson::array_t&>();
  return Vec3(element(a, 0, key), element(a, 1, key), element(a, 2, key));
}

Vec4 ComponentContext::color(const SceneJson& v, const std::string& key) {
  const char* expected = "expected a color \"#rrggbb\" or \"#rrggbbaa\"";
  if (!v.is_string()) fail(key, expected);
  const std::string& s = v.get_ref<const std::string&>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(key, expected);
  float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // "#ff8000" runs for i = 0 to 2 and gives 1.0, 128 / 255 (about 0.502) and 0.0, leaving alpha at
  // its preset 1. Nine characters add a fourth round, which sets alpha.
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
    if (hi < 0 || lo < 0) fail(key, expected);
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Vec4(c[0], c[1], c[2], c[3]);
}

void ComponentContext::onlyKeys(const SceneJson& v, const std::string& key,
                                std::initializer_list<const char*> allowed) {
  if (!v.is_object()) fail(key, "expected an object");
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    // Comparing first characters spares most full compares. An empty key is fine here, since [0]
    // of an empty std::string is the terminator.
    for (const char* a : allowed) known = known || (it.key()[0] == a[0] && it.key() == a);
    if (!known) unknownKey(key, it.key(), std::span<const char* const>(allowed.begin(), allowed.size()));
  }
}

void ComponentContext::unknownKey(const std::string& key, const std::string& member,
                                  std::span<const char* const> allowed, std::string_view also) {
  std::string list;
  for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
  if (!also.empty()) list += (list.empty() ? "" : ", ") + std::string(also);
  // An empty `key` means the member sits at the top, so it is named without a leading dot;
  // otherwise "collider" and "siz" become "collider.siz".
  fail(key.empty() ? member : key + "." + member,
       list.empty() ? std::string("unknown key; none are taken here") : "unknown key; expected one of " + list);
}

}  // namespace rc
