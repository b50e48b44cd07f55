/*
 * Runs the object tree, the script hooks, timed sequences and scene changes, paced by step().
 * Liveness ties them together: propagateLive carries a change down the tree, and enabling or
 * disabling a script puts it into or takes it out of the hook lists that a frame walks. Removals
 * inside a frame leave nulls in those lists and ids in a destroy queue, so loops by index stay
 * valid until the frame's end frees objects and closes gaps. Script hooks go through guard(),
 * which turns a fault into a log line.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/core/SettingsStore.h"

namespace rc {

// Gives store_, audio_ and system_ working objects from the start, since the accessors dereference
// them unchecked and setAudio reads the volume of the one it replaces.
Engine::Engine() {
  log_.addSink([this](const std::string& line) {
    if (trace_.on("log")) trace_.emit("log", nullptr, {{"line", line}});
  });
  setStore(std::make_unique<MemoryStore>());
  audio_ = std::make_unique<RecordingAudio>();
  system_ = std::make_unique<RecordingSystem>();
  // An exception_ptr yields its message only by rethrowing; anything not a std::exception keeps
  // "unknown error". Without an owner there is no object path to report, so the line goes straight
  // to the log and faultCount() stays as it was.
  scheduler_.onFault([this](TimedSequence::promise_type& p, std::exception_ptr e) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    if (p.owner)
      reportFault(*p.owner, p.name, what);
    else
      log_.write(std::string("fault in ") + p.name + " of a destroyed script: " + what);
  });
}

namespace {
// Deletes children before their parent, from a copy of the child list. Unlike destroyNow it runs
// no hooks and unlinks nothing from a parent or from roots_, so it suits whole trees whose roots
// the caller has already let go.
void deleteTree(GameObject* o) {
  std::vector<GameObject*> kids(o->children().begin(), o->children().end());
  for (GameObject* c : kids) deleteTree(c);
  delete o;
}
}  // namespace

Engine::~Engine() {
  // Quiet teardown: no hooks run, so no script can create objects while the world goes.
  scheduler_.destroyAll();
  systems_.clear();
  // roots_ is emptied before the first delete, so it never holds a freed object.
  std::vector<GameObject*> all = roots_;
  roots_.clear();
  for (GameObject* r : all) deleteTree(r);
}

// ---------------------------------------------------------------- services

void Engine::setTimeScale(float scale) {
  // An unchanged value leaves no trace entry. step() reads the scale right after the platform
  // events, so a change made in a hook counts from the next frame's delta.
  if (time_.scale_ == scale) return;
  time_.scale_ = scale;
  if (trace_.on("timescale")) trace_.emit("timescale", nullptr, {{"value", scale}});
}

void Engine::setStore(std::unique_ptr<SettingsStore> store) {
  store_ = std::move(store);
  // The observer belongs to the store and not to the engine, so each new store needs its own. The
  // store must not be null, as it is used at once.
  store_->observeWrites([this](const std::string& key, int32_t value) {
    if (trace_.on("store")) trace_.emit("store", nullptr, {{"key", key}, {"value", value}});
  });
}

void Engine::setAudio(std::unique_ptr<AudioOut> audio) {
  // The volume is read before the move destroys the old output, so a swap keeps the listener's
  // setting.
  float volume = audio_->listenerVolume();
  audio_ = std::move(audio);
  audio_->setListenerVolume(volume);
}

void Engine::setSystemOut(std::unique_ptr<SystemOut> system) { system_ = std::move(system); }

void Engine::setListenerVolume(float volume) {
  if (trace_.on("volume")) trace_.emit("volume", nullptr, {{"value", volume}});
  audio_->setListenerVolume(volume);
}

void Engine::playSound(const GameObject& source, const std::string& clip, float volume) {
  // The source serves only the trace; the output gets just clip and volume.
  if (trace_.on("sound", &source)) trace_.emit("sound", &source, {{"clip", clip}, {"volume", volume}});
  audio_->playOnce(clip, volume);
}

void Engine::openUrl(const std::string& url) {
  if (trace_.on("url")) trace_.emit("url", nullptr, {{"value", url}});
  system_->openUrl(url);
}

void Engine::quit() {
  if (trace_.on("quit")) trace_.emit("quit", nullptr);
  // Sets a flag that quitRequested() reports; a frame already running still finishes.
  quitRequested_ = true;
  system_->quit();
}

void Engine::keepScreenAwake(bool awake) { system_->keepScreenAwake(awake); }

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  // The tree owns the raw pointer: destroyNow or deleteTree frees it. A root counts as in the
  // world at once, a child takes its liveness from its parent.
  auto* o = new GameObject(*this, std::move(name));
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    ++GameObject::layoutChanges_;
  } else {
    o->inWorld_ = true;
    roots_.push_back(o);
  }
  propagateLive(*o);
  return *o;
}

// Unlike createObject, leaves a root out of roots_ and runs no liveness pass, so no hook fires
// while a scene is being built. The caller must keep the root's pointer until switchScene adds it
// or deletes it.
GameObject& Engine::createStaged(std::string_view name, GameObject* parent, size_t children, size_t components) {
  auto* o = new GameObject(*this, std::string(name));
  if (children) o->children_.reserve(children);
  if (components) o->components_.reserve(components);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    ++GameObject::layoutChanges_;
  }
  return *o;
}

void Engine::destroy(GameObject& object) {
  if (object.destroyPending_) return;
  // Set before propagateLive, which reads this flag to decide that the object is no longer live.
  // It also keeps a second call from queueing the object twice.
  object.destroyPending_ = true;
  propagateLive(object);
  // The id is queued, not the pointer, because destroying a parent first may free this object
  // before its turn comes.
  pendingDestroy_.push_back(object.id());
}

// For "Car/Wheel" the head is "Car" and findChild gets "Wheel". Roots may share a name, so a root
// without the child does not end the search.
GameObject* Engine::findPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != head) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* found = r->findChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// An object is live when it is active, not awaiting destruction, and its parent is live (for a
// root, when it is in the world). If that matches the present state the whole subtree is skipped,
// since the children depend on it alone. Systems hear of the change first, then this object's
// scripts, then its children.
void Engine::propagateLive(GameObject& o) {
  const bool shouldBe =
      o.active_ && !o.destroyPending_ && (o.parent_ ? o.parent_->live_ : o.inWorld_);
  if (o.live_ == shouldBe) return;
  o.live_ = shouldBe;
  for (auto& s : systems_) {
    if (shouldBe)
      s->objectLive(o);
    else
      s->objectDormant(o);
  }
  if (shouldBe)
    if (auto* a = o.get<AudioSource>(); a && a->enabled() && a->playOnLive && !a->clip.empty())
      playSound(o, a->clip, a->volume);
  // By index: a hook may add components. A hook that flips this object's liveness again has
  // already carried the change through, so this pass stops there.
  for (size_t i = 0; i < o.components_.size() && o.live_ == shouldBe; ++i) {
    if (!o.components_[i]->isScript()) continue;
    auto* s = static_cast<Script*>(o.components_[i].get());
    if (!shouldBe) scheduler_.cancelOwner(*s);  // also a disabled script's: they end with the object
    // A disabled script gets neither onEnable nor onDisable from a change of its object's
    // liveness.
    if (!s->enabled()) continue;
    if (shouldBe)
      enableScript(*s);
    else
      disableScript(*s);
  }
  if (o.live_ != shouldBe) return;
  // A copy, because hooks run below may add or remove children. One created under a live parent
  // gets its own pass from createObject.
  std::vector<GameObject*> kids(o.children_.begin(), o.children_.end());
  for (GameObject* c : kids) {
    if (GameObject::find(c->id()) != c) continue;
    propagateLive(*c);
    if (o.live_ != shouldBe) return;
  }
}

void Engine::scriptAdded(GameObject& object, Script& script) {
  if (!script.class_) script.class_ = ClassRegistry::instance().find(std::type_index(typeid(script)));
  const ClassInfoBase* c = script.class_;
  // The class's hook mask counts only when it describes exactly this type. A class derived from it
  // might override hooks the mask lacks, so any mismatch gets all hooks.
  script.hooks_ = c && c->type && *c->type == typeid(script) ? c->hooks : static_cast<uint8_t>(Script::kAllHooks);
  // On a live object onEnable runs before this call returns.
  if (object.live_ && script.enabled()) enableScript(script);
}

void Engine::componentAdded(GameObject& object, Component& component) {
  for (auto& s : systems_) s->componentAdded(object, component);
}

void Engine::registerScript(Script& script) {
  if (script.registered_) return;
  script.registered_ = true;
  // The loops below test bit h for list h, so the hook bits and list numbers must agree.
  static_assert(Script::kFrameHook == 1u << kFrameList && Script::kPhysicsHook == 1u << kPhysicsList &&
                Script::kLateHook == 1u << kLateList);
  for (size_t h = 0; h < std::size(hookLists_); ++h)
    if (script.hooks_ & (1u << h)) {
      // Remembering the position lets unregisterScript clear the entry without a search.
      script.hookIndex_[h] = hookLists_[h].scripts.size();
      hookLists_[h].scripts.push_back(&script);
    }
  // started_ is never reset here, so a script that is enabled again does not get a second onStart.
  if (!script.started_) pendingStarts_.push_back(&script);
}

void Engine::unregisterScript(Script& script) {
  if (!script.registered_) return;
  script.registered_ = false;
  for (size_t h = 0; h < std::size(hookLists_); ++h)
    if (script.hooks_ & (1u << h)) {
      // Nulled and not erased: a frame loop may be walking this list by index, and a shift would
      // make it skip a script. closeHookGaps removes the nulls later.
      hookLists_[h].scripts[script.hookIndex_[h]] = nullptr;
      ++hookLists_[h].removed;
      hookGapsAdded_ = true;
    }
  auto it = std::find(pendingStarts_.begin(), pendingStarts_.end(), &script);
  if (it != pendingStarts_.end()) *it = nullptr;
}

// Registers before the hook, so an onEnable that disables its own script finds the entry to
// remove. A fault in onEnable leaves the script registered.
void Engine::enableScript(Script& script) {
  registerScript(script);
  guard(script, "onEnable", [&] { script.onEnable(); });
}

// Disabling only the script keeps its sequences; they end with its object's liveness.
void Engine::disableScript(Script& script) {
  // Comes first, so the script is out of the lists even when onDisable faults.
  unregisterScript(script);
  guard(script, "onDisable", [&] { script.onDisable(); });
}

void Engine::applyDestroys() {
  // Runs until the queue is empty, which includes objects that hooks destroy along the way. An id
  // whose object already went with its parent is skipped.
  while (!pendingDestroy_.empty()) {
    ObjectId id = pendingDestroy_.back();
    pendingDestroy_.pop_back();
    if (GameObject* o = GameObject::find(id)) destroyNow(*o);
  }
}

void Engine::destroyNow(GameObject& o) {
  ++GameObject::layoutChanges_;
  // An object that came through destroy() is dormant by now. One still live is taken down first,
  // so its hooks run while its children and components exist.
  if (o.live_) {
    o.destroyPending_ = true;
    propagateLive(o);
  }
  // A copy is needed: each child's destroyNow erases that child from o.children_.
  std::vector<GameObject*> kids(o.children_.begin(), o.children_.end());
  for (GameObject* c : kids) destroyNow(*c);
  // Systems hear of children before their parent, and while the object still has its components.
  for (auto& s : systems_) s->objectDestroyed(o);
  for (auto& c : o.components_)
    if (auto* s = dynamic_cast<Script*>(c.get())) {
      unregisterScript(*s);
      scheduler_.cancelOwner(*s);
    }
  if (o.parent_) {
    auto& sib = o.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
  }
  o.children_.clear();
  delete &o;
}

// ---------------------------------------------------------------- scenes

void Engine::setSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }

void Engine::loadScene(std::string_view name) {
  pendingLoad_ = std::string(name);
  loadPending_ = true;
}

void Engine::loadScene(int buildIndex) {
  const auto* list = sceneSource_ ? &sceneSource_->buildList() : nullptr;
  // A bad index only logs; a load requested earlier stays pending.
  if (!list || buildIndex < 0 || buildIndex >= static_cast<int>(list->size())) {
    log_.write("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  loadScene((*list)[static_cast<size_t>(buildIndex)]);
}

bool Engine::loadSceneNow(const std::string& name, std::string* error) {
  std::string why;
  // Changing the tree under a running hook would free the caller; loads asked for during a
  // frame wait for its safe point (loadScene).
  if (inFrame_ && !atSafePoint_) {
    // The load is queued even though the call returns false. Only applyPendingLoad, which step()
    // calls with atSafePoint_ set, gets past this test during a frame.
    why = "a scene cannot be loaded at once while a frame runs; it is loaded at the frame's end";
    log_.write("cannot load scene " + name + ": " + why);
    if (error) *error = why;
    loadScene(name);
    return false;
  }
  bool ok = switchScene(name, &why);
  if (!ok) {
    log_.write("cannot load scene " + name + ": " + why);
    if (error) *error = why;
  }
  return ok;
}

void Engine::addLoadListener(std::function<void(const std::string&)> listener) {
  loadListeners_.push_back(std::move(listener));
}

namespace {
std::vector<Engine::GlobalLoadListener>& globalLoadListeners() {
  // Built on first use, so registration from static initialisers in other files works in whatever
  // order they run.
  static std::vector<Engine::GlobalLoadListener> listeners;
  return listeners;
}
}  // namespace

bool Engine::addGlobalLoadListener(GlobalLoadListener listener) {
  globalLoadListeners().push_back(listener);
  return true;
}

void Engine::applyPendingLoad() {
  if (!loadPending_) return;
  // Flag and name are cleared before the load, so a loadScene() from one of its hooks survives
  // until the next frame's end. A failed load is not tried again.
  loadPending_ = false;
  loadSceneNow(std::exchange(pendingLoad_, {}));
}

bool Engine::switchScene(const std::string& name, std::string* error) {
  if (!sceneSource_) {
    *error = "no scene files are set up";
    return false;
  }
  // 1. Read, check and build the new scene off-world; the running scene stays on any error.
  std::vector<GameObject*> staged;
  try {
    auto prepared = sceneSource_->prepare(name);
    prepared->instantiate(*this, staged);
  } catch (const std::exception& e) {
    // Staged objects never went live, so they can be deleted without hooks.
    for (GameObject* r : staged) deleteTree(r);
    *error = e.what();
    return false;
  }
  // 2. The old scene's objects stop being live (their sequences end) and go.
  std::vector<GameObject*> old = roots_;
  // Only the roots' flag is read: a surviving root keeps its whole tree. The list is a copy
  // because hooks run by destroy() may create new roots.
  for (GameObject* r : old)
    if (!r->survivesLoads_) destroy(*r);
  // Also finishes destroys queued earlier in the frame, before the new scene appears.
  applyDestroys();
  // 3. The new scene joins the world.
  activeScene_ = name;
  const auto& list = sceneSource_->buildList();
  auto it = std::find(list.begin(), list.end(), name);
  // A scene outside the build list loads by name but has index -1.
  activeIndex_ = it == list.end() ? -1 : static_cast<int>(it - list.begin());
  if (trace_.on("scene")) trace_.emit("scene", nullptr, {{"name", name}, {"index", activeIndex_}});
  // Class states are reset and listeners called before the new objects go live, so the first
  // onEnable sees the results of both.
  ClassRegistry::instance().resetClassStatesForLoad();
  for (GlobalLoadListener listener : globalLoadListeners()) listener(*this, name);
  for (auto& listener : loadListeners_) listener(name);
  // All roots join before the first goes live, so an onEnable can find objects anywhere in the new
  // scene with findPath.
  for (GameObject* r : staged) {
    r->inWorld_ = true;
    roots_.push_back(r);
  }
  for (GameObject* r : staged)
    if (GameObject::find(r->id()) == r) propagateLive(*r);
  for (auto& s : systems_) s->sceneLoaded();
  return true;
}

// ---------------------------------------------------------------- the frame

void Engine::post(std::function<void()> event) { events_.push_back(std::move(event)); }

void Engine::step(double unscaledDt) {
  if (inFrame_) {
    log_.write("a frame was asked for while one runs; ignored");
    return;
  }
  // Clears both frame flags even when an exception leaves the frame; otherwise each later step()
  // would be refused.
  FrameScope frame(*this);
  ++time_.frame_;
  // 1. queued platform events
  if (!events_.empty()) {
    std::deque<std::function<void()>> events;
    // Taking the queue out first means an event posted by an event waits for the next frame.
    events.swap(events_);
    for (auto& e : events) {
      try {
        e();
      } catch (const std::exception& ex) {
        log_.write(std::string("platform event failed: ") + ex.what());
      }
    }
  }
  // 2. time
  time_.unscaledDelta_ = unscaledDt;
  // With 0.02 s at scale 0.5, hooks and animate see 0.01. At scale 0 the scaled clock stands
  // still, while lateStep still gets 0.02.
  time_.scaledDelta_ = unscaledDt * static_cast<double>(time_.scale_);
  time_.unscaled_ += unscaledDt;
  time_.scaled_ += time_.scaledDelta_;
  // 3..8
  runStarts();
  runFixedSteps();
  for (EngineSystem* s : inputSystems_) s->input();
  runFrameHooks();
  scheduler_.resumeDue();
  for (EngineSystem* s : animateSystems_) s->animate(time_.scaledDelta_);
  runLateHooks();
  for (EngineSystem* s : lateStepSystems_) s->lateStep(unscaledDt);
  for (EngineSystem* s : renderSystems_) s->render();
  // 9. safe point
  atSafePoint_ = true;
  applyPendingLoad();
  atSafePoint_ = false;
  // Runs after the load, so objects destroyed by the new scene's first hooks go in the same frame.
  applyDestroys();
  trace_.flush();
  // No loop is walking the hook lists here, so entries may move.
  if (hookGapsAdded_) closeHookGaps();
}

// A list left with its gaps keeps them until more are made: meanwhile it only grows.
void Engine::closeHookGaps() {
  hookGapsAdded_ = false;
  for (size_t h = 0; h < std::size(hookLists_); ++h) {
    HookList& l = hookLists_[h];
    // Gaps cost every frame after, so a list closes them soon; a long one waits for more.
    if (l.removed == 0 || (l.removed <= 64 && l.removed * 8 <= l.scripts.size())) continue;
    l.scripts.erase(std::remove(l.scripts.begin(), l.scripts.end(), nullptr), l.scripts.end());
    // The saved positions must follow the move, or unregisterScript would null another script's
    // entry.
    for (size_t i = 0; i < l.scripts.size(); ++i) l.scripts[i]->hookIndex_[h] = i;
    l.removed = 0;
  }
}

void Engine::runStarts() {
  // The size is read again each round, so a script enabled by an onStart starts in this same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Script* s = pendingStarts_[i];
    if (!s || s->started_ || !s->live()) continue;
    // Set before the call, so an onStart that faults is not repeated and the script's other hooks
    // still run.
    s->started_ = true;
    guard(*s, "onStart", [s] { s->onStart(); });
  }
  pendingStarts_.clear();
}

void Engine::runFixedSteps() {
  time_.fixedAccumulator_ += time_.scaledDelta_;
  int steps = 0;
  // At 0.02 s a step, a scaled delta of 0.05 from an empty accumulator runs two steps and carries
  // 0.01 into the next frame.
  while (Time::reached(time_.fixedAccumulator_, Time::kFixedStep)) {
    if (steps == Time::kMaxFixedStepsPerFrame) {
      time_.fixedAccumulator_ = 0.0;  // drop the backlog rather than spiral
      break;
    }
    time_.fixedAccumulator_ -= Time::kFixedStep;
    ++steps;
    const std::vector<Script*>& scripts = hookLists_[kPhysicsList].scripts;
    for (size_t i = 0; i < scripts.size(); ++i) {
      Script* s = scripts[i];
      // A script enabled after this frame's runStarts is in the list but not yet started, so it
      // waits for its onStart in the next frame.
      if (s && s->started_) guard(*s, "onPhysicsStep", [s] { s->onPhysicsStep(); });
    }
    for (EngineSystem* sys : fixedStepSystems_) sys->fixedStep(Time::kFixedStep);
  }
}

void Engine::runFrameHooks() {
  const std::vector<Script*>& scripts = hookLists_[kFrameList].scripts;
  // Indexed because onFrame may enable scripts and so grow the vector, which would invalidate
  // iterators. Scripts appended this way are reached in the same pass if already started.
  for (size_t i = 0; i < scripts.size(); ++i) {
    Script* s = scripts[i];
    if (s && s->started_) guard(*s, "onFrame", [s] { s->onFrame(); });
  }
}

void Engine::runLateHooks() {
  const std::vector<Script*>& scripts = hookLists_[kLateList].scripts;
  for (size_t i = 0; i < scripts.size(); ++i) {
    Script* s = scripts[i];
    if (s && s->started_) guard(*s, "onLateStep", [s] { s->onLateStep(); });
  }
}

// ---------------------------------------------------------------- dispatch

void Engine::startSequence(Script& owner, TimedSequence sequence) {
  if (!owner.object().live()) {
    // release() hands the coroutine over to this branch, which must destroy it. The name is copied
    // first because it lives in the promise.
    TimedSequence::Handle h = sequence.release();
    std::string name = h.promise().name;
    h.destroy();
    log_.write(owner.className() + "." + name + " not started: " + owner.object().path() + " is not live");
    return;
  }
  scheduler_.start(owner, std::move(sequence));
}

void Engine::deliverContact(GameObject& a, GameObject& b) {
  // Ids are kept because a hook on one side may end either object.
  const ObjectId ia = a.id(), ib = b.id();
  auto tell = [&](ObjectId self, ObjectId other) {
    GameObject* me = GameObject::find(self);
    if (!me) return;
    for (size_t i = 0; i < me->components_.size(); ++i) {
      // Looked up afresh for each script: once an onContact makes either object dormant, the
      // remaining scripts are not told.
      GameObject* you = GameObject::find(other);
      if (!me->live_ || !you || !you->live_) return;
      auto* s = dynamic_cast<Script*>(me->components_[i].get());
      if (s && s->enabled()) guard(*s, "onContact", [s, you] { s->onContact(*you); });
    }
  };
  tell(ia, ib);
  tell(ib, ia);
}

bool Engine::press(Button& button) {
  if (!button.object().live() || !button.enabled()) return false;
  // Read once before the handlers, so the result tells how the press was taken even if a handler
  // changes the button.
  const bool usable = button.interactable();
  // A handler may edit the button.
  std::vector<Binding> bindings = usable ? button.bindings : button.refused;
  for (const Binding& b : bindings) {
    GameObject* target = GameObject::find(b.target);
    Script* script = nullptr;
    if (target)
      for (auto& c : target->components_)
        if (auto* s = dynamic_cast<Script*>(c.get()); s && s->className() == b.className) {
          script = s;
          break;
        }
    if (!script || !b.info) {
      log_.write("button " + button.object().path() + ": " + b.className + "." + b.method +
                 " has no target (the object is gone)");
      continue;
    }
    // A binding without an argument passes 0. A fault here ends this binding only, and the next
    // ones still run.
    guard(*script, b.method.c_str(), [&] { b.info->call(*script, b.arg.value_or(0)); });
  }
  return usable;
}

// Only counts and records. The script stays registered, so a faulting per-frame hook runs again
// next frame.
void Engine::reportFault(const Script& script, const std::string& handler, const std::string& what) {
  ++faults_;
  const std::string& cls = script.className();
  log_.write("fault in " + (cls.empty() ? std::string("script") : cls) + "." + handler + " on " +
             script.object().path() + ": " + what);
  if (trace_.on())
    trace_.emit("fault", &script.object(), {{"script", cls}, {"handler", handler}, {"what", what}});
}

}  // namespace rc
