#pragma once
// Base of every game script. The engine calls the hooks; see GameObject.h for their order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace rc {

class ClassInfoBase;
class Components;
class RigidBody;
class SettingsStore;

class Script : public Component {
 public:
  Script() { script_ = true; }
  ~Script() override;
  std::string typeName() const override;
  // The registered class name ("Game", "Player1"); empty for an unregistered class.
  const std::string& className() const;

  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onLateStep() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onContact(GameObject& /*other*/) {}

  // The per-frame hooks a class overrides; the engine calls no others.
  enum Hooks : uint8_t { kFrameHook = 1, kPhysicsHook = 2, kLateHook = 4, kAllHooks = 7 };

  bool started() const { return started_; }
  // Live: the object is live and the script enabled.
  bool live() const;

 protected:
  // Runs the first step now; logs and does nothing when this script is not live.
  void startSequence(TimedSequence sequence);

  // Conveniences that keep scripts reading like their behaviour.
  float deltaTime() const;
  float timeScale() const;
  void setTimeScale(float scale);
  SettingsStore& store() const;
  void loadScene(std::string_view name) const;
  void loadScene(int buildIndex) const;
  int activeSceneIndex() const;
  void log(const std::string& line) const;
  float axisRaw(std::string_view axis) const;
  // The own object's rigid body; a fault when it has none.
  RigidBody& rigidBody() const;

 private:
  friend class Engine;
  friend class SequenceScheduler;
  friend class ClassRegistry;
  void enabledChanged() override;

  const ClassInfoBase* class_ = nullptr;
  uint8_t hooks_ = kAllHooks;
  bool started_ = false;
  bool registered_ = false;  // in the engine's list of live scripts
  size_t hookIndex_[3] = {};  // where it is in the engine's hook lists
  std::vector<TimedSequence::Handle> sequences_;
};

}  // namespace rc
