/*
 * Builds the flat lists that hold a scene's objects, then finds objects in them by path. Nodes
 * refer to each other and to their declarations by position in these lists, so growing a list
 * breaks no link. A node is added, given its components and scripts, and only then followed by the
 * next. Once all nodes exist, index() fills a hash table keyed by parent and name, and resolve()
 * walks a path through it one part at a time.
 */
#include "platform/scene/SceneTree.h"

#include <stdexcept>

namespace rc::scene {

// Climbs from the node to its root, then joins the names in reverse, giving "Car/Body" for Body
// under Car.
std::string SceneTree::path(uint32_t node) const {
  if (node == kNoNode) return {};
  std::vector<uint32_t> chain;
  for (uint32_t n = node; n != kNoNode; n = nodes_[n].parent) chain.push_back(n);
  std::string p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!p.empty()) p += '/';
    p += nodes_[*it].name;
  }
  return p;
}

// The returned index stays good as the tree grows, but a SceneNode reference may dangle after the
// next add, since the vector can move its nodes.
uint32_t SceneTree::add(std::string name, uint32_t parent) {
  auto index = static_cast<uint32_t>(nodes_.size());
  nodes_.emplace_back();
  nodes_.back().name = std::move(name);
  nodes_.back().parent = parent;
  nodes_.back().file = currentFile_;
  if (parent == kNoNode) roots_.push_back(index);
  return index;
}

// A node's declarations are contiguous because a node is read whole before the next one is added.
SceneNode& SceneTree::reading(uint32_t node) {
  if (node + 1 != nodes_.size()) throw std::logic_error("scene tree: declarations added to a node read before");
  return nodes_[node];
}

void SceneTree::addComponent(uint32_t node, ComponentDecl decl) {
  SceneNode& n = reading(node);
  // Only the first component sets the start; later ones land right behind it and just raise the
  // count.
  if (n.componentCount == 0) n.firstComponent = static_cast<uint32_t>(components_.size());
  components_.push_back(std::move(decl));
  ++n.componentCount;
}

void SceneTree::addScript(uint32_t node, ScriptDecl decl, const std::vector<FieldDecl>& fields) {
  SceneNode& n = reading(node);
  if (n.scriptCount == 0) n.firstScript = static_cast<uint32_t>(scripts_.size());
  // Taken before the insert, so it is the position where this script's first field will land.
  decl.firstField = static_cast<uint32_t>(fields_.size());
  decl.fieldCount = static_cast<uint32_t>(fields.size());
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  scripts_.push_back(decl);
  ++n.scriptCount;
}

// Name, parent, position and rotation stay the node's own. Call it before adding declarations to
// the node: the copied ranges replace its start and count rather than extend them. Copied
// declarations point to the same kept JSON values.
void SceneTree::readAgain(uint32_t from) {
  SceneNode& n = nodes_.back();
  const SceneNode& f = nodes_[from];
  n.tag = f.tag;
  n.active = f.active;
  // Reserved first: the declarations copied lie in the lists they are copied into.
  if (f.componentCount != 0) {
    components_.reserve(components_.size() + f.componentCount);
    n.firstComponent = static_cast<uint32_t>(components_.size());
    n.componentCount = f.componentCount;
    for (uint32_t i = 0; i < f.componentCount; ++i) components_.push_back(components_[f.firstComponent + i]);
  }
  if (f.scriptCount != 0) {
    scripts_.reserve(scripts_.size() + f.scriptCount);
    n.firstScript = static_cast<uint32_t>(scripts_.size());
    n.scriptCount = f.scriptCount;
    for (uint32_t i = 0; i < f.scriptCount; ++i) {
      ScriptDecl decl = scripts_[f.firstScript + i];
      fields_.reserve(fields_.size() + decl.fieldCount);
      // The old start is saved first, because decl is redirected to the new copy before the fields
      // are read.
      const uint32_t first = decl.firstField;
      decl.firstField = static_cast<uint32_t>(fields_.size());
      for (uint32_t k = 0; k < decl.fieldCount; ++k) fields_.push_back(fields_[first + k]);
      scripts_.push_back(decl);
    }
  }
}

uint32_t SceneTree::index() {
  // A power of two, so that the mask can replace a modulo, and at least twice the node count, so
  // that every probe meets a free slot and ends. 8 nodes get 16 slots, 9 get 32.
  size_t size = 16;
  while (size < nodes_.size() * 2) size *= 2;
  byName_.assign(size, 0);
  const size_t mask = size - 1;
  for (uint32_t i = 0; i < nodes_.size(); ++i) {
    const SceneNode& n = nodes_[i];
    size_t at = slotOf(n.parent, n.name) & mask;
    for (; byName_[at] != 0; at = (at + 1) & mask) {
      const SceneNode& other = nodes_[byName_[at] - 1];
      // Stops at the first repeat, which leaves the later nodes out of the table.
      if (other.parent == n.parent && other.name == n.name) return i;
    }
    byName_[at] = i + 1;
  }
  return kNoNode;
}

uint32_t SceneTree::child(uint32_t parent, std::string_view name) const {
  // Before index() has run there is no table, and size() - 1 would wrap around.
  if (byName_.empty()) return kNoNode;
  const size_t mask = byName_.size() - 1;
  for (size_t at = slotOf(parent, name) & mask; byName_[at] != 0; at = (at + 1) & mask) {
    const SceneNode& n = nodes_[byName_[at] - 1];
    if (n.parent == parent && n.name == name) return byName_[at] - 1;
  }
  return kNoNode;
}

uint32_t SceneTree::resolve(std::string_view path, uint32_t from, std::string& why) const {
  const bool relative = path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
  if (path.empty()) {
    why = "empty object path";
    return kNoNode;
  }
  if (relative && from == kNoNode) {
    why = "relative path \"" + std::string(path) + "\" has no object to start from";
    return kNoNode;
  }
  // For an absolute path, kNoNode serves as the parent of the roots, so the first part is looked
  // up among them.
  uint32_t at = relative ? from : kNoNode;
  size_t start = 0;
  // The <= lets a trailing slash through for one more round: "A/" ends with an empty part and is
  // refused.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) {
      why = "object path \"" + std::string(path) + "\" has an empty part";
      return kNoNode;
    }
    // In an absolute path "." and ".." are ordinary names, so "Body/../Wheel" looks for a child
    // called "..".
    if (relative && part == ".") {
      // stays
    } else if (relative && part == "..") {
      // Checked before climbing, since a root's parent is kNoNode and the next part would then be
      // searched among the roots.
      if (at == kNoNode || nodes_[at].parent == kNoNode) {
        why = "path \"" + std::string(path) + "\" climbs above the scene's roots";
        return kNoNode;
      }
      at = nodes_[at].parent;
    } else {
      uint32_t next = child(at, part);
      if (next == kNoNode) {
        why = "no object " + std::string(path);
        if (relative) why += " from " + this->path(from);
        why += at == kNoNode ? ": the scene has no root \"" + std::string(part) + "\""
                             : ": " + this->path(at) + " has no child \"" + std::string(part) + "\"";
        return kNoNode;
      }
      at = next;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return at;
}

}  // namespace rc::scene
