#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/RayWorld.h"

namespace rc {
namespace {

uint64_t keyOf(ObjectId id) { return (static_cast<uint64_t>(id.gen) << 32) | id.index; }

// Changes whenever the object or any of its parents is moved by a script or loader.
uint64_t chainVersion(const GameObject& o) {
  uint64_t v = 0;
  for (const GameObject* p = &o; p; p = p->parent()) v += p->transformVersion();
  return v;
}

constexpr int kStaticMask = PhysicsWorld::kDynamicGroup | PhysicsWorld::kMovingTriggerGroup | PhysicsWorld::kRayGroup;
constexpr int kDynamicMask = PhysicsWorld::kSolidMask | PhysicsWorld::kStaticTriggerGroup |
                             PhysicsWorld::kMovingTriggerGroup | PhysicsWorld::kRayGroup;
constexpr int kKinematicMask = PhysicsWorld::kDynamicGroup | PhysicsWorld::kStaticTriggerGroup |
                               PhysicsWorld::kMovingTriggerGroup | PhysicsWorld::kRayGroup;
constexpr int kStaticTriggerMask = PhysicsWorld::kDynamicGroup | PhysicsWorld::kKinematicGroup;
constexpr int kMovingTriggerMask = PhysicsWorld::kSolidMask;

// What a Bullet object stands for: the object that hears of its contacts.
struct Tag {
  ObjectId object;
  bool trigger = false;
};

bool solid(const Collider* c) { return c && c->enabled() && !c->trigger; }

// Bullet's default pools hold 4096 contact manifolds and pair algorithms, about 4 MiB written
// up front; a level uses a small part of that, and pairs past the pools come from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  RayWorld world{&dispatcher, &broadphase, &solver, &config};
};

struct PhysicsWorld::Body {
  struct Part {
    ObjectId object;
    int child = 0;         // index in the compound
    uint64_t version = 0;  // of the chain from the part up to the owner
  };
  ObjectId owner;
  GameObject* self = nullptr;  // the owner; a body is in the world only while it is live
  RigidBody* rb = nullptr;  // null for a static body
  Tag tag;
  std::vector<std::unique_ptr<ColliderShape>> shapes;
  std::vector<Part> parts;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;          // dynamic or kinematic
  std::unique_ptr<btCollisionObject> fixed;   // static
  Vec3 com{0.0f};
  Vec3 center{0.0f};  // static: the collider's centre
  uint64_t version = 0;
  bool kinematic = false;
  bool inWorld = false;

