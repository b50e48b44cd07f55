/*
 * Connects a script to the engine. The helpers forward to the engine's services on each call and
 * keep no copy of their state, so they need a script that can reach its engine. enabledChanged()
 * passes a switch on to the engine, and the destructor ends the sequences the script still owns.
 */
#include "platform/core/Script.h"

#include <typeindex>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scheduler.h"

namespace rc {

Script::~Script() {
  if (sequences_.empty()) return;
  // Any sequence leads to the scheduler that started it, so the destructor needs neither the
  // object nor the engine.
  sequences_.front().promise().scheduler->ownerGone(*this);
}

std::string Script::typeName() const { return className(); }

const std::string& Script::className() const {
  // Static, so that the returned reference stays valid.
  static const std::string unnamed;
  return class_ ? class_->name() : unnamed;
}

bool Script::live() const { return enabled() && object().live(); }

void Script::enabledChanged() {
  // While the object is not live, the change stays a flag on the component and the engine is not
  // told.
  if (!object().live()) return;
  if (enabled())
    engine().enableScript(*this);
  else
    engine().disableScript(*this);
}

void Script::startSequence(TimedSequence sequence) { engine().startSequence(*this, std::move(sequence)); }
float Script::deltaTime() const { return engine().time().deltaTime(); }
float Script::timeScale() const { return engine().time().timeScale(); }
void Script::setTimeScale(float scale) { engine().setTimeScale(scale); }
SettingsStore& Script::store() const { return engine().store(); }
void Script::loadScene(std::string_view name) const { engine().loadScene(name); }
void Script::loadScene(int buildIndex) const { engine().loadScene(buildIndex); }
int Script::activeSceneIndex() const { return engine().activeSceneIndex(); }
void Script::log(const std::string& line) const { engine().log().write(line); }
float Script::axisRaw(std::string_view axis) const { return engine().input().axisRaw(axis); }

RigidBody& Script::rigidBody() const {
  if (auto* rb = object().get<RigidBody>()) return *rb;
  raiseFault("object " + object().path() + " has no RigidBody");
}

}  // namespace rc
