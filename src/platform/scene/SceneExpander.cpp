#include "platform/scene/SceneExpander.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLimits.h"
#include "platform/scene/SceneMessage.h"

namespace rc::scene {
namespace {

using json = SceneJson;
// Keys as views: looking one up compares lengths first and never measures a C string.
using namespace std::string_view_literals;

bool isIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Copies share what they do not change: a shared value stands for the value at an address. It is
// a NaN whose payload is that address, which costs no allocation (a binary json whose subtype
// holds it where an address does not fit). Text never parses to a NaN or to binary, and none
// leaves the expander: what a node keeps is settled first. The value shared lives as long as the
// tree and keeps its meaning: the only change it may see is being settled, which puts in what its
// own shared values stand for.
static_assert(sizeof(json::binary_t::subtype_type) >= sizeof(std::uintptr_t), "a subtype holds an address");
constexpr std::uint64_t kSharedNaN = 0x7ff8'0000'0000'0000u;
constexpr std::uint64_t kNaNPayload = 0x0000'ffff'ffff'ffffu;

// std::bit_cast, which the browser build's standard library lacks.
template <class To, class From>
To bitsAs(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

json share(const json& v) {
  const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&v));
  if (at <= kNaNPayload) return json(bitsAs<double>(kSharedNaN | at));
  return json::binary({}, at);
}

// Asked of nearly every value the expander looks at, so it stays inline.
[[gnu::always_inline]] inline const json* sharedTarget(const json& v) {
  switch (v.type()) {
    case json::value_t::number_float: {
      const auto bits = bitsAs<std::uint64_t>(v.get_ref<const json::number_float_t&>());
      if ((bits & ~kNaNPayload) != kSharedNaN || (bits & kNaNPayload) == 0) return nullptr;
      return reinterpret_cast<const json*>(static_cast<std::uintptr_t>(bits & kNaNPayload));
    }
    case json::value_t::binary:
      return reinterpret_cast<const json*>(static_cast<std::uintptr_t>(v.get_binary().subtype()));
    default:
      return nullptr;
  }
}

[[gnu::always_inline]] inline bool isShared(const json& v) { return sharedTarget(v) != nullptr; }

[[gnu::always_inline]] inline const json& real(const json& v) {
  const json* target = sharedTarget(v);
  return target ? *target : v;
}

// Every shared value inside `v` copied in, so that readers see plain values.
// Walks the containers directly: most values hold nothing shared, and only numbers and binaries
// can stand for a shared value.
void settle(json& v) {
  switch (v.type()) {
    case json::value_t::object:
      for (auto& member : v.get_ref<json::object_t&>()) settle(member.second);
      return;
    case json::value_t::array:
      for (json& e : v.get_ref<json::array_t&>()) settle(e);
      return;
    case json::value_t::number_float:
    case json::value_t::binary:
      if (const json* target = sharedTarget(v)) {
        v = *target;
        settle(v);
      }
      return;
    default:
      return;
  }
}

// Settling leaves a value's meaning as it is, so shared values are settled where they are.
const json& settled(const json& v) {
  settle(const_cast<json&>(v));
  return v;
}

// The same value, to the type and the bit: then a copy with it put in is the same copy.
bool sameValue(const json& a, const json& b) {
  if (&a == &b) return true;
  if (isShared(a) || isShared(b)) return isShared(a) && isShared(b) && &real(a) == &real(b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::object: {
      const auto& x = a.get_ref<const json::object_t&>();
      const auto& y = b.get_ref<const json::object_t&>();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), k = y.begin(); i != x.end(); ++i, ++k)
        if (i->first != k->first || !sameValue(i->second, k->second)) return false;
      return true;
    }
    case json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
      return true;
    }
    case json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
      return a == b;
  }
}

// Equal for any two values sameValue takes as the same.
std::uint64_t valueHash(const json& v) {
  auto mix = [](std::uint64_t h, std::uint64_t x) { return (h ^ x) * 0x100000001b3u + (h >> 29); };
  if (const json* target = sharedTarget(v)) return mix(0x9e3779b97f4a7c15u, reinterpret_cast<std::uintptr_t>(target));
  std::uint64_t h = mix(0xcbf29ce484222325u, static_cast<std::uint64_t>(v.type()));
  switch (v.type()) {
    case json::value_t::object:
      for (const auto& [key, value] : v.get_ref<const json::object_t&>())
        h = mix(mix(h, std::hash<std::string_view>()(key)), valueHash(value));
      return h;
    case json::value_t::array:
      for (const json& e : v.get_ref<const json::array_t&>()) h = mix(h, valueHash(e));
      return h;
    case json::value_t::string:
      return mix(h, std::hash<std::string_view>()(v.get_ref<const std::string&>()));
    case json::value_t::number_float:
      return mix(h, bitsAs<std::uint64_t>(v.get_ref<const json::number_float_t&>()));
    case json::value_t::number_integer:
      return mix(h, static_cast<std::uint64_t>(v.get_ref<const json::number_integer_t&>()));
    case json::value_t::number_unsigned:
      return mix(h, v.get_ref<const json::number_unsigned_t&>());
    case json::value_t::boolean:
      return mix(h, v.get_ref<const json::boolean_t&>() ? 1u : 0u);
    default:
      return h;
  }
}

// The same value, sharing what is structured in it.
json alias(const json& v) { return v.is_structured() ? share(v) : v; }

json shallow(const json& v);

// `v` made its own, one level deep, so that it can be changed.
json& owned(json& v) {
  if (isShared(v)) v = shallow(real(v));
  return v;
}

json shallow(const json& v) {
  if (v.is_object()) {
    json out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    for (auto& [key, value] : v.get_ref<const json::object_t&>()) members.emplace_hint(members.end(), key, alias(value));
    return out;
  }
  if (v.is_array()) {
    json out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    items.reserve(v.size());
    for (const json& e : v) items.push_back(alias(e));
    return out;
  }
  return v;
}

// quatFromEulerDegrees, which for no turn at all (+0 on every axis) is exactly the identity.
Quat turnOf(Vec3 degrees) {
  static const Vec3 none(0.0f);
  return std::memcmp(&degrees, &none, sizeof degrees) == 0 ? Quat(1.0f, 0.0f, 0.0f, 0.0f) : quatFromEulerDegrees(degrees);
}

// The keys an object itself takes; anything else names a component.
enum class ObjectKey { Name, Tag, Active, Position, Rotation, Children, Scripts, Args, Prefab, Repeat, Other };

// `k` is known to be as long as `word`: the comparison is a few loads, not a call.
template <size_t N>
bool is(std::string_view k, const char (&word)[N]) {
  return std::memcmp(k.data(), word, N - 1) == 0;
}