  btCollisionObject& object() { return body ? static_cast<btCollisionObject&>(*body) : *fixed; }
  btTransform frame(const GameObject& o) const { return worldPose(o) * offset(body ? com : center); }
};

struct PhysicsWorld::Volume {
  ObjectId object;
  GameObject* self = nullptr;
  Tag tag;
  std::unique_ptr<ColliderShape> shape;
  std::unique_ptr<btCollisionObject> co;
  ObjectId follows;  // the moving body it rides on; null when static
  Vec3 center{0.0f};
  uint64_t version = 0;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bullet_(std::make_unique<Bullet>()) {
  world_ = &bullet_->world;
  world_->setGravity(btVector3(0, kGravity, 0));
  // Static bodies keep their bounding boxes until they are moved (see teleport).
  world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Extensions hold Bullet actions on the bodies: they go first, then the bodies, then Bullet.
  extensions_.clear();
  for (Body* b : moving_) world_->removeRigidBody(b->body.get());
  for (Body* b : static_) world_->removeCollisionObject(b->fixed.get());
  for (Volume* v : volumeList_) world_->removeCollisionObject(v->co.get());
  bodies_.clear();
  volumes_.clear();
}

btRigidBody* PhysicsWorld::bodyOf(const GameObject& owner) const {
  auto it = bodies_.find(keyOf(owner.id()));
  return it == bodies_.end() || !it->second->inWorld ? nullptr : it->second->body.get();
}

size_t PhysicsWorld::bodiesInWorld() const { return moving_.size() + static_.size(); }
size_t PhysicsWorld::triggersInWorld() const { return volumeList_.size(); }

// ---------------------------------------------------------------- liveness

GameObject* PhysicsWorld::ownerFor(GameObject& object) const {
  for (GameObject* p = &object; p; p = p->parent())
    if (p->get<RigidBody>()) return p;
  return nullptr;
}

void PhysicsWorld::markDirty(GameObject& o) {
  if (o.get<RigidBody>()) dirty_.push_back(o.id());
  if (!o.get<Collider>()) return;
  // Both: the rebuild decides what the collider is once its fields are final.
  dirtyVolumes_.push_back(o.id());
  GameObject* owner = ownerFor(o);
  if (owner != &o) dirty_.push_back(owner ? owner->id() : o.id());  // without an owner: static on its own
}

void PhysicsWorld::objectLive(GameObject& object) {
  markDirty(object);
  for (auto& e : extensions_) e->objectLive(object);
}

void PhysicsWorld::objectDormant(GameObject& object) {
  const ObjectId id = object.id();
  const uint64_t k = keyOf(id);
  if (bodies_.count(k)) removeBody(id);
  if (volumes_.count(k)) removeVolume(id);
  dropPairsOf(id);
  // A solid part of a body that stays: the body loses it at the next sync.
  if (solid(object.get<Collider>()) && !object.get<RigidBody>())
    if (GameObject* owner = ownerFor(object); owner && owner->live()) dirty_.push_back(owner->id());
  for (auto& e : extensions_) e->objectDormant(object);
}

void PhysicsWorld::objectDestroyed(GameObject& object) {
  removeBody(object.id());
  removeVolume(object.id());
  dropPairsOf(object.id());
}

void PhysicsWorld::componentAdded(GameObject& object, Component& component) {
  for (auto& e : extensions_) e->componentAdded(object, component);
  if (dynamic_cast<Collider*>(&component)) markDirty(object);
  if (!dynamic_cast<RigidBody*>(&component)) return;
  // The colliders below now belong to this body rather than being static on their own.
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    markDirty(*o);
    for (GameObject* c : o->children())
      if (c->live()) stack.push_back(c);
  }
}

void PhysicsWorld::colliderChanged(Collider& collider) {
  GameObject& o = collider.object();
  if (!o.live()) return;
  if (!collider.enabled()) {
    if (collider.trigger) {
      removeVolume(o.id());
      dropPairsOf(o.id());
    } else if (!ownerFor(o)) {
      removeBody(o.id());
      dropPairsOf(o.id());
    }
  }
  markDirty(o);
}

// ---------------------------------------------------------------- building

void PhysicsWorld::sync() {
  if (!dirty_.empty()) {
    std::vector<ObjectId> owners;
    owners.swap(dirty_);
    std::unordered_set<uint64_t> seen;
    for (ObjectId id : owners) {
      if (!seen.insert(keyOf(id)).second) continue;
      GameObject* o = GameObject::find(id);
      if (o && o->live())
        rebuild(*o);
      else
        removeBody(id);
    }
  }
  if (!dirtyVolumes_.empty()) {
    std::vector<ObjectId> list;
    list.swap(dirtyVolumes_);
    std::unordered_set<uint64_t> seen;
    for (ObjectId id : list) {
      if (!seen.insert(keyOf(id)).second) continue;
      GameObject* o = GameObject::find(id);
      if (o && o->live())
        rebuildVolume(*o);
      else
        removeVolume(id);
    }
  }
  // Poses are looked at only after something was moved: reading hundreds of objects each step
  // would cost more than the rest of our step. Bodies and volumes leave the world when their
  // object stops being live, so their objects are there to read without a lookup.
  const uint64_t moves = GameObject::movesSoFar();
  const bool anyMoved = moves != seenMoves_;
  // A body with nothing changed and nothing moved has nothing to apply.
  for (Body* b : moving_)
    if (anyMoved || (b->rb && (b->rb->dirty() || b->rb->isKinematic() != b->kinematic))) applyChanges(*b, anyMoved);
  if (!anyMoved) return;
  seenMoves_ = moves;
  for (Body* b : static_)
    if (chainVersion(*b->self) != b->version) teleport(*b, *b->self);
  for (Volume* v : volumeList_) {
    GameObject* o = v->self;
    const uint64_t version = chainVersion(*o);
    if (version == v->version) continue;
    v->version = version;
    v->co->setWorldTransform(worldPose(*o) * offset(v->center));
    world_->updateSingleAabb(v->co.get());
  }
}

void PhysicsWorld::rebuild(GameObject& owner) {
  RigidBody* rb = owner.get<RigidBody>();
  Collider* own = owner.get<Collider>();
  if (!rb && (!solid(own) || ownerFor(owner))) {
    removeBody(owner.id());  // nothing solid left, or it became a part of a moving body
    return;
  }
  auto& slot = bodies_[keyOf(owner.id())];
  const bool fresh = !slot;
  if (fresh) {
    slot = std::make_unique<Body>();
    slot->owner = owner.id();
    slot->self = &owner;
    slot->tag.object = owner.id();
  }
  Body& b = *slot;
  if (b.inWorld) removeFromWorld(b);

  if (!rb) {
    // Static: one collider, placed at the object.
    b.shapes.clear();
    b.shapes.push_back(buildShape(*own));
    b.center = own->center;
    b.fixed = std::make_unique<btCollisionObject>();
    b.fixed->setCollisionShape(b.shapes.back()->shape.get());
    b.fixed->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    b.fixed->setUserPointer(&b.tag);
    b.fixed->setWorldTransform(b.frame(owner));
    b.version = chainVersion(owner);
    addToWorld(b);
    return;
  }

  // Moving: the compound of its own solid colliders and those of children without a body.
  b.rb = rb;
  b.com = Vec3(0.0f);
  for (auto& e : extensions_)
    if (e->centerOfMass(owner, b.com)) break;
  std::vector<std::unique_ptr<ColliderShape>> shapes;
  auto compound = std::make_unique<btCompoundShape>();
  std::vector<Body::Part> parts;
  const btTransform inv = b.frame(owner).inverse();
  const uint64_t ownerVersion = chainVersion(owner);
  std::vector<GameObject*> stack{&owner};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    Collider* c = o->get<Collider>();
    if (solid(c) && c->kind != Collider::Kind::Mesh) {
      shapes.push_back(buildShape(*c));
      compound->addChildShape(inv * worldPose(*o) * offset(c->center), shapes.back()->shape.get());
      parts.push_back({o->id(), compound->getNumChildShapes() - 1, chainVersion(*o) - ownerVersion});
    } else if (solid(c)) {
      engine_.log().write("physics: " + o->path() + ": a mesh collider cannot move with a rigid body; ignored");
    }
    const auto& kids = o->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if ((*it)->live() && !(*it)->get<RigidBody>()) stack.push_back(*it);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, compound.get());
    info.m_linearDamping = 0;  // drag is ours
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
  } else {
    b.body->setCollisionShape(compound.get());
  }
  b.compound = std::move(compound);
  b.shapes = std::move(shapes);
  b.parts = std::move(parts);
  const btTransform frame = b.frame(owner);
  b.body->setCenterOfMassTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  b.version = ownerVersion;
  // A rebuilt shape needs its mass properties again; the mode and the rest follow the component.
  b.kinematic = !rb->isKinematic();  // forces the mode to be set
  applyChanges(b);
  if (!b.inWorld) addToWorld(b);
  if (fresh)
    for (auto& e : extensions_) e->bodyAdded(owner, *b.body);
}

