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
  slots_[index] = Slot{this, nextGen_++};
  id_ = ObjectId{index, slots_[index].gen};
}

GameObject::~GameObject() {
  if (id_.index < slots_.size() && slots_[id_.index].gen == id_.gen) {
    slots_[id_.index] = Slot{};
    freeSlots_.push_back(id_.index);
  }
}

std::string GameObject::path() const {
  size_t size = name_.size();
  for (const GameObject* p = parent_; p; p = p->parent_) size += p->name_.size() + 1;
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
  bool parentLive = parent_ ? parent_->live_ : inWorld_;
  if (parentLive && !destroyPending_) engine_->propagateLive(*this);
}

void GameObject::missingComponent(const std::type_info& type) const {
  raiseFault("object " + path() + " has no " + demangledTypeName(type));
}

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
  ++moves_;
}

void GameObject::setLocalRotation(Quat r) {
  localRotation_ = glm::normalize(r);
  ++transformVersion_;
  ++moves_;
}

namespace {

// The world pose in one walk up the parents, with the same operations in the same order as
// position() and rotation() each would do (so the same bits), without walking twice per level.
void poseOf(const GameObject& o, Vec3& position, Quat& rotation) {
  const GameObject* parent = o.parent();
  if (!parent) {
    position = o.localPosition();
    rotation = o.localRotation();
    return;
  }
  Vec3 p;
  Quat r;
  poseOf(*parent, p, r);
  position = p + r * o.localPosition();
  rotation = r * o.localRotation();
}

}  // namespace

void GameObject::worldPose(Vec3& position, Quat& rotation) const { poseOf(*this, position, rotation); }

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  Vec3 p;
  Quat r;
  poseOf(*parent_, p, r);
  return p + r * localPosition_;
}

Quat GameObject::rotation() const {
  if (!parent_) return localRotation_;
  return parent_->rotation() * localRotation_;
}

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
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

void GameObject::setPoseFromPhysics(Vec3 worldPosition, Quat worldRotation) {
  if (!parent_) {
    localPosition_ = worldPosition;
    localRotation_ = worldRotation;
    return;
  }
  Vec3 parentPosition;
  Quat parentRotation;
  poseOf(*parent_, parentPosition, parentRotation);
  const Quat inv = glm::inverse(parentRotation);
  localPosition_ = inv * (worldPosition - parentPosition);
  localRotation_ = inv * worldRotation;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  c.type_ = &typeid(c);
  components_.push_back(std::move(component));
  if (auto* s = dynamic_cast<Script*>(&c)) engine_->scriptAdded(*this, *s);
  if (live_) engine_->componentAdded(*this, c);
  return c;
}

void GameObject::keepAcrossLoads() {
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  root->survivesLoads_ = true;
}

}  // namespace rc