ObjectKey objectKey(std::string_view k) {
  using K = ObjectKey;
  switch (k.size()) {
    case 3: return is(k, "tag") ? K::Tag : K::Other;
    case 4: return is(k, "name") ? K::Name : is(k, "args") ? K::Args : K::Other;
    case 6: return is(k, "active") ? K::Active : is(k, "prefab") ? K::Prefab : is(k, "repeat") ? K::Repeat : K::Other;
    case 7: return is(k, "scripts") ? K::Scripts : K::Other;
    case 8: return is(k, "position") ? K::Position : is(k, "rotation") ? K::Rotation : is(k, "children") ? K::Children : K::Other;
    default: return K::Other;
  }
}

// The members "repeat" and "prefab" of an object, found in one walk over its keys.
template <class It>
struct Special {
  It repeat, prefab;
};
template <class Members>
Special<decltype(std::declval<Members&>().begin())> special(Members& members) {
  Special<decltype(members.begin())> s{members.end(), members.end()};
  for (auto it = members.begin(); it != members.end(); ++it) {
    const ObjectKey k = objectKey(it->first);
    if (k == ObjectKey::Repeat) s.repeat = it;
    else if (k == ObjectKey::Prefab) s.prefab = it;
  }
  return s;
}

std::string join(const std::string& path, const std::string& part) {
  return path.empty() ? part : path + "/" + part;
}

struct Prefab {
  const std::string* file = nullptr;  // where it was written
  const json* params = nullptr;  // an object of defaults; null marks a parameter that must be given
  const json* object = nullptr;
  // Its object has neither "prefab" nor "repeat": an instance reads it member by member.
  bool plain = false;
  std::vector<std::uint64_t> defaultHashes;  // of the parameters' defaults, in key order
};

// What a copy puts in: the parameters of a prefab instance, or the index of a repeated copy.
struct Substitution {
  struct Value {
    std::string_view name;
    const json* value;
    // Measured when first put in whole.
    mutable bool measured = false;
    mutable size_t size = 0;  // in budget units
    mutable int depth = 0;
  };
  const std::string* prefab = nullptr;
  std::vector<Value> params;  // by name
  std::uint64_t paramsHash = 0;  // of the values in order, so copies made before are told apart cheaply
  int64_t index = -1;
};

// What a prefab made of its object for some parameter values, and what making it spent.
template <class Result>
struct Made {
  std::vector<Substitution::Value> params;
  std::uint64_t paramsHash;
  Result result;
  size_t units;
};

class Expander {
 public:
  explicit Expander(const std::string& file) : file_(&file), tree_(std::make_shared<SceneTree>(file)) {}

  // The scene's own prefabs come first, then those of each included file; objects likewise.
  std::shared_ptr<const SceneTree> run(json& scene, std::vector<IncludedFile>& included) {
    const std::string* own = file_;
    json& root = tree_->keep(std::move(scene));
    checkShape(root);
    std::vector<uint32_t> fileIds;
    std::vector<json*> roots;
    for (IncludedFile& f : included) {
      file_ = &f.file;
      roots.push_back(&tree_->keep(std::move(f.root)));
      checkShape(*roots.back());
      fileIds.push_back(tree_->addFile(f.file));
    }
    file_ = own;
    if (auto p = root.find("prefabs"sv); p != root.end()) readPrefabs(*p);
    for (size_t k = 0; k < included.size(); ++k) {
      file_ = &included[k].file;
      if (auto p = roots[k]->find("prefabs"sv); p != roots[k]->end()) readPrefabs(*p);
    }
    file_ = own;
    readObjects(root);
    for (size_t k = 0; k < included.size(); ++k) {
      file_ = &included[k].file;
      tree_->useFile(fileIds[k]);
      readObjects(*roots[k]);
    }
    file_ = own;
    tree_->useFile(0);
    uint32_t dup = tree_->index();
    if (dup != kNoNode)
      throwSceneError(tree_->fileOf(dup), tree_->path(dup), "name",
                      tree_->nodes()[dup].parent == kNoNode ? "another root object has this name"
                                                            : "another child of " + tree_->path(tree_->nodes()[dup].parent) +
                                                                  " has this name");
    return tree_;
  }

