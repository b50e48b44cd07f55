/*
 * Turns the nodes of a SceneTree into staged objects of the engine, with their components, scripts
 * and field values. Builder::run works in passes over the whole tree, because a path in a field or
 * in deferred work may point at an object that comes later in the tree. Component readers see only
 * a NodeContext, which passes errors, budgets and deferred work on to the Builder with its node's
 * number. Errors from reading leave as scene errors that name file, object path and key, and the
 * trace stays muted until the build ends, however it ends.
 */
#include "platform/scene/SceneBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/scene/SceneLimits.h"
#include "platform/scene/SceneMessage.h"

namespace rc::scene {
namespace {

using json = SceneJson;

// A key for messages ("scripts[0].fields.roads[3].each"), put together only when one is given:
// the parent's key or `head`, then "[index]" when there is one, then `tail`.
struct MessageKey {
  static constexpr size_t kNoIndex = SIZE_MAX;
  // Borrowed, like the text views: the parent key and the strings must outlive this key, which is
  // why keys are passed down the call stack and not stored for later.
  const MessageKey* parent = nullptr;
  std::string_view head;
  size_t index = kNoIndex;
  std::string_view tail;

  MessageKey(std::string_view whole) : head(whole) {}  // a key given whole
  MessageKey(std::string_view head_, size_t index_, std::string_view tail_) : head(head_), index(index_), tail(tail_) {}
  MessageKey(const MessageKey* parent_, size_t index_, std::string_view tail_ = {}) : parent(parent_), index(index_), tail(tail_) {}

  // Recurses to the outermost key first. "scripts" with index 0 and tail ".fields.", then a child
  // with tail "roads", then one with index 3, then one with tail ".each" give
  // "scripts[0].fields.roads[3].each". `head` counts only in a key without a parent.
  std::string text() const {
    std::string k = parent ? parent->text() : std::string(head);
    if (index != kNoIndex) k += "[" + std::to_string(index) + "]";
    k += tail;
    return k;
  }
};

class Builder;

// What one object's readers talk to. Deferred work may keep a reference to it, so it must stay at
// one address until run() is done.
class NodeContext final : public ComponentContext {
 public:
  NodeContext(Builder& builder, uint32_t node, GameObject& object) : builder_(builder), node_(node), object_(object) {}
  GameObject& object() override { return object_; }
  [[noreturn]] void fail(const std::string& key, const std::string& message) override;
  void afterObjects(std::function<void(const Resolver& resolve)> work) override;
  void count(Budget what, size_t n, std::string_view key) override;

 private:
  Builder& builder_;
  uint32_t node_;
  GameObject& object_;
};

// Good for one run: the object table, the budgets and the list total build up over a single scene.
class Builder {
 public:
  Builder(const SceneTree& tree, Engine& engine) : tree_(tree), engine_(engine) {}

