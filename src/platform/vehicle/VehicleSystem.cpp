#include "platform/vehicle/VehicleSystem.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/physics/BulletMath.h"
#include "platform/vehicle/Vehicle.h"

namespace rc {
namespace {

uint64_t keyOf(ObjectId id) { return (static_cast<uint64_t>(id.gen) << 32) | id.index; }

constexpr float kDegrees = 3.14159265358979f / 180.0f;
// Tipped further than this from upright counts as lying on its side or roof.
const float kLyingUp = std::cos(60.0f * kDegrees);

// Wheel rays hit solid bodies only: never trigger volumes, never the vehicle's own chassis.
class SolidRaycaster final : public btVehicleRaycaster {
 public:
  SolidRaycaster(btCollisionWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& a, const btVector3& b, const btCollisionObject* self)
          : ClosestRayResultCallback(a, b), self_(self) {
        m_collisionFilterGroup = PhysicsWorld::kRayGroup;
        m_collisionFilterMask = PhysicsWorld::kSolidMask;
      }
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* self_;
    } hit(from, to, &self_);
    world_.rayTest(from, to, hit);
    if (!hit.hasHit()) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    // Bullet only tests the result for null; wheels push on the ground as on a fixed body.
    return const_cast<btCollisionObject*>(hit.m_collisionObject);
  }

 private:
  btCollisionWorld& world_;
  const btCollisionObject& self_;
};

// Full engine force up to 85% of the top speed, then tapering to none at it.
float taper(float fraction) { return std::clamp((1.0f - fraction) / 0.15f, 0.0f, 1.0f); }

}  // namespace

struct VehicleSystem::Rig {
  ObjectId owner;
  Vehicle* setup = nullptr;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<SolidRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  bool acting = false;  // the raycast vehicle is an action of the world
  float steer = 0.0f;   // degrees, positive to the right
  float lying = 0.0f;   // seconds on its side or roof
};

VehicleSystem::VehicleSystem(PhysicsWorld& world)
    : world_(world),
      steerAxis_(world.engine().input().axisIndex("Horizontal")),
      throttleAxis_(world.engine().input().axisIndex("Vertical")),
      handbrakeAxis_(world.engine().input().axisIndex(kHandbrakeAxis)) {}

VehicleSystem::~VehicleSystem() {
  for (Rig* r : list_)
    if (r->acting) world_.bullet().removeAction(r->vehicle.get());
}

// ---------------------------------------------------------------- who drives

void VehicleSystem::objectLive(GameObject& object) {
  ++changes_;
  const Camera* camera = object.get<Camera>();
  if (camera && std::none_of(cameras_.begin(), cameras_.end(), [&](const Watcher& w) { return w.object == object.id(); }))
    cameras_.push_back({object.id(), camera});
}

void VehicleSystem::objectDormant(GameObject& object) {
  ++changes_;
  std::erase_if(cameras_, [&](const Watcher& w) { return w.object == object.id(); });
}

void VehicleSystem::componentAdded(GameObject& object, Component& component) {
  ++changes_;
  if (dynamic_cast<Camera*>(&component)) objectLive(object);
  if (auto* setup = dynamic_cast<Vehicle*>(&component))
    if (btRigidBody* body = world_.bodyOf(object); body && !rigs_.count(keyOf(object.id())))
      create(object, *body, *setup);
}

bool VehicleSystem::isDriven(const GameObject& vehicle) const {
  gatherFollowed();
  return drives(vehicle.get<Vehicle>(), vehicle);
}

// What the live, enabled cameras follow, with the objects above it. Read again only when an
// object went live or dormant, an object was switched, added or removed, a component was
// enabled or disabled, or an enabled camera's target differs from what was read: the frame
// asks this several times.
bool VehicleSystem::followedCurrent() const {
  if (!followedKnown_ || seenChanges_ != changes_ || seenLayout_ != GameObject::layoutChangesSoFar() ||
      seenSwitches_ != Component::switchesSoFar())
    return false;
  for (const Watched& w : watched_)
    if (w.follow != w.camera->follow) return false;
  return true;
}

