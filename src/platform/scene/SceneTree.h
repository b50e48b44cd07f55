#pragma once
// A scene file once read and checked: every prefab and repeat expanded into plain objects, in
// tree order (a parent before its children). It is immutable, so a cached tree serves many loads.
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/ComponentReader.h"

namespace rc {
class ClassInfoBase;
struct FieldInfo;
}  // namespace rc

namespace rc::scene {

inline constexpr uint32_t kNoNode = UINT32_MAX;

struct ComponentDecl {
  std::string key;
  const ComponentReaderFn* reader = nullptr;
  const SceneJson* value = nullptr;  // without "enabled"; the tree keeps it
  bool enabled = true;
};

struct FieldDecl {
  const FieldInfo* field = nullptr;
  const SceneJson* value = nullptr;  // the tree keeps it
};

struct ScriptDecl {
  const ClassInfoBase* info = nullptr;
  uint32_t firstField = 0;  // in the tree's fields, fieldCount of them
  uint32_t fieldCount = 0;
  bool enabled = true;
};

struct SceneNode {
  std::string name;
  std::string tag;
  bool active = true;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  uint32_t parent = kNoNode;
  // The node's components and scripts lie side by side in the tree's lists.
  uint32_t firstComponent = 0, componentCount = 0;
  uint32_t firstScript = 0, scriptCount = 0;
  uint32_t file = 0;  // which of the tree's files the object was written in
};

class SceneTree {
 public:
  explicit SceneTree(std::string file) : files_{std::move(file)} {}
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  const std::string& file() const { return files_.front(); }
  // The file an object was written in: the scene's own, or one it includes.
  const std::string& fileOf(uint32_t node) const {
    return node < nodes_.size() ? files_[nodes_[node].file] : files_.front();
  }
  const std::vector<SceneNode>& nodes() const { return nodes_; }
  const std::vector<uint32_t>& roots() const { return roots_; }
  std::span<const ComponentDecl> components(uint32_t node) const {
    const SceneNode& n = nodes_[node];
    return {components_.data() + n.firstComponent, n.componentCount};
  }
  std::span<const ScriptDecl> scripts(uint32_t node) const {
    const SceneNode& n = nodes_[node];
    return {scripts_.data() + n.firstScript, n.scriptCount};
  }
  std::span<const FieldDecl> fields(const ScriptDecl& script) const {
    return {fields_.data() + script.firstField, script.fieldCount};
  }
  std::string path(uint32_t node) const;

  // While expanding: files read after the scene's own, and the one new nodes come from.
  uint32_t addFile(std::string file) {
    files_.push_back(std::move(file));
    return static_cast<uint32_t>(files_.size() - 1);
  }
  void useFile(uint32_t file) { currentFile_ = file; }
  // While expanding: a new node under `parent` (kNoNode for a root).
  uint32_t add(std::string name, uint32_t parent);
  SceneNode& node(uint32_t index) { return nodes_[index]; }
  // While expanding: what the node being read (the last one added) holds.
  void addComponent(uint32_t node, ComponentDecl decl);
  void addScript(uint32_t node, ScriptDecl decl, const std::vector<FieldDecl>& fields);
  // While expanding: the node being read gets the tag, activity, components and scripts of `from`.
  void readAgain(uint32_t from);
  // While expanding: a value that lives as long as the tree, so that nodes can share it.
  SceneJson& keep(SceneJson value) { return values_.emplace_back(std::move(value)); }

  // Indexes names once every node exists; returns a node whose name repeats a sibling's, or kNoNode.
  uint32_t index();

  // An absolute path ("Canvas/Panels") from the roots, or a relative one ("./Body", "../Wheel",
  // ".") from `from`. Returns kNoNode and says why when nothing is there.
  uint32_t resolve(std::string_view path, uint32_t from, std::string& why) const;

 private:
  static size_t slotOf(uint32_t parent, std::string_view name) {
    return std::hash<std::string_view>()(name) * 31u + parent;
  }
  uint32_t child(uint32_t parent, std::string_view name) const;
  SceneNode& reading(uint32_t node);

  std::vector<std::string> files_;
  std::deque<SceneJson> values_;  // the files read and what expanding them made
  uint32_t currentFile_ = 0;
  std::vector<SceneNode> nodes_;
  std::vector<uint32_t> roots_;
  std::vector<ComponentDecl> components_;
  std::vector<ScriptDecl> scripts_;
  std::vector<FieldDecl> fields_;
  // Nodes by parent and name, open addressed: node + 1, or 0 for a free slot.
  std::vector<uint32_t> byName_;
};

}  // namespace rc::scene
