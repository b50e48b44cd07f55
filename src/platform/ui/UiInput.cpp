/*
 * Queues pointer, key and action events and turns them into button presses when `input` runs. A
 * pointer going down records the button it hit in `down_`, and its release presses that button
 * only if it hits it again. Keys and actions skip the hit test and search the collected UI from
 * the top. `sceneLoaded` separately logs bindings that nothing can press.
 */
#include "platform/ui/UiInput.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/ControlBindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/HitTest.h"
#include "platform/ui/UiLayout.h"

namespace rc {

void UiInput::pointerDown(int64_t pointer, Vec2 windowPoint) {
  queue_.push_back({Kind::Down, pointer, windowPoint, {}});
}

void UiInput::pointerUp(int64_t pointer, Vec2 windowPoint) {
  queue_.push_back({Kind::Up, pointer, windowPoint, {}});
}

void UiInput::pointerCancel(int64_t pointer) { queue_.push_back({Kind::Cancel, pointer, {}, {}}); }

void UiInput::keyDown(std::string key) { queue_.push_back({Kind::Key, 0, {}, std::move(key)}); }
void UiInput::actionDown(std::string action) { queue_.push_back({Kind::Action, 0, {}, std::move(action)}); }

bool UiInput::held(const Button& button) const {
  for (const auto& [pointer, id] : down_)
    if (id == button.object().id()) return true;
  return false;
}

void UiInput::input() {
  if (queue_.empty()) return;
  // A binding may feed more events (a scenario step, say); they wait for the next frame.
  std::vector<Event> events;
  // The swap also keeps the loop below valid, as events pushed meanwhile go to `queue_` and not to
  // the vector being walked.
  events.swap(queue_);
  for (const Event& e : events) handle(e);
}

void UiInput::handle(const Event& e) {
  // Releases and cancels leave the flag alone; a mouse press, key or action clears it.
  if (e.kind == Kind::Down || e.kind == Kind::Key || e.kind == Kind::Action)
    touchedLast_ = e.kind == Kind::Down && e.pointer != kMouse;
  switch (e.kind) {
    case Kind::Down: {
      Button* b = hitTest(engine_, e.point, windowSize_);
      // A press that hits no button drops the pointer's old entry, so its release cannot press a
      // button from an earlier touch.
      if (b)
        down_[e.pointer] = b->object().id();
      else
        down_.erase(e.pointer);
      break;
    }
    case Kind::Up: {
      auto it = down_.find(e.pointer);
      if (it == down_.end()) break;
      // An id is kept instead of a pointer, so nothing stale is followed if the object goes away
      // before the release.
      const ObjectId wentDown = it->second;
      // Erased before the press, so `held` no longer counts this pointer while the button's
      // bindings run.
      down_.erase(it);
      Button* b = hitTest(engine_, e.point, windowSize_);
      if (b && b->object().id() == wentDown) engine_.press(*b);
      break;
    }
    case Kind::Cancel:
      down_.erase(e.pointer);
      break;
    case Kind::Key:
      pressKey(e.key);
      break;
    case Kind::Action:
      if (Button* b = actionButton(e.key)) engine_.press(*b);
      break;
  }
}

// The topmost enabled button with this key ends the search even when it is not interactable; one
// below it with the same key is not tried.
void UiInput::pressKey(const std::string& key) {
  if (key.empty()) return;  // buttons without a key have an empty one
  const std::vector<UiElement> ui = collectUi(engine_, CanvasFit::forWindow(windowSize_).canvasSize);
  for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
    Button* b = it->object->get<Button>();
    if (!b || !b->enabled() || b->key != key) continue;
    engine_.press(*b);  // does nothing when the button is not interactable
    return;
  }
}

// Unlike `pressKey`, looks past a button that is not interactable for a lower one that is, and
// falls back to the topmost refusing one.
Button* UiInput::actionButton(const std::string& action) const {
  if (action.empty()) return nullptr;
  const std::vector<UiElement> ui = collectUi(engine_, CanvasFit::forWindow(windowSize_).canvasSize);
  Button* refusing = nullptr;
  for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
    Button* b = it->object->get<Button>();
    if (!b || !b->enabled() || b->bind != action) continue;
    if (b->interactable()) return b;
    if (!refusing) refusing = b;
  }
  return refusing;
}

void UiInput::sceneLoaded() {
  const ControlBindings* bindings = engine_.findSystem<ControlBindings>();
  if (!bindings) return;
  std::set<std::string> said;
  // A stack filled in reverse, so the first root and the first child are popped first: roots A and
  // B, with A1 under A, come out as A, A1, B.
  std::vector<const GameObject*> open(engine_.roots().rbegin(), engine_.roots().rend());
  while (!open.empty()) {  // in scene order
    const GameObject* o = open.back();
    open.pop_back();
    for (auto c = o->children().rbegin(); c != o->children().rend(); ++c) open.push_back(*c);
    const Button* b = o->get<Button>();
    // The insert comes last, so only unknown actions enter `said`, and each is logged once, for
    // the first button found.
    if (!b || b->bind.empty() || bindings->buttonAction(b->bind) || !said.insert(b->bind).second) continue;
    engine_.log().write("ui: " + o->path() + " binds \"" + b->bind + "\", which no key or button can press");
  }
}

// Calling this again returns the system already added, so an engine does not get a second event
// queue.
UiInput& installUi(Engine& engine) {
  if (UiInput* existing = engine.findSystem<UiInput>()) return *existing;
  return engine.addSystem(std::make_unique<UiInput>(engine));
}

}  // namespace rc
