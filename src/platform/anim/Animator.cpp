/*
 * Turns parameter changes into motion of parts. setBool or addMotion picks a motion, start() hands
 * its tracks to the slots they drive, and advance() samples those slots until the motion's time is
 * up. Slots refer to motions by index, which stays valid when motions_ grows. movingChannels_ has
 * to equal the number of slots with a motion, because moving() and the listing rest on it.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"

namespace rc {

void Animator::setBool(const std::string& name, bool value) {
  Trace& trace = engine().trace();
  if (trace.on("param", &object())) trace.emit("param", &object(), {{"name", name}, {"value", value}});
  // A first set counts as a change even to false, the value getBool already gave, so a motion for
  // false can start.
  auto [it, added] = params_.try_emplace(name, value);
  if (!added) {
    if (it->second == value) return;
    it->second = value;
  }
  for (size_t i = 0; i < motions_.size(); ++i)
    if (motions_[i].param == name && motions_[i].value == value) {
      start(static_cast<int>(i));
      updateListing();
      return;
    }
}

bool Animator::getBool(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

void Animator::addMotion(Motion motion) {
  for (const Track& t : motion.tracks) {
    bool known = false;
    for (const Slot& s : slots_) known |= s.part == t.part && s.channel == t.channel;
    if (!known) slots_.push_back(Slot{t.part, t.channel});
  }
  motions_.push_back(std::move(motion));
  if (!motions_.back().param) {
    start(static_cast<int>(motions_.size() - 1));
    updateListing();
  }
}

void Animator::start(int motion) {
  const Motion& m = motions_[static_cast<size_t>(motion)];
  for (size_t k = 0; k < m.tracks.size(); ++k) {
    const Track& t = m.tracks[k];
    for (Slot& s : slots_) {
      if (s.part != t.part || s.channel != t.channel) continue;
      // Only an idle slot raises the count: with two slots moving, a motion that takes over one of
      // them and one idle slot makes it three, not four.
      if (s.motion < 0) ++movingChannels_;
      s.motion = motion;
      s.track = static_cast<int>(k);
      s.fresh = true;
      s.elapsed = 0.0;
    }
  }
}

Vec3 Animator::currentValue(Slot& slot, const GameObject& part) const {
  if (slot.channel == Channel::Position) return part.localPosition();
  // Converted angles can differ: 350 degrees may come back as -10, and a motion to 360 would then
  // turn 370 degrees instead of 10.
  if (part.localRotation() == slot.written) return slot.euler;
  return eulerDegreesFromQuat(part.localRotation());
}

void Animator::advance(double dt) {
  for (Slot& s : slots_) {
    if (s.motion < 0) continue;
    GameObject* part = GameObject::find(s.part);
    const Motion& m = motions_[static_cast<size_t>(s.motion)];
    // A part that is gone ends its slot, or the controller would stay listed for good.
    bool done = part == nullptr;
    if (part) {
      // 1. A motion that starts takes the part's pose as it is now, without advancing.
      if (s.fresh) {
        s.fresh = false;
        s.from = currentValue(s, *part);
      } else {
        s.elapsed += dt;
      }
      // 2. Pose at the motion's time; the last frame lands exactly on the end.
      done = Time::reached(s.elapsed, m.duration);
      // With a duration of 0.5 and frames of 0.2, the part shows times 0, 0.2, 0.4 and then 0.5,
      // not 0.6.
      const Vec3 v = sampleTrack(m.tracks[static_cast<size_t>(s.track)].keys, s.from, done ? m.duration : s.elapsed);
      if (s.channel == Channel::Position) {
        if (part->localPosition() != v) part->setLocalPosition(v);
      } else if (v != s.euler || part->localRotation() != s.written) {
        part->setLocalRotation(quatFromEulerDegrees(v));
        s.euler = v;
        s.written = part->localRotation();
      }
    }
    // 3. Done: the part holds its pose and is free for the next motion.
    if (done) {
      s.motion = -1;
      --movingChannels_;
    }
  }
}

void Animator::enabledChanged() { updateListing(); }

void Animator::updateListing() {
  const bool wanted = enabled() && object().live() && moving();
  if (wanted == listed_) return;
  AnimationSystem* system = engine().findSystem<AnimationSystem>();
  // Without a system listed_ stays false, so installAnimation can still list the controller later.
  if (!system) return;
  if (wanted)
    system->add(*this);
  else
    system->remove(*this);
}

}  // namespace rc
