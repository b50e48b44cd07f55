#include "platform/render/CameraRig.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <numbers>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerSettings.h"
#include "platform/core/SettingsStore.h"

namespace rc {
namespace {

void findCamera(GameObject& o, Camera*& best) {
  if (!o.live()) return;
  if (Camera* c = o.get<Camera>(); c && c->enabled() && (!best || c->depth >= best->depth)) best = c;
  for (GameObject* child : o.children()) findCamera(*child, best);
}

// Heading about y of a rotation: the angle of its forward (+z) in the ground plane.
float yawOf(Quat q) {
  const Vec3 f = q * Vec3(0.0f, 0.0f, 1.0f);
  return std::atan2(f.x, f.z);
}

float wrapAngle(float a) {
  constexpr float kPi = std::numbers::pi_v<float>;
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

// Eased factor for a lag: the share of a gap closed in dt.
float approach(double dt, float lag) { return 1.0f - std::exp(-static_cast<float>(dt) / lag); }

Quat lookRotation(Vec3 from, Vec3 to) {
  Vec3 dir = to - from;
  if (glm::dot(dir, dir) < 1e-8f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  dir = glm::normalize(dir);
  const Vec3 up = std::fabs(dir.y) > 0.999f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
  return glm::quatLookAtLH(dir, up);
}

float shapeTop(const GameObject& o, float top) {
  if (!o.live()) return top;
  if (const Shape* shape = o.get<Shape>(); shape && o.get<Camera>() == nullptr) {
    const Quat r = o.rotation();
    const Vec3 center = o.position() + r * shape->offset;
    const glm::mat3 m = glm::mat3_cast(r);
    const Vec3 half = shape->size * 0.5f;
    // A wheel's axle stays level, so it reaches its radius up however it spins.
    const float rise = shape->kind == Shape::Kind::Wheel
                           ? half.y
                           : std::fabs(m[0][1]) * half.x + std::fabs(m[1][1]) * half.y + std::fabs(m[2][1]) * half.z;
    top = std::max(top, center.y + rise);
  }
  for (const GameObject* child : o.children()) top = shapeTop(*child, top);
  return top;
}

}  // namespace

float CameraRig::topAbove(const GameObject& target) {
  const float base = target.position().y;
  return std::max(0.0f, shapeTop(target, base) - base);
}

Camera* CameraRig::liveCamera(const Engine& engine) {
  Camera* best = nullptr;
  for (GameObject* r : engine.roots()) findCamera(*r, best);
  return best;
}

void CameraRig::lateStep(double dt) {
  Camera* cam = liveCamera(engine_);
  if (!cam) {
    view_.reset();
    trail_.reset();
    return;
  }
  GameObject& camObject = cam->object();
  CameraView v;
  v.camera = camObject.id();
  v.fieldOfView = cam->fieldOfView;
  v.nearPlane = cam->nearPlane;
  v.farPlane = cam->farPlane;

  GameObject* target = GameObject::find(cam->follow);
  if (!target) {
    trail_.reset();
    v.eye = camObject.position();
    v.rotation = camObject.rotation();
    v.focus = v.eye + v.rotation * Vec3(0.0f, 0.0f, 20.0f);
    view_ = v;
    return;
  }

  // 1. Snap on a new camera, a new target or a target that was put somewhere; else trail it.
  const Vec3 at = target->position();
  const float heading = yawOf(target->rotation());
  const bool snap = !trail_ || trail_->camera != v.camera || trail_->target != cam->follow ||
                    trail_->targetVersion != target->transformVersion();
  const float top = topAbove(*target);
  if (snap) {
    trail_ = Trail{v.camera, cam->follow, target->transformVersion(), at, heading, top};
  } else {
    trail_->restTop = std::min(trail_->restTop, top);
    trail_->position += (at - trail_->position) * approach(dt, kPositionLag);
    trail_->yaw = wrapAngle(trail_->yaw + wrapAngle(heading - trail_->yaw) * approach(dt, kHeadingLag));
  }
  // 2. Behind and above in the trailed heading, looking at a point above the target; a raised
  //    part lifts the eye and moves the aim ahead of the target by its rise.
  const float push = engine_.input().axisRaw("Orbit");
  if (push != 0.0f)
    orbit_ = std::clamp(orbit_ + push * kOrbitRate * static_cast<float>(dt), -std::numbers::pi_v<float>, std::numbers::pi_v<float>);
  else if (readSetting(engine_.store(), &engine_.log(), settingKeys::kReducedMotion) == 1 || snap)
    orbit_ = 0.0f;
  else
    orbit_ -= orbit_ * approach(dt, kOrbitReturn);
  const Quat yaw = glm::angleAxis(trail_->yaw + orbit_, Vec3(0.0f, 1.0f, 0.0f));
  const float rise = std::max(0.0f, top - trail_->restTop - kRiseIgnored);
  const Vec3 offset = playerOffset(cam->followOffset);
  v.eye = trail_->position + yaw * offset + Vec3(0.0f, kClimbPerRise * rise, 0.0f);
  const Vec3 lookAt = trail_->position + Vec3(0.0f, std::max(0.5f, 0.3f * offset.y) + rise, 0.0f) +
                      yaw * Vec3(0.0f, 0.0f, kAimAheadPerRise * rise);
  v.rotation = lookRotation(v.eye, lookAt);
  v.focus = trail_->position;
  view_ = v;
}

// The player's distance and height steps stretch the scene's offset; the middle steps keep it.
Vec3 CameraRig::playerOffset(Vec3 sceneOffset) const {
  static constexpr float kDistance[] = {0.8f, 1.0f, 1.4f};
  static constexpr float kHeight[] = {0.8f, 1.0f, 1.45f};
  const int32_t d = readSetting(engine_.store(), &engine_.log(), settingKeys::kCameraDistance);
  const int32_t h = readSetting(engine_.store(), &engine_.log(), settingKeys::kCameraHeight);
  return Vec3(sceneOffset.x * kDistance[d], sceneOffset.y * kHeight[h], sceneOffset.z * kDistance[d]);
}

CameraRig& installCameraRig(Engine& engine) {
  if (CameraRig* existing = engine.findSystem<CameraRig>()) return *existing;
  return engine.addSystem(std::make_unique<CameraRig>(engine));
}

}  // namespace rc