void VehicleSystem::gatherFollowed() const {
  if (!followedCurrent()) refreshFollowed();
}

// Kept out of line, so the common case above stays small enough to inline.
[[gnu::noinline]] void VehicleSystem::refreshFollowed() const {
  followed_.clear();
  watched_.clear();
  for (const Watcher& w : cameras_) {
    const GameObject* o = GameObject::find(w.object);
    const Camera* cam = w.camera;
    if (!o || !cam->enabled() || !o->live()) continue;
    watched_.push_back({cam, cam->follow});
    for (const GameObject* t = GameObject::find(cam->follow); t; t = t->parent()) followed_.push_back(t);
  }
  followedKnown_ = true;
  seenChanges_ = changes_;
  seenLayout_ = GameObject::layoutChangesSoFar();
  seenSwitches_ = Component::switchesSoFar();
}

// `setup` is the vehicle's own; a rig has it at hand, so the hot paths skip the lookup.
// Reads what gatherFollowed() found.
bool VehicleSystem::drives(const Vehicle* setup, const GameObject& vehicle) const {
  if (!setup || !vehicle.live()) return false;
  if (setup->player) return true;
  return std::find(followed_.begin(), followed_.end(), &vehicle) != followed_.end();
}

std::vector<GameObject*> VehicleSystem::driven() const {
  gatherFollowed();
  std::vector<GameObject*> out;
  for (Rig* r : list_)
    if (GameObject* o = GameObject::find(r->owner); o && drives(r->setup, *o)) out.push_back(o);
  return out;
}

GameObject* VehicleSystem::drivenVehicle(Vehicle** setup) const {
  gatherFollowed();
  for (Rig* r : list_)
    if (GameObject* o = GameObject::find(r->owner); o && drives(r->setup, *o)) {
      if (setup) *setup = r->setup;
      return o;
    }
  return nullptr;
}

size_t VehicleSystem::vehiclesInWorld() const { return list_.size(); }

// ---------------------------------------------------------------- rigs

bool VehicleSystem::centerOfMass(const GameObject& owner, Vec3& local) const {
  const Vehicle* setup = owner.get<Vehicle>();
  if (!setup) return false;
  local = setup->centerOfMass;
  return true;
}

void VehicleSystem::bodyAdded(GameObject& owner, btRigidBody& body) {
  if (Vehicle* setup = owner.get<Vehicle>()) create(owner, body, *setup);
}

void VehicleSystem::create(GameObject& owner, btRigidBody& body, Vehicle& setup) {
  auto rig = std::make_unique<Rig>();
  rig->owner = owner.id();
  rig->setup = &setup;
  rig->chassis = &body;
  rig->raycaster = std::make_unique<SolidRaycaster>(world_.bullet(), body);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = setup.suspensionStiffness;
  tuning.m_suspensionCompression = setup.suspensionCompression;
  tuning.m_suspensionDamping = setup.suspensionRelaxation;
  tuning.m_maxSuspensionTravelCm = setup.suspensionTravel * 100.0f;
  tuning.m_frictionSlip = setup.friction;
  tuning.m_maxSuspensionForce = 1e7f;  // suspension forces scale with the chassis mass
  rig->vehicle = std::make_unique<btRaycastVehicle>(tuning, &body, rig->raycaster.get());
  rig->vehicle->setCoordinateSystem(0, 1, 2);
  for (const WheelMount& w : setup.wheels) {
    btWheelInfo& info = rig->vehicle->addWheel(toBullet(w.position - setup.centerOfMass), btVector3(0, -1, 0),
                                               btVector3(-1, 0, 0), setup.suspensionRest, w.radius, tuning, w.steer);
    info.m_rollInfluence = setup.rollInfluence;
  }
  rig->vehicle->resetSuspension();
  list_.push_back(rig.get());
  rigs_[keyOf(owner.id())] = std::move(rig);
}