void PhysicsWorld::rebuildVolume(GameObject& o) {
  removeVolume(o.id());
  Collider* c = o.get<Collider>();
  if (!c || !c->enabled() || !c->trigger) return;
  auto v = std::make_unique<Volume>();
  v->object = o.id();
  v->self = &o;
  v->tag = Tag{o.id(), true};
  v->shape = buildShape(*c);
  v->center = c->center;
  v->co = std::make_unique<btCollisionObject>();
  v->co->setCollisionShape(v->shape->shape.get());
  v->co->setUserPointer(&v->tag);
  v->co->setWorldTransform(worldPose(o) * offset(c->center));
  v->version = chainVersion(o);
  GameObject* owner = ownerFor(o);
  int group = kStaticTriggerGroup, mask = kStaticTriggerMask;
  int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT;
  if (owner) {
    v->follows = owner->id();
    group = kMovingTriggerGroup;
    mask = kMovingTriggerMask;
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (btRigidBody* body = bodyOf(*owner)) v->co->setIgnoreCollisionCheck(body, true);
  }
  v->co->setCollisionFlags(flags);
  world_->addCollisionObject(v->co.get(), group, mask);
  // A resting volume is not refreshed each step; it is only checked against moving bodies.
  if (!owner) v->co->setActivationState(ISLAND_SLEEPING);
  volumeList_.push_back(v.get());
  if (owner) riding_.push_back(v.get());
  volumes_[keyOf(o.id())] = std::move(v);
}