  // 1. objects, 2. components and scripts, 3. script fields, 4. deferred component work.
  void run(std::vector<GameObject*>& roots) {
    const auto& nodes = tree_.nodes();
    objects_.resize(nodes.size(), nullptr);
    // Each object's lists made at their size: a load grows thousands of them otherwise.
    std::vector<uint32_t> children(nodes.size(), 0);
    size_t withComponents = 0, scriptCount = 0;
    for (const SceneNode& n : nodes) {
      if (n.parent != kNoNode) ++children[n.parent];
      // Counts the nodes by the same test that later decides whether a context is made, so the
      // reserved room is exactly enough and contexts_ never reallocates.
      withComponents += n.componentCount != 0;
      scriptCount += n.scriptCount;
    }
    // Relies on the tree listing a parent before its children: objects_[n.parent] is still null
    // until the parent's own turn has passed.
    for (uint32_t i = 0; i < nodes.size(); ++i) {
      const SceneNode& n = nodes[i];
      GameObject& o = engine_.createStaged(n.name, n.parent == kNoNode ? nullptr : objects_[n.parent], children[i],
                                           n.componentCount + n.scriptCount);
      if (n.parent == kNoNode) roots.push_back(&o);
      objects_[i] = &o;
      if (!n.tag.empty()) o.setTag(n.tag);
      o.setLocalPosition(n.position);
      o.setLocalRotation(n.rotation);
      if (!n.active) o.setActive(false);
    }
    struct Made {
      // Not owned; the object holds the script once it is attached.
      Script* script;
      uint32_t node;
      size_t index;  // in the object's "scripts"
    };
    std::vector<Made> scripts;
    scripts.reserve(scriptCount);
    contexts_.reserve(withComponents);  // never more: readers' deferred work holds on to them
    for (uint32_t i = 0; i < nodes.size(); ++i) {
      GameObject& o = *objects_[i];
      if (nodes[i].componentCount != 0) {
        contexts_.emplace_back(*this, i, o);
        NodeContext& context = contexts_.back();
        for (const ComponentDecl& c : tree_.components(i)) addComponent(context, i, o, c);
      }
      const auto decls = tree_.scripts(i);
      for (size_t k = 0; k < decls.size(); ++k) {
        const ScriptDecl& s = decls[k];
        std::unique_ptr<Script> owned = ClassRegistry::instance().create(*s.info);
        // Taken before the move, which leaves `owned` empty.
        Script& script = *owned;
        o.attach(std::move(owned));
        if (!s.enabled) script.setEnabled(false);
        scripts.push_back({&script, i, k});
      }
    }
    // Fields wait until every object has its components and scripts, so a load that follows a
    // reference finds the target's object made.
    for (const Made& m : scripts) loadFields(*m.script, tree_.scripts(m.node)[m.index], m.node, m.index);
    for (size_t k = 0; k < deferred_.size(); ++k) {  // by index: deferred work may defer more
      const uint32_t node = deferred_[k].node;
      ComponentContext::Resolver resolver = [this, node](const json& path, const std::string& key) -> GameObject& {
        return *objects_[resolve(path, node, MessageKey(key))];
      };
      // Moved out before it runs: work that defers more grows deferred_, and a reallocation would
      // otherwise move the function away while it is executing. The node number is copied for the
      // same reason.
      std::function<void(const ComponentContext::Resolver&)> work = std::move(deferred_[k].work);
      guarded(node, MessageKey(*deferred_[k].key), [&] { work(resolver); });
    }
  }

  [[noreturn]] void fail(uint32_t node, const std::string& key, const std::string& what) const {
    throwSceneError(tree_.fileOf(node), tree_.path(node), key, what);
  }
  [[noreturn]] void fail(uint32_t node, const MessageKey& key, const std::string& what) const { fail(node, key.text(), what); }

  void defer(uint32_t node, std::function<void(const ComponentContext::Resolver&)> work) {
    deferred_.push_back({node, currentKey_, std::move(work)});
  }

  uint32_t resolve(const json& path, uint32_t from, const MessageKey& key) const {
    if (!path.is_string()) fail(from, key, "expected an object path");
    return resolve(std::string_view(path.get_ref<const std::string&>()), from, key);
  }
  // Returns an index that is valid in objects_, or throws with the reason the tree wrote into
  // `why`.
  uint32_t resolve(std::string_view path, uint32_t from, const MessageKey& key) const {
    std::string why;
    uint32_t found = tree_.resolve(path, from, why);
    if (found == kNoNode) fail(from, key, why);
    return found;
  }

  // Usable only once the first pass has filled objects_, which holds for both script fields and
  // deferred work.
  ObjectId objectAt(const json& path, uint32_t from, const MessageKey& key) const {
    return objects_[resolve(path, from, key)]->id();
  }