void VehicleSystem::bodyRemoving(GameObject& owner, btRigidBody&) {
  auto it = rigs_.find(keyOf(owner.id()));
  if (it == rigs_.end()) return;
  Rig* r = it->second.get();
  if (r->acting) world_.bullet().removeAction(r->vehicle.get());
  list_.erase(std::remove(list_.begin(), list_.end(), r), list_.end());
  if (r->setup) r->setup->state = Vehicle::State{};
  rigs_.erase(it);
}

void VehicleSystem::bodyTeleported(GameObject& owner, btRigidBody&) {
  auto it = rigs_.find(keyOf(owner.id()));
  if (it == rigs_.end()) return;
  it->second->vehicle->resetSuspension();
  it->second->lying = 0.0f;
}

// ---------------------------------------------------------------- per step

void VehicleSystem::beforeStep(double dt) {
  gatherFollowed();  // driving a rig switches no camera, target or object
  for (Rig* r : list_) {
    GameObject* o = GameObject::find(r->owner);
    if (!o) continue;
    // A kinematic chassis is held where it is; a disabled vehicle is a plain body.
    const bool run = r->setup->enabled() && !r->chassis->isKinematicObject();
    if (run != r->acting) {
      if (run)
        world_.bullet().addAction(r->vehicle.get());
      else
        world_.bullet().removeAction(r->vehicle.get());
      r->acting = run;
    }
    r->setup->state.running = run;
    if (run) drive(*r, *o, static_cast<float>(dt));
  }
}

void VehicleSystem::drive(Rig& r, GameObject& owner, float dt) {
  Vehicle& v = *r.setup;
  btRaycastVehicle& car = *r.vehicle;
  const bool driven = drives(r.setup, owner);
  // The driven vehicle never sleeps: it must answer the controls at once.
  const int activation = r.chassis->getActivationState();
  if (driven && activation != DISABLE_DEACTIVATION) r.chassis->forceActivationState(DISABLE_DEACTIVATION);
  if (!driven && activation == DISABLE_DEACTIVATION) r.chassis->forceActivationState(ACTIVE_TAG);

  const Input& input = world_.engine().input();
  const float steerIn = driven ? input.axisAt(steerAxis_) : 0.0f;
  const float throttle = driven ? input.axisAt(throttleAxis_) : 0.0f;
  const bool handbrake = driven && input.axisAt(handbrakeAxis_) > 0.5f;
  const btVector3 forward = r.chassis->getWorldTransform().getBasis().getColumn(2);
  const float speed = r.chassis->getLinearVelocity().dot(forward);

  // Steering: less lock at speed, turned toward the wanted angle at a limited rate.
  const float atSpeed = std::clamp(std::abs(speed) / std::max(v.topSpeed, 0.1f), 0.0f, 1.0f);
  const float lock = v.steerAngle + (v.steerAngleAtSpeed - v.steerAngle) * atSpeed;
  const float wanted = std::clamp(steerIn, -1.0f, 1.0f) * lock;
  const float maxTurn = v.steerRate * dt;
  r.steer += std::clamp(wanted - r.steer, -maxTurn, maxTurn);

  float engine = 0.0f;  // total, newtons
  float brake = 0.0f;
  if (!driven) {
    brake = v.brakeForce;
  } else if (throttle > 0.0f) {
    if (speed < -0.5f)
      brake = throttle * v.brakeForce;
    else
      engine = throttle * v.engineForce * taper(speed / std::max(v.topSpeed, 0.1f));
  } else if (throttle < 0.0f) {
    if (speed > 0.5f)
      brake = -throttle * v.brakeForce;
    else
      engine = throttle * v.engineForce * taper(-speed / std::max(v.reverseSpeed, 0.1f));
  } else {
    brake = v.coastForce;
  }
  if (handbrake) engine = 0.0f;

  int drivenWheels = 0, handWheels = 0;
  for (const WheelMount& w : v.wheels) {
    drivenWheels += w.drive ? 1 : 0;
    handWheels += w.handbrake ? 1 : 0;
  }
  const int n = static_cast<int>(v.wheels.size());
  // The same shares for every wheel, worked out once.
  const float steering = r.steer * kDegrees;
  const float engineShare = drivenWheels ? engine / static_cast<float>(drivenWheels) : 0.0f;
  const float brakeShare = n ? brake / static_cast<float>(n) : 0.0f;
  const float handShare = handbrake && handWheels ? v.handbrakeForce / static_cast<float>(handWheels) : 0.0f;
  for (int i = 0; i < n; ++i) {
    const WheelMount& w = v.wheels[static_cast<size_t>(i)];
    // What Bullet's per-wheel setters write, without a call each.
    btWheelInfo& wheel = car.m_wheelInfo[i];
    wheel.m_steering = w.steer ? steering : 0.0f;
    wheel.m_engineForce = w.drive ? engineShare : 0.0f;
    // Bullet takes a brake as the impulse a wheel may spend in one step.
    float force = brakeShare;
    if (handbrake && w.handbrake) force += handShare;
    wheel.m_brake = force * dt;
  }
  v.state.driven = driven;
  v.state.speed = speed;
  v.state.steering = r.steer;
  v.state.steeringShare = lock > 0.0f ? std::clamp(r.steer / lock, -1.0f, 1.0f) : 0.0f;
  v.state.throttle = throttle;
  v.state.braking = brake > v.coastForce;
  v.state.handbrake = handbrake;
}