void PhysicsWorld::addToWorld(Body& b) {
  if (!b.body) {
    world_->addCollisionObject(b.fixed.get(), kStaticGroup, kStaticMask);
    b.fixed->setActivationState(ISLAND_SLEEPING);
    static_.push_back(&b);
  } else if (b.kinematic) {
    world_->addRigidBody(b.body.get(), kKinematicGroup, kKinematicMask);
    moving_.push_back(&b);
  } else {
    world_->addRigidBody(b.body.get(), kDynamicGroup, kDynamicMask);
    moving_.push_back(&b);
  }
  b.inWorld = true;
  // Volumes riding on this body never test against it.
  if (b.body)
    for (Volume* v : volumeList_)
      if (v->follows == b.owner) v->co->setIgnoreCollisionCheck(b.body.get(), true);
}

void PhysicsWorld::removeFromWorld(Body& b) {
  if (!b.inWorld) return;
  b.inWorld = false;
  if (b.body) {
    world_->removeRigidBody(b.body.get());
    moving_.erase(std::remove(moving_.begin(), moving_.end(), &b), moving_.end());
  } else {
    world_->removeCollisionObject(b.fixed.get());
    static_.erase(std::remove(static_.begin(), static_.end(), &b), static_.end());
  }
}

void PhysicsWorld::removeBody(ObjectId owner) {
  auto it = bodies_.find(keyOf(owner));
  if (it == bodies_.end()) return;
  Body& b = *it->second;
  if (b.body)
    if (GameObject* o = GameObject::find(owner))
      for (auto& e : extensions_) e->bodyRemoving(*o, *b.body);
  removeFromWorld(b);
  bodies_.erase(it);
}

void PhysicsWorld::removeVolume(ObjectId object) {
  auto it = volumes_.find(keyOf(object));
  if (it == volumes_.end()) return;
  world_->removeCollisionObject(it->second->co.get());
  volumeList_.erase(std::remove(volumeList_.begin(), volumeList_.end(), it->second.get()), volumeList_.end());
  std::erase(riding_, it->second.get());
  volumes_.erase(it);
}

// ---------------------------------------------------------------- per step

// `anyMoved`: whether any object was moved since the last look at the poses.
void PhysicsWorld::applyChanges(Body& b, bool anyMoved) {
  GameObject* owner = b.self;
  if (!b.rb) return;
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const uint32_t dirty = rb.takeDirty();
  bool massChanged = (dirty & RigidBody::kDirtyMass) != 0;
  if (rb.isKinematic() != b.kinematic) {
    const bool wasIn = b.inWorld;
    removeFromWorld(b);
    b.kinematic = rb.isKinematic();
    if (b.kinematic) {
      // Frozen where it is: no velocity, no mass for the solver. Bullet marks a massless body
      // static, which would also put it to sleep; a kinematic one must stay awake to meet volumes.
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      rb.setVelocityFromPhysics(Vec3(0.0f), Vec3(0.0f));
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      setMass(b);  // before it joins the world, which reads the static flag that mass 0 left
      massChanged = false;
    }
    if (wasIn) addToWorld(b);
    body.forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.activate(true);
  }
  if (massChanged && !b.kinematic) setMass(b);
  if (dirty & RigidBody::kDirtyGravity) {
    if (rb.useGravity()) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world_->getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }
  if ((dirty & RigidBody::kDirtyVelocity) && !b.kinematic) {
    body.setLinearVelocity(toBullet(rb.velocity()));
    body.setAngularVelocity(toBullet(rb.angularVelocity()));
    body.activate(true);
  }
  if (!anyMoved) return;
  // Parts that moved against the owner (animated children) move in the compound.
  if (!b.parts.empty()) {
    const uint64_t ownerVersion = chainVersion(*owner);
    std::optional<btTransform> inv;  // the owner's frame, read only once a part has moved
    bool moved = false;
    for (auto& p : b.parts) {
      GameObject* o = GameObject::find(p.object);
      if (!o || o == owner) continue;
      const uint64_t v = chainVersion(*o) - ownerVersion;
      if (v == p.version) continue;
      p.version = v;
      const Collider* c = o->get<Collider>();
      if (!inv) inv = b.frame(*owner).inverse();
      b.compound->updateChildTransform(p.child, *inv * worldPose(*o) * offset(c ? c->center : Vec3(0.0f)), false);
      moved = true;
    }
    if (moved) {
      b.compound->recalculateLocalAabb();
      if (b.inWorld) world_->updateSingleAabb(&body);
    }
  }
  if (chainVersion(*owner) != b.version) teleport(b, *owner);
}

