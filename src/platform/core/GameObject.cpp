/*
 * Gives each object an id that resolves through a process-wide slot table, and keeps its place in
 * the tree, its pose and its components. Paths and world poses come from walking the parent links.
 * Pose setters only store local values and bump counters; a world pose is worked out when it is
 * next read and cached under the sum of the chain's versions. Changes of active state and new
 * components are stored here first, then handed to the engine.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Fault.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace rc {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  if (slots_.empty()) slots_.emplace_back();  // slot 0 stays empty: index 0 is never handed out
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // A reused index gets a fresh generation, so an id kept from the slot's former object no longer
  // matches in find().
  slots_[index] = Slot{this, nextGen_++};
  id_ = ObjectId{index, slots_[index].gen};
}

GameObject::~GameObject() {
  // The slot is released only while it still carries this object's generation. Clearing it sets
  // the generation to 0, so find() fails for the old id before the index is reused.
  if (id_.index < slots_.size() && slots_[id_.index].gen == id_.gen) {
    slots_[id_.index] = Slot{};
    freeSlots_.push_back(id_.index);
  }
}

std::string GameObject::path() const {
  size_t size = name_.size();
  for (const GameObject* p = parent_; p; p = p->parent_) size += p->name_.size() + 1;
  // The string starts as all slashes and names are written over it from the end. For "A/BC", BC
  // goes in at 2, end steps back over the slash to 1, and A goes in at 0.
  std::string out(size, '/');
  size_t end = size;
  for (const GameObject* o = this; o; o = o->parent_) {
    end -= o->name_.size();
    out.replace(end, o->name_.size(), o->name_);
    if (end) --end;
  }
  return out;
}

void GameObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  ++layoutChanges_;
  if (engine_->trace().on("active", this)) engine_->trace().emit("active", this, {{"value", active}});
  // A root has no parent to ask, so inWorld_ stands in. Under a parent that is not live, only the
  // flag is stored, since this object cannot be live either way.
  bool parentLive = parent_ ? parent_->live_ : inWorld_;
  if (parentLive && !destroyPending_) engine_->propagateLive(*this);
}

void GameObject::missingComponent(const std::type_info& type) const {
  raiseFault("object " + path() + " has no " + demangledTypeName(type));
}

// Strips names off the end of p while climbing. For B under root A, "A/B" shrinks to "A/", "A",
// then nothing, which matches; "XA/B" leaves "X" at the root and fails.
bool GameObject::hasPath(std::string_view p) const {
  for (const GameObject* o = this;; o = o->parent_) {
    if (!p.ends_with(o->name_)) return false;
    p.remove_suffix(o->name_.size());
    if (!o->parent_) return p.empty();
    if (!p.ends_with('/')) return false;
    p.remove_suffix(1);
  }
}

GameObject& GameObject::child(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size()))
    raiseFault("object " + path() + " has no child " + std::to_string(index));
  return *children_[static_cast<size_t>(index)];
}

// Goes down one name at a time and takes the first child that matches, without backing up: if two
// children are called A, only the first is searched for the rest of "A/B". An empty path returns
// this object.
GameObject* GameObject::findChild(std::string_view relativePath) const {
  const GameObject* at = this;
  while (!relativePath.empty()) {
    size_t slash = relativePath.find('/');
    std::string_view part = relativePath.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  ++transformVersion_;
  ++poseVersion_;
  ++moves_;
}

void GameObject::setLocalRotation(Quat r) {
  // Normalised so that repeated writes of slightly off-length quaternions do not scale what is
  // rotated by them.
  localRotation_ = glm::normalize(r);
  ++transformVersion_;
  ++poseVersion_;
  ++moves_;
}

// Parents' poses are read far more often than they change: each object keeps its world pose
// with the sum of its chain's pose versions, which goes up whenever any pose in the chain is
// written. Worked out with the same operations in the same order as a walk up the parents.
const GameObject::Pose& GameObject::poseAt(uint64_t chain) const {
  // Versions start at 1 and the stamp at 0, so the first read never matches and fills the cache.
  if (chain != poseStamp_) {
    if (!parent_) {
      pose_.position = localPosition_;
      pose_.rotation = localRotation_;
    } else {
      // Taking off this object's own version leaves the parent's sum, which saves another walk.
      // With a root at 3 and this object at 2, chain is 5 and the parent is asked for 3.
      const Pose& up = parent_->poseAt(chain - poseVersion_);
      pose_.position = up.position + up.rotation * localPosition_;
      pose_.rotation = up.rotation * localRotation_;
    }
    poseStamp_ = chain;
  }
  return pose_;
}

uint64_t GameObject::chainPoses() const {
  uint64_t v = 0;
  for (const GameObject* o = this; o; o = o->parent_) v += o->poseVersion_;
  return v;
}

void GameObject::worldPose(Vec3& position, Quat& rotation) const {
  if (!parent_) {
    position = localPosition_;
    rotation = localRotation_;
    return;
  }
  const Pose& p = poseAt(chainPoses());
  position = p.position;
  rotation = p.rotation;
}

Vec3 GameObject::position() const { return parent_ ? poseAt(chainPoses()).position : localPosition_; }

Quat GameObject::rotation() const { return parent_ ? poseAt(chainPoses()).rotation : localRotation_; }

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  // Solves world = parent position + parent rotation * local for the local part. Under an
  // unrotated parent at (10, 0, 0), world (12, 0, 0) is stored as (2, 0, 0).
  setLocalPosition(glm::inverse(parent_->rotation()) * (world - parent_->position()));
}

void GameObject::setRotation(Quat world) {
  if (!parent_) {
    setLocalRotation(world);
    return;
  }
  setLocalRotation(glm::inverse(parent_->rotation()) * world);
}

void GameObject::placeAt(const GameObject& marker) {
  setPosition(marker.position());
  setRotation(marker.rotation());
  if (engine_->trace().on("placed", this)) {
    Vec3 p = position();
    Vec3 e = eulerDegreesFromQuat(rotation());
    engine_->trace().emit("placed", this,
                          {{"position", {p.x, p.y, p.z}}, {"rotation", {e.x, e.y, e.z}}, {"marker", marker.path()}});
  }
}

// Bumps poseVersion_ so that cached world poses here and below go stale, but leaves
// transformVersion_ and moves_ alone, since those report teleports.
void GameObject::setPoseFromPhysics(Vec3 worldPosition, Quat worldRotation) {
  ++poseVersion_;
  if (!parent_) {
    localPosition_ = worldPosition;
    localRotation_ = worldRotation;
    return;
  }
  const Pose& up = parent_->poseAt(parent_->chainPoses());
  const Quat inv = glm::inverse(up.rotation);
  localPosition_ = inv * (worldPosition - up.position);
  localRotation_ = inv * worldRotation;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  // The dynamic type is recorded here because get() compares it directly for final classes; it
  // must be set before anything looks the component up.
  c.type_ = &typeid(c);
  components_.push_back(std::move(component));
  // Scripts are announced even when the object is not live; componentAdded waits for a live
  // object. Both come after the component is owned and in the list.
  if (c.isScript()) engine_->scriptAdded(*this, static_cast<Script&>(c));
  if (live_) engine_->componentAdded(*this, c);
  return c;
}

void GameObject::keepAcrossLoads() {
  // The flag goes on the root, so calling this on a child keeps the whole tree it belongs to.
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  root->survivesLoads_ = true;
}

}  // namespace rc