 private:
  void checkShape(const json& root) const {
    if (!root.is_object()) fail("", "", "expected an object with \"prefabs\" and \"objects\"");
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "prefabs"sv && it.key() != "objects"sv) fail("", it.key(), "unknown key; expected prefabs or objects");
  }

  void readObjects(json& root) {
    if (auto o = root.find("objects"sv); o != root.end()) {
      if (!o->is_array()) fail("", "objects", "expected an array of objects");
      for (size_t i = 0; i < o->size(); ++i) object((*o)[i], Slot{kNoNode, "objects", i}, 1);
    }
  }

  [[noreturn]] void fail(const std::string& path, const std::string& key, const std::string& what) const {
    throwSceneError(*file_, path, key, what);
  }

  // Places for messages, turned into text only when one is given.
  struct Slot {  // an entry of "objects" or "children"
    uint32_t parent = kNoNode;
    const char* list = "objects";
    size_t index = 0;
  };
  struct Label {  // an object by its name when it has one yet, else by its slot
    Slot slot;
    std::string_view name;  // a text of the tree's, which outlives the expansion
  };
  struct At {  // a node made
    uint32_t node;
  };
  std::string parentPath(const Slot& s) const { return tree_->path(s.parent); }
  static std::string slotKey(const Slot& s) { return std::string(s.list) + "[" + std::to_string(s.index) + "]"; }
  std::string text(const Label& l) const { return join(parentPath(l.slot), l.name.empty() ? slotKey(l.slot) : std::string(l.name)); }
  [[noreturn]] void fail(const Label& l, const std::string& key, const std::string& what) const { fail(text(l), key, what); }
  [[noreturn]] void fail(At at, const std::string& key, const std::string& what) const {
    fail(tree_->path(at.node), key, what);
  }

  // --- prefabs

  void readPrefabs(const json& v) {
    if (!v.is_object()) fail("", "prefabs", "expected an object of prefabs by name");
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string key = "prefabs." + it.key();
      const json& p = it.value();
      if (!p.is_object()) fail("", key, "expected {\"params\": {...}, \"object\": {...}}");
      for (auto m = p.begin(); m != p.end(); ++m)
        if (m.key() != "params"sv && m.key() != "object"sv) fail("", key + "." + m.key(), "unknown key; expected params or object");
      Prefab prefab;
      auto obj = p.find("object"sv);
      if (obj == p.end()) fail("", key + ".object", "missing: the object the prefab stands for");
      if (!obj->is_object()) fail("", key + ".object", "expected an object");
      prefab.object = &*obj;
      const auto& keys = obj->get_ref<const json::object_t&>();
      const auto sp = special(keys);
      prefab.plain = sp.prefab == keys.end() && sp.repeat == keys.end();
      if (auto params = p.find("params"sv); params != p.end()) {
        if (!params->is_object()) fail("", key + ".params", "expected an object of parameters with their defaults");
        for (auto q = params->begin(); q != params->end(); ++q) {
          if (!isIdentifier(q.key()))
            fail("", key + ".params." + q.key(), "a parameter name is letters, digits and _, not starting with a digit");
          if (q.key() == "i"sv) fail("", key + ".params.i", "\"i\" is the repeat index; choose another name");
        }
        prefab.params = &*params;
        prefab.defaultHashes.reserve(params->size());
        for (const auto& [name, fallback] : params->get_ref<const json::object_t&>()) prefab.defaultHashes.push_back(valueHash(fallback));
      }
      prefab.file = file_;
      auto [at, added] = prefabs_.emplace(it.key(), prefab);
      if (!added) fail("", key, "a prefab of this name is already written in " + *at->second.file);
    }
  }

  // Arguments and parameters are both in key order, so each list is walked once.
  Substitution bind(const Prefab& p, const json& instance, const Label& label, const std::string& name) {
    Substitution s;
    static const json::object_t kNone;
    const json::object_t& params = p.params ? p.params->get_ref<const json::object_t&>() : kNone;
    const json::object_t* args = nullptr;
    if (auto a = instance.find("args"sv); a != instance.end()) {
      if (!real(*a).is_object()) fail(label, "args", "expected an object of parameter values");
      args = &real(*a).get_ref<const json::object_t&>();
      auto q = params.begin();
      for (const auto& [key, value] : *args) {
        while (q != params.end() && KeyLess::less(q->first, key)) ++q;
        if (q == params.end() || q->first != key)
          fail(label, "args." + key, "prefab " + name + " has no parameter \"" + key + "\"");
      }
    }
    s.params.reserve(params.size());
    json::object_t::const_iterator given;
    if (args) given = args->begin();
    const std::uint64_t* fallbackHash = p.defaultHashes.data();
    for (const auto& [key, fallback] : params) {
      const json* value = &fallback;
      if (args) {
        while (given != args->end() && KeyLess::less(given->first, key)) ++given;
        if (given != args->end() && given->first == key) value = &real(given->second);
      }
      if (value == &fallback && value->is_null())
        fail(label, "args", "prefab " + name + " needs the parameter \"" + key + "\"");
      s.params.push_back(Substitution::Value{key, value});
      s.paramsHash = s.paramsHash * 31u + (value == &fallback ? *fallbackHash : valueHash(*value));
      ++fallbackHash;
    }
    return s;
  }

  // Instances of a prefab with the same args object (repeated copies share theirs), or with none,
  // bind alike: the first binding serves them all.
  const Substitution& bound(const Prefab& p, const std::string& name, const json& inst, const Label& label) {
    const json* key = p.object;
    if (auto a = inst.find("args"sv); a != inst.end()) key = &real(*a);
    if (const size_t* at = bound_.find(key); at && bindings_[*at].first == &p) return bindings_[*at].second;
    Substitution s = bind(p, inst, label, name);
    s.prefab = &name;
    bound_.put(key, bindings_.size());
    return bindings_.emplace_back(&p, std::move(s)).second;
  }

  static void measure(const json& v, int depth, const Substitution::Value& m) {
    m.size += 1 + (v.is_string() ? v.get_ref<const std::string&>().size() / 16 : 0);
    m.depth = std::max(m.depth, depth);
    if (v.is_structured())
      for (auto& e : v) measure(real(e), depth + 1, m);
  }

  // --- copies with parameters or the repeat index put in

  void spend(size_t units) {
    spent_ += units;
    if (spent_ > kMaxExpandedValues)
      fail(copyWhere_, "", "prefabs and repeats make the scene larger than " + std::to_string(kMaxExpandedValues) + " values");
  }

  std::string copyKey() const {
    std::string k;
    for (auto& part : keyPath_) {
      if (auto* name = std::get_if<const std::string*>(&part))
        k += (k.empty() ? "" : ".") + **name;
      else
        k += "[" + std::to_string(std::get<size_t>(part)) + "]";
    }
    return k;
  }

  [[noreturn]] void failCopy(const Substitution& s, const std::string& what) const {
    fail(copyWhere_, copyKey(), s.prefab ? what + " (prefab " + *s.prefab + ")" : what);
  }

  // A repeat's index reaches into its object's children, but not into a child that repeats
  // itself: there `{i}` is that child's own index.
  json copy(const json& in, const Substitution& s, int depth) {
    const json& v = real(in);
    if (depth > kMaxValueDepth) failCopy(s, "values nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
    // Most of a copy is what it was: shared, at the same cost in budget as a copy.
    if (v.is_structured()) {
      const Shape sh = shape(v);
      const bool same = s.prefab ? sh.fixed : s.index >= 0 ? sh.noIndex : true;
      if (same && sh.pure && depth + sh.depth <= kMaxValueDepth) {
        spend(sh.units);
        return share(v);
      }
    }
    switch (v.type()) {
      case json::value_t::object: {
        spend(1);
        json out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        for (auto& [key, value] : v.get_ref<const json::object_t&>()) {
          keyPath_.emplace_back(&key);
          if (s.index >= 0 && key == "children"sv && real(value).is_array()) {
            const json& list = real(value);
            json kids = json::array();
            for (size_t i = 0; i < list.size(); ++i) {
              keyPath_.emplace_back(i);
              const json& kid = real(list[i]);
              kids.push_back(kid.is_object() && kid.contains("repeat"sv) ? copy(kid, none_, depth + 2) : copy(kid, s, depth + 2));
              keyPath_.pop_back();
            }
            members.emplace_hint(members.end(), key, std::move(kids));
          } else {
            members.emplace_hint(members.end(), key, copy(value, s, depth + 1));
          }
          keyPath_.pop_back();
        }
        return out;
      }
      case json::value_t::array: {
        spend(1);
        json out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        items.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          keyPath_.emplace_back(i);
          items.push_back(copy(v[i], s, depth + 1));
          keyPath_.pop_back();
        }
        return out;
      }
      case json::value_t::string:
        return copyString(v.get_ref<const std::string&>(), s, depth);
      default:
        spend(1);
        return v;
    }
  }

  // Of a value inside a prefab body (which stays where it is while the scene expands): whether
  // no text in it holds a '$', what copying it spends, and how deep it nests.
  // Also whether a repeat index changes it (no "{i}" in a text, no "$i"), and whether it holds a
  // shared value. The values looked at are never changed once copied.
  struct Shape {
    bool fixed = true;
    bool noIndex = true;
    bool pure = true;
    size_t units = 1;
    int depth = 0;
  };
  Shape shape(const json& v) {
    if (const Shape* known = shapes_.find(&v)) return *known;
    Shape out;
    for (const json& raw : v) {
      const json& e = real(raw);
      out.pure = out.pure && !isShared(raw);
      if (e.is_structured()) {
        const Shape c = shape(e);
        out.fixed = out.fixed && c.fixed;
        out.noIndex = out.noIndex && c.noIndex;
        out.pure = out.pure && c.pure;
        out.units += c.units;
        out.depth = std::max(out.depth, c.depth + 1);
      } else {
        out.depth = std::max(out.depth, 1);
        if (e.is_string()) {
          const std::string& t = e.get_ref<const std::string&>();
          out.fixed = out.fixed && t.find('$') == std::string::npos;
          out.noIndex = out.noIndex && t != "$i"sv && t.find("{i}") == std::string::npos;
          out.units += 1 + t.size() / 16;
        } else {
          out.units += 1;
        }
      }
    }
    shapes_.put(&v, out);
    return out;
  }

  // Facts about values by their address, open addressed: a load looks up thousands.
  template <class Fact>
  class AddressMap {
   public:
    const Fact* find(const json* v) const {
      if (slots_.empty()) return nullptr;
      for (size_t at = slot(v);; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at].first == v) return &slots_[at].second;
        if (!slots_[at].first) return nullptr;
      }
    }
    void put(const json* v, const Fact& shape) {
      if ((used_ + 1) * 2 > slots_.size()) grow();
      size_t at = slot(v);
      while (slots_[at].first && slots_[at].first != v) at = (at + 1) & (slots_.size() - 1);
      if (!slots_[at].first) ++used_;
      slots_[at] = {v, shape};
    }

   private:
    size_t slot(const json* v) const {
      return static_cast<size_t>((static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v)) * 0x9E3779B97F4A7C15u) >> shift_);
    }
    void grow() {
      std::vector<std::pair<const json*, Fact>> old = std::move(slots_);
      slots_.assign(old.empty() ? 256 : old.size() * 2, {nullptr, Fact{}});
      shift_ = 64 - std::countr_zero(slots_.size());
      used_ = 0;
      for (const auto& [v, shape] : old)
        if (v) put(v, shape);
    }
    std::vector<std::pair<const json*, Fact>> slots_;
    size_t used_ = 0;
    int shift_ = 64;
  };

  // A value that copies share, settled once: instances of a prefab read the same values again
  // and again, and settling leaves nothing to do the second time.
  const json& settledShared(const json& v) {
    if (!v.is_structured()) return settled(v);
    if (settled_.find(&v)) return v;
    settled(v);
    settled_.put(&v, true);
    return v;
  }

  json copyString(const std::string& text, const Substitution& s, int depth) {
    spend(1 + text.size() / 16);
    if (s.index >= 0) {
      if (text == "$i"sv) return json(s.index);
      if (text.find("{i}") == std::string::npos) return json(text);
      std::string out;
      const std::string index = std::to_string(s.index);
      for (size_t at = 0; at < text.size();) {
        size_t found = text.find("{i}", at);
        if (found == std::string::npos) {
          out.append(text, at, std::string::npos);
          break;
        }
        size_t end = found > at && text[found - 1] == '$' ? found - 1 : found;  // "${i}" reads as "{i}"
        out.append(text, at, end - at).append(index);
        at = found + 3;
      }
      spend(out.size() / 16);
      return json(std::move(out));
    }
    if (!s.prefab) return json(text);
    if (text.size() > 1 && text[0] == '$' && isIdentifier(std::string_view(text).substr(1))) {
      std::string_view name = std::string_view(text).substr(1);
      if (name == "i") return json(text);
      const Substitution::Value& v = param(s, name);
      if (!v.measured) {
        measure(*v.value, 0, v);
        v.measured = true;
      }
      if (depth + v.depth > kMaxValueDepth)
        failCopy(s, "values nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
      spend(v.size);
      if (v.value->is_structured() && shape(*v.value).pure) return share(*v.value);
      return *v.value;
    }
    if (text.find("${") == std::string::npos) return json(text);
    std::string out;
    for (size_t at = 0; at < text.size();) {
      size_t open = text.find("${", at);
      size_t close = open == std::string::npos ? std::string::npos : text.find('}', open + 2);
      if (close == std::string::npos) {
        out.append(text, at, std::string::npos);
        break;
      }
      std::string_view name = std::string_view(text).substr(open + 2, close - open - 2);
      if (!isIdentifier(name) || name == "i") {
        out.append(text, at, close + 1 - at);
      } else {
        out.append(text, at, open - at);
        out += paramText(s, name);
      }
      at = close + 1;
    }
    spend(out.size() / 16);
    return json(std::move(out));
  }

  const Substitution::Value& param(const Substitution& s, std::string_view name) const {
    auto it = std::lower_bound(s.params.begin(), s.params.end(), name,
                               [](const Substitution::Value& v, std::string_view n) { return KeyLess::less(v.name, n); });
    if (it == s.params.end() || it->name != name) failCopy(s, "unknown parameter \"" + std::string(name) + "\"");
    return *it;
  }

  std::string paramText(const Substitution& s, std::string_view name) const {
    const json& v = *param(s, name).value;
    switch (v.type()) {
      case json::value_t::string:
        return v.get<std::string>();
      case json::value_t::boolean:
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float:
        return v.dump();
      default:
        failCopy(s, "parameter \"" + std::string(name) + "\" is " + std::string(v.type_name()) + " and cannot go into a text");
    }
  }

  // --- objects

  // The object's name when it has one yet, else its place, for messages.
  static Label labelOf(const json& j, const Slot& slot) {
    auto n = j.find("name"sv);
    bool named = n != j.end() && n->is_string() && !n->get_ref<const std::string&>().empty();
    return Label{slot, named ? std::string_view(n->get_ref<const std::string&>()) : std::string_view()};
  }

  // One entry of "objects" or "children": repeats and prefab instances become plain objects.
  // A repeat written on an instance copies the instance, so `{i}` reaches the prefab through
  // its args; a repeat inside the prefab's object applies once the instance is expanded.
  void object(json& entry, const Slot& slot, int depth, Vec3 addPosition = Vec3(0.0f),
              Quat addRotation = Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    if (isShared(entry)) return shared(real(entry), slot, depth, addPosition, addRotation);
    json& j = entry;
    if (!j.is_object()) fail(parentPath(slot), slotKey(slot), "expected an object");
    if (depth > kMaxObjectDepth)
      fail(parentPath(slot), slotKey(slot), "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    const size_t stackBefore = prefabStack_.size();
    json* cur = &j;
    for (;;) {
      auto& members = cur->get_ref<json::object_t&>();
      const auto sp = special(members);
      if (sp.repeat != members.end()) {
        repeat(*cur, sp.repeat, slot, depth, addPosition, addRotation);
        prefabStack_.resize(stackBefore);
        return;
      }
      if (sp.prefab == members.end()) break;
      Instance made = instance(*cur, sp.prefab->second, slot);
      if (made.body) {
        plainInstance(*cur, *made.body, slot, depth, addPosition, addRotation);
        prefabStack_.resize(stackBefore);
        return;
      }
      cur = &tree_->keep(std::move(made.merged));
    }
    plain(*cur, slot, depth, addPosition, addRotation);
    prefabStack_.resize(stackBefore);
  }

  // An entry that copies share: read where it is when it is a plain object, else made its own.
  void shared(const json& entry, const Slot& slot, int depth, Vec3 addPosition, Quat addRotation) {
    const json& j = real(entry);
    if (!j.is_object()) return object(tree_->keep(shallow(j)), slot, depth, addPosition, addRotation);
    const auto& members = j.get_ref<const json::object_t&>();
    const auto sp = special(members);
    if (sp.repeat != members.end()) return object(tree_->keep(shallow(j)), slot, depth, addPosition, addRotation);
    // A shared entry in its own place means the same nodes every time: made once, then copied.
    static const Vec3 none(0.0f);
    static const Quat unturned(1.0f, 0.0f, 0.0f, 0.0f);
    const bool inPlace = std::memcmp(&addPosition, &none, sizeof none) == 0 && std::memcmp(&addRotation, &unturned, sizeof unturned) == 0;
    if (inPlace)
      if (const uint32_t* at = expanded_.find(&j); at && expandAgain(expandedList_[*at], slot, depth)) return;
    const uint32_t first = static_cast<uint32_t>(tree_->nodes().size());
    const size_t spentBefore = spent_, stackBefore = prefabStack_.size(), peakBefore = nestingPeak_, enteredBefore = entered_.size();
    nestingPeak_ = stackBefore;
    if (sp.prefab != members.end()) {
      object(tree_->keep(shallow(j)), slot, depth, addPosition, addRotation);
    } else {
      if (depth > kMaxObjectDepth)
        fail(parentPath(slot), slotKey(slot), "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      plain(j, slot, depth, addPosition, addRotation);
    }
    const size_t peak = nestingPeak_;
    nestingPeak_ = std::max(peakBefore, peak);
    if (inPlace && !expanded_.find(&j)) remember(j, first, spent_ - spentBefore, peak - stackBefore, enteredBefore);
  }

  // What a shared entry just made from node `first` on, so that its next use in its own place
  // copies it.
  void remember(const json& j, uint32_t first, size_t units, size_t nesting, size_t enteredBefore) {
    Expanded e;
    e.first = first;
    e.count = static_cast<uint32_t>(tree_->nodes().size()) - first;
    e.units = units;
    e.nesting = nesting;
    // A prefab whose object repeats makes several nodes side by side: those are made anew each time.
    if (e.count == 0) return;
    std::vector<int> level(e.count, 0);
    for (uint32_t k = 1; k < e.count; ++k) {
      const uint32_t parent = tree_->nodes()[first + k].parent;
      if (parent == kNoNode || parent < first) return;
      level[k] = level[parent - first] + 1;
      e.depth = std::max(e.depth, level[k]);
    }
    e.prefabs.assign(entered_.begin() + static_cast<std::ptrdiff_t>(enteredBefore), entered_.end());
    std::sort(e.prefabs.begin(), e.prefabs.end());
    e.prefabs.erase(std::unique(e.prefabs.begin(), e.prefabs.end()), e.prefabs.end());
    expanded_.put(&j, static_cast<uint32_t>(expandedList_.size()));
    expandedList_.push_back(std::move(e));
  }

  // The nodes a shared entry made, with their parts; what made them counted again. Where a limit
  // could be reached now that was not then, it is expanded again, so that it says where.
  struct Expanded {
    uint32_t first = 0, count = 0;
    size_t units = 0;
    int depth = 0;       // of its deepest node, below its first
    size_t nesting = 0;  // of prefab instances inside, over those it found open
    std::vector<const std::string*> prefabs;  // every prefab it opened
  };
  bool expandAgain(const Expanded& e, const Slot& slot, int depth) {
    if (depth + e.depth > kMaxObjectDepth || spent_ + e.units > kMaxExpandedValues ||
        tree_->nodes().size() + e.count > kMaxObjects || prefabStack_.size() + e.nesting >= static_cast<size_t>(kMaxPrefabNesting))
      return false;
    for (const std::string* p : e.prefabs)
      if (std::find(prefabStack_.begin(), prefabStack_.end(), p) != prefabStack_.end()) return false;
    spent_ += e.units;
    nestingPeak_ = std::max(nestingPeak_, prefabStack_.size() + e.nesting);
    entered_.insert(entered_.end(), e.prefabs.begin(), e.prefabs.end());
    const auto base = static_cast<uint32_t>(tree_->nodes().size());
    for (uint32_t k = 0; k < e.count; ++k) {
      const uint32_t from = e.first + k;
      const uint32_t parent = k == 0 ? slot.parent : base + (tree_->nodes()[from].parent - e.first);
      const uint32_t n = tree_->add(tree_->nodes()[from].name, parent);
      SceneNode& node = tree_->node(n);
      node.position = tree_->nodes()[from].position;
      node.rotation = tree_->nodes()[from].rotation;
      tree_->readAgain(from);
    }
    return true;
  }

  // The members of a prefab's object as an instance reads them, in key order: each the prefab's
  // own value where the parameters change nothing in it, else a copy with them put in.
  using BodyMembers = std::vector<std::pair<const std::string*, const json*>>;
  static const json* memberOf(const BodyMembers& body, std::string_view key) {
    for (const auto& [k, v] : body)
      if (*k == key) return v;
    return nullptr;
  }

  // The prefab's object with the parameters put in, to be read with the instance's keys over
  // it (`body`); or, when it is itself an instance or a repeat, made into an object of its own
  // (`merged`): the instance's own keys replace the prefab's, its children come after the prefab's.
  struct Instance {
    const BodyMembers* body = nullptr;
    json merged;
  };
  Instance instance(json& inst, const json& prefabName, const Slot& slot) {
    const Label label = labelOf(inst, slot);
    if (!prefabName.is_string()) fail(label, "prefab", "expected a prefab name");
    const std::string& name = prefabName.get_ref<const std::string&>();
    auto found = prefabs_.find(name);
    if (found == prefabs_.end()) fail(label, "prefab", "unknown prefab \"" + name + "\"");
    if (auto again = std::find(prefabStack_.begin(), prefabStack_.end(), &found->first); again != prefabStack_.end()) {
      std::string cycle;
      for (auto it = again; it != prefabStack_.end(); ++it) cycle += **it + " -> ";
      fail(label, "prefab", "prefab cycle: " + cycle + name);
    }
    nestingPeak_ = std::max(nestingPeak_, prefabStack_.size());
    entered_.push_back(&found->first);
    if (prefabStack_.size() >= static_cast<size_t>(kMaxPrefabNesting))
      fail(label, "prefab", "prefabs nest deeper than " + std::to_string(kMaxPrefabNesting) + " levels");
    const Substitution& params = bound(found->second, found->first, inst, label);
    copyWhere_ = label;
    keyPath_.clear();
    // Putting parameters in keeps the keys, so the prefab's own say what the copy will hold.
    if (found->second.plain) {
      const BodyMembers& body = bodyMembers(found->second, params);
      if (auto kids = inst.find("children"sv); kids != inst.end()) {
        if (!real(*kids).is_array()) fail(label, "children", "expected an array of objects");
        if (const json* its = memberOf(body, "children"); its && !its->is_null() && !its->is_array())
          fail(label, "children", "the children of prefab " + name + " are not an array");
      }
      prefabStack_.push_back(&found->first);
      return Instance{&body, json()};
    }
    const json made = bodyOf(found->second, params);
    const json& from = real(made);
    json body = shallow(from);
    for (auto it = inst.begin(); it != inst.end(); ++it) {
      const std::string& key = it.key();
      const ObjectKey kind = objectKey(key);
      if (kind == ObjectKey::Prefab || kind == ObjectKey::Args) continue;
      if (kind != ObjectKey::Children) {
        body[key] = std::move(it.value());
        continue;
      }
      if (!real(it.value()).is_array()) fail(label, "children", "expected an array of objects");
      json& kids = body["children"];
      if (kids.is_null()) kids = json::array();
      if (isShared(kids)) kids = shallow(real(kids));
      if (!kids.is_array()) fail(label, "children", "the children of prefab " + name + " are not an array");
      if (isShared(it.value()))
        for (const json& kid : real(it.value())) kids.push_back(alias(kid));
      else
        for (auto& kid : it.value()) kids.push_back(std::move(kid));
    }
    prefabStack_.push_back(&found->first);
    return Instance{nullptr, std::move(body)};
  }

  // Both bind the parameters of one prefab, so they are in the same order.
  static bool sameParams(const std::vector<Substitution::Value>& made, const Substitution& params) {
    for (auto a = made.begin(), b = params.params.begin(); a != made.end(); ++a, ++b)
      if (!sameValue(*a->value, *b->value)) return false;
    return true;
  }

  // A copy made before for the same values, its budget spent again; or nothing.
  template <class List>
  const typename List::value_type* madeBefore(const List& made, const Substitution& params) {
    for (const auto& m : made)
      if (m.paramsHash == params.paramsHash && sameParams(m.params, params)) {
        spend(m.units);
        return &m;
      }
    return nullptr;
  }

  // The prefab's object with the parameters put in: the same copy again for the same values.
  // A copy made again would spend the budget again, so reusing one does.
  json bodyOf(const Prefab& p, const Substitution& params) {
    std::vector<Made<const json*>>& made = made_[p.object];
    if (const auto* m = madeBefore(made, params)) return share(*m->result);
    const size_t before = spent_;
    json body = copy(*p.object, params, 0);
    if (isShared(body)) return body;
    made.push_back(Made<const json*>{params.params, params.paramsHash, &tree_->keep(std::move(body)), spent_ - before});
    return share(*made.back().result);
  }

  // bodyOf for a prefab read as its members: the same spending, member by member in key order as
  // the copy of the whole object goes, without making the object itself.
  const BodyMembers& bodyMembers(const Prefab& p, const Substitution& params) {
    const json& object = *p.object;
    if (const Shape sh = shape(object); sh.fixed && sh.pure && sh.depth <= kMaxValueDepth) {
      spend(sh.units);
      BodyMembers& whole = wholeBodies_[p.object];
      if (whole.empty())
        for (const auto& [key, value] : object.get_ref<const json::object_t&>()) whole.emplace_back(&key, &value);
      return whole;
    }
    std::deque<Made<BodyMembers>>& made = madeMembers_[p.object];
    if (const auto* m = madeBefore(made, params)) return m->result;
    const size_t before = spent_;
    spend(1);
    BodyMembers members;
    members.reserve(object.size());
    for (const auto& [key, value] : object.get_ref<const json::object_t&>()) {
      keyPath_.emplace_back(&key);
      json put = copy(value, params, 1);
      keyPath_.pop_back();
      members.emplace_back(&key, isShared(put) ? &real(put) : &tree_->keep(std::move(put)));
    }
    made.push_back(Made<BodyMembers>{params.params, params.paramsHash, std::move(members), spent_ - before});
    return made.back().result;
  }

  // `count` copies, each with its index put in, moved by i x offset and turned by i x rotation.
  void repeat(json& j, json::object_t::iterator rep, const Slot& slot, int depth, Vec3 addPosition, Quat addRotation) {
    const Label label = labelOf(j, slot);
    auto [count, offset, turn] = readRepeat(real(rep->second), label);
    auto name = j.find("name"sv);
    if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().find("{i}") == std::string::npos)
      fail(label, "name", "a repeated object needs {i} in its name");
    j.get_ref<json::object_t&>().erase(rep);
    for (int i = 0; i < count; ++i) {
      Substitution index;
      index.index = i;
      copyWhere_ = label;
      keyPath_.clear();
      json& one = tree_->keep(copy(j, index, 0));
      const float f = static_cast<float>(i);
      object(one, slot, depth, addPosition + offset * f, turnOf(turn * f) * addRotation);
    }
  }

  std::tuple<int, Vec3, Vec3> readRepeat(const json& r, const Label& label) {
    if (!r.is_object()) fail(label, "repeat", "expected {\"count\", \"offset\", \"rotation\"}");
    for (auto it = r.begin(); it != r.end(); ++it)
      if (it.key() != "count"sv && it.key() != "offset"sv && it.key() != "rotation"sv)
        fail(label, "repeat." + it.key(), "unknown key; expected count, offset or rotation");
    auto c = r.find("count"sv);
    if (c == r.end()) fail(label, "repeat.count", "missing");
    if (!c->is_number_integer() || (c->is_number_unsigned() ? c->get<uint64_t>() > static_cast<uint64_t>(kMaxRepeatCount)
                                                            : c->get<int64_t>() < 0 || c->get<int64_t>() > kMaxRepeatCount))
      fail(label, "repeat.count", "expected a whole number from 0 to " + std::to_string(kMaxRepeatCount));
    Vec3 offset(0.0f), turn(0.0f);
    if (auto o = r.find("offset"sv); o != r.end()) offset = vec3(real(*o), label, "repeat.offset");
    if (auto t = r.find("rotation"sv); t != r.end()) turn = vec3(real(*t), label, "repeat.rotation");
    return {c->get<int>(), offset, turn};
  }

  template <class Where>
  Vec3 vec3(const json& v, const Where& path, const std::string& key) const {
    if (!v.is_array() || v.size() != 3) fail(path, key, "expected [x, y, z]");
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
      const json& x = v[static_cast<size_t>(i)];
      auto k = [&] { return key + "[" + std::to_string(i) + "]"; };  // built only for a message
      if (!x.is_number() || isShared(x)) fail(path, k(), "expected a number");
      double d = numberOf(x);
      if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) fail(path, k(), "number out of range");
      out[i] = static_cast<float>(d);
    }
    return out;
  }

  // An object's children: its own list, or a prefab's followed by its instance's. Owned lists
  // are read as entries of this node's own; shared ones where they are.
  struct Kids {
    struct List {
      json* own = nullptr;
      const json* shared = nullptr;
    };
    List lists[2];
    int count = 0;
    template <class J>
    void add(J& v) {
      List& l = lists[count++];
      if constexpr (!std::is_const_v<J>) {
        if (!isShared(v)) {
          l.own = &v;
          return;
        }
      }
      l.shared = &real(v);
    }
  };

  // An object without prefab or repeat left: becomes one node, then its children.
  // `J` is json for an object this node owns, which may change; const json for one that copies
  // share, which holds no shared value.
  template <class J>
  void plain(J& j, const Slot& slot, int depth, Vec3 addPosition, Quat addRotation) {
    if constexpr (std::is_const_v<J>) {
      if (const uint32_t* before = reads_.find(&j)) return again(readList_[*before], slot, depth, addPosition, addRotation);
    }
    const json& cj = j;
    auto nm = cj.find("name"sv);
    const uint32_t n = addNode(nm == cj.end() ? nullptr : &*nm, slot);
    Vec3 position(0.0f), rotation(0.0f);
    Kids kids;
    for (auto it = j.begin(); it != j.end(); ++it) member(it.key(), it.value(), At{n}, position, rotation, kids);
    const Quat turn = turnOf(rotation);
    if constexpr (std::is_const_v<J>) {
      reads_.put(&j, static_cast<uint32_t>(readList_.size()));
      readList_.push_back(Read{n, position, turn, kids});
    }
    finish(n, kids, depth, position + addPosition, addRotation * turn);
  }

  // A shared object read before: what it held needs no second look, it only makes another node.
  // Taken by value, since the nodes below may add reads.
  struct Read {
    uint32_t node;  // the first node made from it
    Vec3 position;
    Quat turn;
    Kids kids;
  };
  void again(Read r, const Slot& slot, int depth, Vec3 addPosition, Quat addRotation) {
    checkRoom(slot);
    const uint32_t n = tree_->add(tree_->nodes()[r.node].name, slot.parent);
    tree_->readAgain(r.node);
    finish(n, r.kids, depth, r.position + addPosition, addRotation * r.turn);
  }

  void checkRoom(const Slot& slot) const {
    if (tree_->nodes().size() >= kMaxObjects)
      fail(parentPath(slot), slotKey(slot), "the scene has more than " + std::to_string(kMaxObjects) + " objects");
  }

  // A prefab instance read as the object it stands for, without making that object: the
  // instance's keys (but prefab and args) replace the prefab's, its children come after the
  // prefab's. Both key lists are in order, so members are read in the order of the merged object.
  void plainInstance(json& inst, const BodyMembers& body, const Slot& slot, int depth, Vec3 addPosition, Quat addRotation) {
    const json* nm = nullptr;
    if (auto own = inst.find("name"sv); own != inst.end()) nm = &*own;
    else nm = memberOf(body, "name");
    const uint32_t n = addNode(nm, slot);
    Vec3 position(0.0f), rotation(0.0f);
    Kids kids;
    auto b = body.begin();
    for (auto it = inst.begin(); it != inst.end(); ++it) {
      const std::string& key = it.key();
      const ObjectKey kind = objectKey(key);
      if (kind == ObjectKey::Prefab || kind == ObjectKey::Args) continue;
      for (; b != body.end() && KeyLess::less(*b->first, key); ++b) member(*b->first, *b->second, At{n}, position, rotation, kids);
      const bool both = b != body.end() && *b->first == key;
      if (kind == ObjectKey::Children) {
        if (both && !b->second->is_null()) kids.add(*b->second);
        kids.add(it.value());
      } else {
        member(key, it.value(), At{n}, position, rotation, kids);
      }
      if (both) ++b;
    }
    for (; b != body.end(); ++b) member(*b->first, *b->second, At{n}, position, rotation, kids);
    finish(n, kids, depth, position + addPosition, addRotation * turnOf(rotation));
  }

  uint32_t addNode(const json* nm, const Slot& slot) {
    checkRoom(slot);
    auto unnamed = [&] { return join(parentPath(slot), slotKey(slot)); };
    if (!nm) fail(unnamed(), "name", "missing");
    if (!nm->is_string()) fail(unnamed(), "name", "expected a text");
    const std::string& name = nm->get_ref<const std::string&>();
    if (name.empty()) fail(unnamed(), "name", "must not be empty");
    if (name.find('/') != std::string::npos) fail(unnamed(), "name", "must not contain '/'");
    if (name == "."sv || name == ".."sv) fail(unnamed(), "name", "\"" + name + "\" is kept for relative paths");
    return tree_->add(name, slot.parent);
  }

  template <class J>
  void member(const std::string& key, J& v, At path, Vec3& position, Vec3& rotation, Kids& kids) {
    const uint32_t n = path.node;
    const json& rv = real(v);
    const ObjectKey kind = objectKey(key);
    if (kind == ObjectKey::Name) {
    } else if (kind == ObjectKey::Tag) {
      if (!v.is_string()) fail(path, key, "expected a text");
      tree_->node(n).tag = rv.get<std::string>();
    } else if (kind == ObjectKey::Active) {
      if (!v.is_boolean()) fail(path, key, "expected true or false");
      tree_->node(n).active = rv.get<bool>();
    } else if (kind == ObjectKey::Position) {
      position = vec3(rv, path, key);
    } else if (kind == ObjectKey::Rotation) {
      rotation = vec3(rv, path, key);
    } else if (kind == ObjectKey::Children) {
      if (!rv.is_array()) fail(path, key, "expected an array of objects");
      kids.add(v);
    } else if (kind == ObjectKey::Scripts) {
      readScripts(v, n, path);
    } else if (kind == ObjectKey::Args) {
      fail(path, key, "only a prefab instance takes args");
    } else if (const ComponentReaderFn* reader = kind == ObjectKey::Other ? findComponentReader(key) : nullptr) {
      readComponent(key, reader, v, n, path);
    } else {
      fail(path, key, "unknown key");
    }
  }

  void finish(uint32_t n, const Kids& kids, int depth, Vec3 position, Quat rotation) {
    SceneNode& node = tree_->node(n);
    node.position = position;
    node.rotation = rotation;
    size_t index = 0;
    for (int k = 0; k < kids.count; ++k) {
      const Kids::List& l = kids.lists[k];
      if (l.own) {
        for (size_t i = 0; i < l.own->size(); ++i) object((*l.own)[i], Slot{n, "children", index++}, depth + 1);
      } else {
        for (size_t i = 0; i < l.shared->size(); ++i)
          shared((*l.shared)[i], Slot{n, "children", index++}, depth + 1, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
      }
    }
  }

  template <class J>
  void readComponent(const std::string& key, const ComponentReaderFn* reader, J& v, uint32_t n, At path) {
    const json& rv = real(v);
    if (!rv.is_object()) fail(path, key, "expected an object");
    ComponentDecl decl;
    decl.key = key;
    decl.reader = reader;
    auto e = rv.find("enabled"sv);
    if (e != rv.end()) {
      if (!e->is_boolean()) fail(path, key + ".enabled", "expected true or false");
      decl.enabled = e->get<bool>();
    }
    if constexpr (!std::is_const_v<J>) {
      if (!isShared(v)) {
        if (e != rv.end()) v.erase("enabled");
        decl.value = &settled(v);
        return tree_->addComponent(n, std::move(decl));
      }
    }
    if (e == rv.end()) {
      decl.value = &settledShared(rv);
    } else {
      json& own = tree_->keep(rv);
      own.erase("enabled");
      decl.value = &settled(own);
    }
    tree_->addComponent(n, std::move(decl));
  }

  // For values of this node's own: made its own and settled. Shared ones are read in place.
  static json& mine(json& v) { return owned(v); }
  static const json& mine(const json& v) { return real(v); }

  template <class J>
  void readScripts(J& list, uint32_t n, At path) {
    J& v = mine(list);
    if (!v.is_array()) fail(path, "scripts", "expected an array of {\"class\", \"fields\", \"enabled\"}");
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string key = "scripts[" + std::to_string(i) + "]";
      J& ms = mine(v[i]);
      const json& s = ms;
      if (!s.is_object()) fail(path, key, "expected {\"class\", \"fields\", \"enabled\"}");
      for (auto it = s.begin(); it != s.end(); ++it)
        if (it.key() != "class"sv && it.key() != "fields"sv && it.key() != "enabled"sv)
          fail(path, key + "." + it.key(), "unknown key; expected class, fields or enabled");
      auto cls = s.find("class"sv);
      if (cls == s.end()) fail(path, key + ".class", "missing");
      if (!cls->is_string()) fail(path, key + ".class", "expected a script class name");
      ScriptDecl decl;
      decl.info = ClassRegistry::instance().find(cls->get_ref<const std::string&>());
      if (!decl.info) fail(path, key + ".class", "unknown script class " + cls->get<std::string>());
      fields_.clear();
      if (auto e = s.find("enabled"sv); e != s.end()) {
        if (!e->is_boolean()) fail(path, key + ".enabled", "expected true or false");
        decl.enabled = e->get<bool>();
      }
      if (auto fs = ms.find("fields"sv); fs != ms.end()) {
        J& f = mine(*fs);
        if (!f.is_object()) fail(path, key + ".fields", "expected an object of field values");
        for (auto it = f.begin(); it != f.end(); ++it) {
          const FieldInfo* field = decl.info->findField(it.key());
          if (!field)
            fail(path, key + ".fields." + it.key(), "class " + decl.info->name() + " has no field \"" + it.key() + "\"");
          fields_.push_back({field, &settledShared(real(it.value()))});
        }
      }
      tree_->addScript(n, decl, fields_);
    }
  }

  const std::string* file_;  // the file being read, for messages
  std::shared_ptr<SceneTree> tree_;
  std::map<std::string, Prefab> prefabs_;
  std::vector<const std::string*> prefabStack_;  // names in prefabs_
  std::vector<FieldDecl> fields_;  // of the script being read
  const Substitution none_;
  size_t spent_ = 0;
  Label copyWhere_;
  std::vector<std::variant<const std::string*, size_t>> keyPath_;
  AddressMap<Shape> shapes_;
  AddressMap<bool> settled_;
  AddressMap<size_t> bound_;  // by args object, or the prefab's object for none: the place in bindings_
  std::deque<std::pair<const Prefab*, Substitution>> bindings_;
  AddressMap<uint32_t> expanded_;  // shared entries made into nodes in their own place: their place in expandedList_
  std::vector<Expanded> expandedList_;
  size_t nestingPeak_ = 0;                 // the most prefab instances open at once
  std::vector<const std::string*> entered_;  // every prefab instance opened, in order
  AddressMap<uint32_t> reads_;  // shared objects read into a node, by address: their place in readList_
  std::vector<Read> readList_;
  std::unordered_map<const json*, std::vector<Made<const json*>>> made_;        // by prefab object
  // A deque, since instances being read hold on to the members made for them.
  std::unordered_map<const json*, std::deque<Made<BodyMembers>>> madeMembers_;  // by prefab object
  std::unordered_map<const json*, BodyMembers> wholeBodies_;              // prefab objects read as they are
};

}  // namespace

std::shared_ptr<const SceneTree> expandScene(SceneJson& root, const std::string& file,
                                             std::vector<IncludedFile> included) {
  return Expander(file).run(root, included);
}

}  // namespace rc::scene