void PhysicsWorld::setMass(Body& b) {
  const float mass = b.rb->mass();
  btVector3 inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's, for a body with no shape
  if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
  b.body->setMassProps(mass, inertia);
  b.body->updateInertiaTensor();
  b.body->activate(true);
}

void PhysicsWorld::teleport(Body& b, GameObject& owner) {
  b.version = chainVersion(owner);
  const btTransform frame = b.frame(owner);
  if (b.body) {
    b.body->setCenterOfMassTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.body->activate(true);
  } else {
    b.fixed->setWorldTransform(frame);
  }
  if (b.inWorld) world_->updateSingleAabb(&b.object());
  if (b.body)
    for (auto& e : extensions_) e->bodyTeleported(owner, *b.body);
}

void PhysicsWorld::fixedStep(double dt) {
  sync();
  for (auto& e : extensions_) e->beforeStep(dt);
  const auto step = static_cast<btScalar>(dt);
  for (Body* b : moving_) {
    if (b->kinematic || !b->body->isActive()) continue;
    const float drag = std::max(0.0f, b->rb->drag());
    const float angular = std::max(0.0f, b->rb->angularDrag());
    b->body->setLinearVelocity(b->body->getLinearVelocity() / (1.0f + drag * step));
    b->body->setAngularVelocity(b->body->getAngularVelocity() / (1.0f + angular * step));
  }
  bullet_->world.step(step);
  writeBack();
  for (auto& e : extensions_) e->afterStep(dt);
  collectOverlaps();
  deliver();
}

void PhysicsWorld::writeBack() {
  for (Body* b : moving_) {
    if (b->kinematic || !b->body->isActive()) continue;
    GameObject* o = b->self;
    const btTransform t = b->body->getWorldTransform() * offset(-b->com);
    o->setPoseFromPhysics(fromBullet(t.getOrigin()), fromBullet(t.getRotation()));
    b->rb->setVelocityFromPhysics(fromBullet(b->body->getLinearVelocity()), fromBullet(b->body->getAngularVelocity()));
  }
  for (Volume* v : riding_) {
    GameObject* o = v->self;
    v->co->setWorldTransform(worldPose(*o) * offset(v->center));
    v->version = chainVersion(*o);
  }
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::collectOverlaps() {
  scratch_.clear();
  btDispatcher& d = *world_->getDispatcher();
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const auto* t0 = static_cast<const Tag*>(m->getBody0()->getUserPointer());
    const auto* t1 = static_cast<const Tag*>(m->getBody1()->getUserPointer());
    if (!t0 || !t1 || t0->trigger == t1->trigger) continue;
    bool touching = false;
    for (int j = 0; j < m->getNumContacts() && !touching; ++j) touching = m->getContactPoint(j).getDistance() <= 0;
    if (!touching) continue;
    const Pair p = t0->trigger ? Pair{t1->object, t0->object} : Pair{t0->object, t1->object};
    if (p.a == p.b || std::find(scratch_.begin(), scratch_.end(), p) != scratch_.end()) continue;
    scratch_.push_back(p);
  }
  pending_.clear();
  for (const Pair& p : scratch_)
    if (std::find(overlaps_.begin(), overlaps_.end(), p) == overlaps_.end()) pending_.push_back(p);
  overlaps_.swap(scratch_);
}

void PhysicsWorld::deliver() {
  for (delivering_ = 0; delivering_ < pending_.size(); ++delivering_) {
    const Pair p = pending_[delivering_];
    GameObject* a = GameObject::find(p.a);
    GameObject* b = GameObject::find(p.b);
    if (a && b) engine_.deliverContact(*a, *b);
  }
  pending_.clear();
  delivering_ = 0;
}

void PhysicsWorld::dropPairsOf(ObjectId id) {
  auto involves = [id](const Pair& p) { return p.a == id || p.b == id; };
  overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(), involves), overlaps_.end());
  for (size_t i = delivering_ + 1; i < pending_.size(); ++i)
    if (involves(pending_[i])) pending_[i] = Pair{};
}

}  // namespace rc