  // An entry is either a path, giving one id, or an object with a pattern, giving `count` ids. The
  // order of the entries is kept, and an object named twice appears twice.
  std::vector<ObjectId> objectList(const json& v, uint32_t from, const MessageKey& key) {
    if (!v.is_array()) fail(from, key, "expected an array of object paths");
    std::vector<ObjectId> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const json& e = v[i];
      const MessageKey entry(&key, i);
      if (!e.is_object()) {
        // Charged before the path is resolved, so the scene's limit stops an overlong list early.
        take(from, entry, 1);
        out.push_back(objectAt(e, from, entry));
        continue;
      }
      // {"each": "Roads/Piece{i}", "count": 17, "from": 0}
      for (auto it = e.begin(); it != e.end(); ++it)
        if (it.key() != "each" && it.key() != "count" && it.key() != "from")
          fail(from, entry.text() + "." + it.key(), "unknown key; expected each, count or from");
      auto each = e.find("each");
      const MessageKey eachKey(&entry, MessageKey::kNoIndex, ".each");
      if (each == e.end() || !each->is_string()) fail(from, eachKey, "expected a path with {i}");
      const std::string& pattern = each->get_ref<const std::string&>();
      size_t at = pattern.find("{i}");
      if (at == std::string::npos) fail(from, eachKey, "the path needs {i} where the index goes");
      auto count = e.find("count");
      const MessageKey countKey(&entry, MessageKey::kNoIndex, ".count");
      if (count == e.end()) fail(from, countKey, "missing");
      int64_t n = wholeNumber(*count, from, countKey, 0, kMaxRepeatCount);
      int64_t first = 0;
      // The upper bound leaves room for the largest count, so first + n stays within 32 bits.
      if (auto f = e.find("from"); f != e.end()) first = wholeNumber(*f, from, MessageKey(&entry, MessageKey::kNoIndex, ".from"), 0, INT32_MAX - kMaxRepeatCount);
      // The whole count is charged at once, before the first path is built. A count of 0 is
      // allowed and adds nothing.
      take(from, entry, static_cast<size_t>(n));
      std::string p;
      for (int64_t k = first; k < first + n; ++k) {
        p = pattern;
        // Replaces every {i}, not just the first: "Roads/Piece{i}" with count 17 and from 0 yields
        // Roads/Piece0 to Roads/Piece16. The search goes on behind the inserted digits.
        for (size_t pos = p.find("{i}"); pos != std::string::npos; pos = p.find("{i}", pos)) {
          const std::string index = std::to_string(k);
          p.replace(pos, 3, index);
          pos += index.size();
        }
        out.push_back(objects_[resolve(std::string_view(p), from, eachKey)]->id());
      }
    }
    return out;
  }

  void count(uint32_t node, ComponentContext::Budget what, size_t n, std::string_view key) {
    struct Limit {
      size_t max;
      const char* what;
    };
    // Rows stand in the order of ComponentContext::Budget, whose value is the index here and in
    // counts_. A new budget needs a row here and a larger counts_.
    static constexpr Limit kLimits[] = {{kMaxRigidBodies, "rigid bodies"},
                                        {kMaxColliders, "colliders"},
                                        {kMaxMeshTriangles, "mesh collider triangles"},
                                        {kMaxVehicles, "vehicles"},
                                        {kMaxWheels, "vehicle wheels"}};
    const auto i = static_cast<size_t>(what);
    counts_[i] += n;
    // The total already includes the new items, so reaching the limit exactly is still accepted.
    if (counts_[i] > kLimits[i].max)
      fail(node, std::string(key),
           "the scene has more than " + std::to_string(kLimits[i].max) + " " + kLimits[i].what +
               " (the limit keeps a frame's physics bounded)");
  }

 private:
  struct Deferred {
    uint32_t node;
    const std::string* key;  // the tree's
    std::function<void(const ComponentContext::Resolver&)> work;
  };

  // Anything but a SceneError that a reader or field lets out still names where it happened.
  template <class F>
  void guarded(uint32_t node, const MessageKey& key, F&& f) {
    try {
      f();
    } catch (const SceneError&) {
      // It already names its place, so it passes unchanged and is not wrapped in a second
      // location.
      throw;
    } catch (const std::exception& e) {
      fail(node, key, e.what());
    }
  }

  void addComponent(NodeContext& context, uint32_t node, GameObject& o, const ComponentDecl& c) {
    // With two components present and one added by the reader, only index 2 is disabled below.
    // This rests on new components going to the end of the list.
    const size_t before = o.components().size();
    // Set before the reader runs, so that work it defers is reported under this component's key.
    currentKey_ = &c.key;
    guarded(node, MessageKey(c.key), [&] { (*c.reader)(*c.value, context); });
    if (!c.enabled)
      for (size_t k = before; k < o.components().size(); ++k) o.components()[k]->setEnabled(false);
  }

