/*
 * Keeps the list of controllers that need work each frame and advances them. Live and dormant
 * events go to Animator::updateListing, which adds or removes the controller; animate() advances
 * the listed ones, then drops those with nothing left to move. A controller's listed_ flag has to
 * match its presence in running_, since updateListing trusts the flag and does not search the
 * list.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>
#include <memory>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorReader.h"
#include "platform/core/Engine.h"

namespace rc {

void AnimationSystem::refresh(GameObject& object) {
  for (auto& c : object.components())
    if (auto* a = dynamic_cast<Animator*>(c.get())) a->updateListing();
}

void AnimationSystem::objectLive(GameObject& object) { refresh(object); }

void AnimationSystem::objectDormant(GameObject& object) { refresh(object); }

// Removal goes by listed_ alone, so no pointer to a destroyed controller stays in the list.
void AnimationSystem::objectDestroyed(GameObject& object) {
  for (auto& c : object.components())
    if (auto* a = dynamic_cast<Animator*>(c.get()); a && a->listed_) remove(*a);
}

void AnimationSystem::add(Animator& animator) {
  animator.listed_ = true;
  running_.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
  animator.listed_ = false;
  running_.erase(std::remove(running_.begin(), running_.end(), &animator), running_.end());
}

void AnimationSystem::animate(double scaledDt) {
  if (running_.empty()) return;
  // Advancing runs no game code, so the list cannot change under the loop.
  for (Animator* a : running_) a->advance(scaledDt);
  // Clears the flag along with the entry; left true, it would make updateListing skip the
  // controller when its next motion starts.
  auto idle = [](Animator* a) {
    if (a->moving()) return false;
    a->listed_ = false;
    return true;
  };
  running_.erase(std::remove_if(running_.begin(), running_.end(), idle), running_.end());
}

namespace {
void refreshTree(GameObject& o) {
  AnimationSystem::refresh(o);
  for (GameObject* c : o.children()) refreshTree(*c);
}
}  // namespace

AnimationSystem& installAnimation(Engine& engine) {
  registerAnimatorReader();
  if (AnimationSystem* existing = engine.findSystem<AnimationSystem>()) return *existing;
  // The system has to be in the engine before the walk below, because updateListing looks it up
  // there.
  AnimationSystem& system = engine.addSystem(std::make_unique<AnimationSystem>());
  // Controllers made before the system came pick it up now.
  for (GameObject* r : engine.roots()) refreshTree(*r);
  return system;
}

}  // namespace rc
