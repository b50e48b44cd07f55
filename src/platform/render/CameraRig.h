#pragma once
// Which camera the player sees through, and the driving camera's smooth follow.
//
// The live camera is the enabled Camera on a live object with the highest depth; among equal
// depths the last one in scene order wins, so a camera switched on later covers an earlier one.
// Scripts switch cameras by activating their objects; the rig only reads.
//
// A camera with a `follow` target does not sit where its object is: in the late step it
// trails the target from behind and above (`followOffset` in the target's heading frame),
// swinging round behind it as it turns, and looks at a point a little above it. It snaps into
// place when it becomes the live camera, when the target changes and when a script or the
// loader moves the target; it never moves its own object, so nothing a script can see changes.
//
// When a part of the target rises above the height it had when the camera snapped (a dump
// truck's tipped body), the camera climbs by that much and aims past it, so the road ahead
// stays in view; it comes back down as the part does.
//
// While the "Orbit" input axis is pushed the trailing camera swings round the target (up to
// half a turn either way) and springs back behind it when let go; with the player's reduced
// motion setting it cuts back at once.
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/System.h"

namespace rc {

class Camera;
class Engine;

struct CameraView {
  ObjectId camera;  // the object carrying the live Camera
  Vec3 eye{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its local +z, +y up
  float fieldOfView = 60.0f;              // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1500.0f;
  // Where the shadows are sharpest: the followed target, else a point ahead of the eye.
  Vec3 focus{0.0f};
};

class CameraRig final : public EngineSystem {
 public:
  // Seconds for the trailing camera to close most of a gap in heading, and in position.
  static constexpr float kHeadingLag = 0.35f;
  static constexpr float kPositionLag = 0.06f;
  // Per metre a part rises above its rest height: metres the eye climbs and the aim moves ahead.
  static constexpr float kClimbPerRise = 1.5f;
  static constexpr float kAimAheadPerRise = 2.5f;
  // Rises up to this much are the vehicle pitching on its springs, not a part standing up.
  static constexpr float kRiseIgnored = 0.25f;
  // Radians per second of orbit at a full push, and seconds to spring most of the way back.
  static constexpr float kOrbitRate = 2.0f;
  static constexpr float kOrbitReturn = 0.25f;

  // Height of the top of the live shapes under `target` (itself included) above its origin.
  static float topAbove(const GameObject& target);

  explicit CameraRig(Engine& engine) : engine_(engine) {}

  // The live camera of the engine's world now, or nullptr.
  static Camera* liveCamera(const Engine& engine);

  void lateStep(double unscaledDt) override;
  // The view of the last late step; nullopt when no camera was live.
  const std::optional<CameraView>& view() const { return view_; }

 private:
  struct Trail {
    ObjectId camera;
    ObjectId target;
    uint32_t targetVersion = 0;
    Vec3 position{0.0f};  // smoothed target position
    float yaw = 0.0f;     // smoothed target heading, radians
    float restTop = 0.0f; // lowest height of the target's top above its origin since the snap
  };

  Vec3 playerOffset(Vec3 sceneOffset) const;

  Engine& engine_;
  std::optional<CameraView> view_;
  std::optional<Trail> trail_;
  float orbit_ = 0.0f;  // radians round the target, away from behind it
};

// Adds the camera rig to the engine (once) and returns it.
CameraRig& installCameraRig(Engine& engine);

}  // namespace rc