  class Fields final : public FieldReader {
   public:
    Fields(Builder& b, uint32_t node) : b_(b), node_(node) {}
    // Changed before each field is loaded, so one reader serves all fields of a script and its
    // errors name the current one.
    MessageKey key{std::string_view()};
    ObjectId object(const json& value) override { return b_.objectAt(value, node_, key); }
    std::vector<ObjectId> objectList(const json& value) override { return b_.objectList(value, node_, key); }
    [[noreturn]] void fail(const std::string& message) override { b_.fail(node_, key, message); }

   private:
    Builder& b_;
    uint32_t node_;
  };

  void loadFields(Script& script, const ScriptDecl& decl, uint32_t node, size_t index) {
    if (decl.fieldCount == 0) return;
    Fields reader(*this, node);
    // Must outlive the loop, since reader.key keeps a pointer to it.
    const MessageKey prefix("scripts", index, ".fields.");
    for (const FieldDecl& f : tree_.fields(decl)) {
      reader.key = MessageKey(&prefix, MessageKey::kNoIndex, f.field->name);
      guarded(node, reader.key, [&] { f.field->load(script, *f.value, reader); });
    }
  }

  int64_t wholeNumber(const json& v, uint32_t node, const MessageKey& key, int64_t min, int64_t max) const {
    // Values above max are ruled out as unsigned first, because the int64_t reads after it could
    // wrap to a negative number. max must not be negative, or its cast would make it huge.
    bool ok = v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max)) &&
              v.get<int64_t>() >= min && v.get<int64_t>() <= max;
    if (!ok) fail(node, key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v.get<int64_t>();
  }

  void take(uint32_t node, const MessageKey& key, size_t entries) {
    // One total for all lists of the scene, not one for each list.
    listEntries_ += entries;
    if (listEntries_ > kMaxListEntries)
      fail(node, key, "object lists of the scene hold more than " + std::to_string(kMaxListEntries) + " entries");
  }

  const SceneTree& tree_;
  Engine& engine_;
  // Indexed by node number, the same numbering the tree uses.
  std::vector<GameObject*> objects_;
  std::vector<NodeContext> contexts_;
  std::vector<Deferred> deferred_;
  // Points at a static string from the start, so defer() never stores a null key.
  const std::string* currentKey_ = &kNoKey;
  static inline const std::string kNoKey;
  size_t listEntries_ = 0;
  size_t counts_[5] = {};  // by ComponentContext::Budget
};

// This and the next two are defined here because they call Builder, which is only declared where
// NodeContext stands.
void NodeContext::fail(const std::string& key, const std::string& message) { builder_.fail(node_, key, message); }

void NodeContext::count(Budget what, size_t n, std::string_view key) { builder_.count(node_, what, n, key); }

void NodeContext::afterObjects(std::function<void(const Resolver& resolve)> work) {
  builder_.defer(node_, std::move(work));
}

// Staged objects get their first values here; the trace records changes, so it waits.
class TraceMute {
 public:
  // The earlier state is read before muting and put back at the end, so a trace that was already
  // muted stays so. The destructor also runs when the build throws.
  explicit TraceMute(Trace& t) : trace_(t), was_(t.muted()) { trace_.setMuted(true); }
  ~TraceMute() { trace_.setMuted(was_); }
  TraceMute(const TraceMute&) = delete;
  TraceMute& operator=(const TraceMute&) = delete;

 private:
  Trace& trace_;
  bool was_;
};

}  // namespace

// Appends to `roots` without clearing it. The roots are added during the first pass, so after an
// error in a later one they are already in the list.
void buildScene(const SceneTree& tree, Engine& engine, std::vector<GameObject*>& roots) {
  TraceMute mute(engine.trace());
  // The Builder is a temporary: its contexts and any remaining deferred work are gone when this
  // statement ends, before the trace is restored.
  Builder(tree, engine).run(roots);
}

}  // namespace rc::scene