void VehicleSystem::afterStep(double dt) {
  for (Rig* r : list_) {
    if (!r->acting) continue;
    GameObject* o = GameObject::find(r->owner);
    if (!o) continue;
    Vehicle& v = *r->setup;
    const btVector3 forward = r->chassis->getWorldTransform().getBasis().getColumn(2);
    v.state.speed = r->chassis->getLinearVelocity().dot(forward);
    const float up = r->chassis->getWorldTransform().getBasis().getColumn(1).y();
    r->lying = up < kLyingUp ? r->lying + static_cast<float>(dt) : 0.0f;
    if (r->lying >= v.resetAfter) upright(*r, *o);
  }
}

void VehicleSystem::poseWheels() {
  for (Rig* r : list_) {
    if (!r->acting || !GameObject::find(r->owner)) continue;
    const Vehicle& v = *r->setup;
    for (int i = 0; i < r->vehicle->getNumWheels(); ++i) {
      GameObject* wheel = GameObject::find(v.wheels[static_cast<size_t>(i)].visual);
      if (!wheel) continue;
      r->vehicle->updateWheelTransform(i, true);
      const btTransform& t = r->vehicle->getWheelTransformWS(i);
      wheel->setPoseFromPhysics(fromBullet(t.getOrigin()), fromBullet(t.getRotation()));
    }
  }
}

void VehicleSystem::upright(Rig& r, GameObject& owner) {
  // Where it stands, facing where it faced, lifted so the wheels clear the ground; the physics
  // world carries the move over to the body at the next step like any teleport.
  const Vec3 fwd = owner.rotation() * Vec3(0.0f, 0.0f, 1.0f);
  const Vec3 up = owner.rotation() * Vec3(0.0f, 1.0f, 0.0f);
  const Vec3 heading = std::abs(fwd.y) < 0.95f ? fwd : (fwd.y > 0.0f ? -up : up);
  const float yaw = std::atan2(heading.x, heading.z);
  float lift = 0.0f;
  for (const WheelMount& w : r.setup->wheels) lift = std::max(lift, w.radius + r.setup->suspensionRest);
  owner.setPosition(owner.position() + Vec3(0.0f, lift + 0.2f, 0.0f));
  owner.setRotation(glm::angleAxis(yaw, Vec3(0.0f, 1.0f, 0.0f)));
  if (auto* rb = owner.get<RigidBody>()) {
    rb->setVelocity(Vec3(0.0f));
    rb->setAngularVelocity(Vec3(0.0f));
  }
  r.lying = 0.0f;
}

}  // namespace rc
