#pragma once
// An animation controller: named boolean parameters that start keyframed motions of parts of
// its object (the scene file's "animator" key; see docs/scene-format.md, "Animation").
//
//  - setBool traces every call (kind "param", with name and value), also when the value does
//    not change: scripts set the same parameter again and again, and the trace is how whole
//    game runs are checked. A call that changes the value (the first set of a parameter always
//    does) starts the motion the file gives for that parameter and value, if any; setting the
//    value a parameter already has restarts nothing.
//  - A motion moves each of its parts from the pose the part has when the motion starts, so a
//    motion cut off half-way by another carries on smoothly. Starting a motion takes over the
//    parts (position or rotation) it moves from whatever motion moved them; other parts go on.
//  - The default motion (no parameter) is selected when the controller is made and plays
//    once the controller runs.
//  - Motions run only while the controller is enabled and its object live, on scaled time:
//    a time scale of 0 holds them, disabling leaves the parts in the pose reached, and
//    enabling again goes on from there. A motion selected while the controller is disabled
//    starts when it is enabled.
//  - A motion's clock starts in the frame it starts: set at scaled time T, it shows its pose
//    for s seconds at T + s.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Motion.h"
#include "platform/core/Component.h"

namespace rc {

class AnimationSystem;

class Animator final : public Component {
 public:
  std::string typeName() const override { return "Animator"; }

  void setBool(const std::string& name, bool value);
  // False for a parameter that was never set.
  bool getBool(std::string_view name) const;

  // Set-up, by the scene reader or a test: at most one motion per parameter value and one
  // default; the caller checks that (the reader reports it as a load error).
  void addMotion(Motion motion);
  const std::vector<Motion>& motions() const { return motions_; }

  // Some part is still being moved (or waits to be, while disabled).
  bool moving() const { return movingChannels_ > 0; }

 private:
  friend class AnimationSystem;

  struct Slot {  // one channel of one part, driven by at most one motion at a time
    ObjectId part;
    Channel channel;
    int motion = -1;  // index into motions_, -1 when idle
    int track = -1;
    bool fresh = false;  // takes its start pose when it next runs
    double elapsed = 0.0;
    Vec3 from{0.0f};
    // The Euler angles last written, so a following motion starts from them and not from a
    // conversion of the rotation, which may name the same pose with other angles.
    Vec3 euler{0.0f};
    Quat written{0.0f, 0.0f, 0.0f, 0.0f};
  };

  void enabledChanged() override;
  void start(int motion);
  void advance(double dt);  // by the system
  Vec3 currentValue(Slot& slot, const GameObject& part) const;
  void updateListing();

  std::vector<Motion> motions_;
  std::vector<Slot> slots_;
  int movingChannels_ = 0;
  std::map<std::string, bool, std::less<>> params_;
  bool listed_ = false;  // in the system's list of running controllers
};

}  // namespace rc
