#pragma once
// Runs the animation controllers, after the timed sequences of the frame, on scaled time.
// Its list holds only controllers that have something to move and are enabled on a live
// object; the rest cost nothing per frame.
#include <cstddef>
#include <vector>

#include "platform/core/System.h"

namespace rc {

class Animator;
class Engine;
class GameObject;

class AnimationSystem final : public EngineSystem {
 public:
  void objectLive(GameObject& object) override;
  void objectDormant(GameObject& object) override;
  void objectDestroyed(GameObject& object) override;
  void animate(double scaledDt) override;

  size_t runningCount() const { return running_.size(); }
  // Brings the controllers of `object` into the list or out of it, as their state says.
  static void refresh(GameObject& object);

 private:
  friend class Animator;
  void add(Animator& animator);
  void remove(Animator& animator);

  std::vector<Animator*> running_;
};

// Adds the animation system to the engine (once) and makes sure scene files can carry the
// "animator" key. Returns the system.
AnimationSystem& installAnimation(Engine& engine);

}  // namespace rc
