#pragma once
// The engine: objects, scripts, time, scenes and the frame. Everything runs on the main thread.
//
// One frame (step):
//  1. queued platform events run (advertising callbacks, window events);
//  2. time advances: scaled delta = unscaled delta x time scale;
//  3. onStart for every live script that has not started;
//  4. fixed 50 Hz steps on scaled time: scripts' onPhysicsStep, then systems' fixedStep
//     (vehicles, physics, which delivers the contacts that began in that step);
//  5. systems' input (pointer presses, keys, on-screen controls);
//  6. every live script's onFrame;
//  7. timed sequences whose wait is over resume, in start order;
//  8. systems' animate, scripts' onLateStep, systems' lateStep and render;
//  9. a scene load asked for during the frame happens; destroyed objects go.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneSource.h"
#include "platform/core/Services.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

namespace rc {

class Button;
class Script;
class SettingsStore;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- time
  const Time& time() const { return time_; }
  void setTimeScale(float scale);

  // --- services
  Log& log() { return log_; }
  Trace& trace() { return trace_; }
  Input& input() { return input_; }
  SettingsStore& store() { return *store_; }
  void setStore(std::unique_ptr<SettingsStore> store);
  AudioOut& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioOut> audio);
  SystemOut& system() { return *system_; }
  void setSystemOut(std::unique_ptr<SystemOut> system);
  void setListenerVolume(float volume);
  void playSound(const GameObject& source, const std::string& clip, float volume);
  void openUrl(const std::string& url);
  void quit();
  bool quitRequested() const { return quitRequested_; }
  void keepScreenAwake(bool awake);

  // Systems run in the order they were added; the engine owns them.
  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    EngineSystem* base = system.get();
    systems_.push_back(std::move(system));
    // A frame calls only the steps a final class overrides (the others do nothing).
    using S = EngineSystem;
    constexpr bool known = std::is_final_v<T>;
    if (!known || !std::is_same_v<decltype(&T::fixedStep), void (S::*)(double)>) fixedStepSystems_.push_back(base);
    if (!known || !std::is_same_v<decltype(&T::input), void (S::*)()>) inputSystems_.push_back(base);
    if (!known || !std::is_same_v<decltype(&T::animate), void (S::*)(double)>) animateSystems_.push_back(base);
    if (!known || !std::is_same_v<decltype(&T::lateStep), void (S::*)(double)>) lateStepSystems_.push_back(base);
    if (!known || !std::is_same_v<decltype(&T::render), void (S::*)()>) renderSystems_.push_back(base);
    return ref;
  }
  // The frontend is about to draw the frame.
  void beforeDraw() {
    for (auto& s : systems_) s->beforeDraw();
  }
  template <class T>
  T* findSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // --- objects
  // A new object in the running world (live at once when its parent is), or under `parent`.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // For the scene loader: an object outside the running world until the load completes, with
  // room for the children and components it will get.
  GameObject& createStaged(std::string_view name, GameObject* parent, size_t children = 0, size_t components = 0);
  // Deferred to the end of the frame; the object stops being live at once.
  void destroy(GameObject& object);
  const std::vector<GameObject*>& roots() const { return roots_; }
  GameObject* findPath(std::string_view path) const;

  // --- scenes
  void setSceneSource(std::unique_ptr<SceneSource> source);
  SceneSource* sceneSource() const { return sceneSource_.get(); }
  // Deferred to the end of the frame; a later request in the same frame wins.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Loads at once, between frames only (start-up, tests). Returns false and keeps the running
  // scene on error; asked for while a frame runs, it is refused and queued like loadScene.
  bool loadSceneNow(const std::string& name, std::string* error = nullptr);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return activeIndex_; }
  // Called after a scene's objects exist and before any of them is enabled.
  void addLoadListener(std::function<void(const std::string& scene)> listener);
  // The same for every engine of the process (game code registers these at start-up).
  using GlobalLoadListener = void (*)(Engine& engine, const std::string& scene);
  static bool addGlobalLoadListener(GlobalLoadListener listener);

  // --- the frame
  void step(double unscaledDt);
  // Runs at the start of the next frame, on the main thread.
  void post(std::function<void()> event);

  // --- script dispatch
  void startSequence(Script& owner, TimedSequence sequence);
  size_t waitingSequences() const { return scheduler_.waiting(); }
  // A trigger contact began between a and b: both objects' live scripts hear of the other.
  void deliverContact(GameObject& a, GameObject& b);
  // A player press: runs the button's bindings. False when the button is not live or not
  // interactable; a live one that is not interactable runs its `refused` bindings instead.
  bool press(Button& button);
  // Runs a hook; a fault ends only the hook, with one log line.
  template <class F>
  void guard(Script& script, const char* handler, F&& hook) {
    try {
      hook();
    } catch (const std::exception& e) {
      reportFault(script, handler, e.what());
    }
  }
  void reportFault(const Script& script, const std::string& handler, const std::string& what);
  size_t faultCount() const { return faults_; }

 private:
  friend class GameObject;
  friend class Script;
  friend class Component;

  void propagateLive(GameObject& object);
  void scriptAdded(GameObject& object, Script& script);
  void componentAdded(GameObject& object, Component& component);
  void registerScript(Script& script);
  void unregisterScript(Script& script);
  void enableScript(Script& script);
  void disableScript(Script& script);
  void runStarts();
  void runFixedSteps();
  void runFrameHooks();
  void runLateHooks();
  void closeHookGaps();
  void applyPendingLoad();
  void applyDestroys();
  void destroyNow(GameObject& object);
  bool switchScene(const std::string& name, std::string* error);
  struct FrameScope {
    explicit FrameScope(Engine& e) : engine(e) { engine.inFrame_ = true; }
    ~FrameScope() { engine.inFrame_ = false; engine.atSafePoint_ = false; }
    Engine& engine;
  };

  Time time_;
  Log log_;
  Trace trace_{time_};
  Input input_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<AudioOut> audio_;
  std::unique_ptr<SystemOut> system_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> fixedStepSystems_, inputSystems_, animateSystems_, lateStepSystems_, renderSystems_;
  SequenceScheduler scheduler_{&time_.scaled_};
  std::unique_ptr<SceneSource> sceneSource_;

  std::vector<GameObject*> roots_;
  // The live scripts with each per-frame hook (by Script::Hooks bit), in enable order; nullptr
  // marks a removed entry.
  struct HookList {
    std::vector<Script*> scripts;
    size_t removed = 0;
  };
  static constexpr size_t kFrameList = 0, kPhysicsList = 1, kLateList = 2;
  HookList hookLists_[3];
  bool hookGapsAdded_ = false;  // since the lists were last looked at for closing
  std::vector<Script*> pendingStarts_;
  std::vector<ObjectId> pendingDestroy_;
  std::deque<std::function<void()>> events_;
  std::vector<std::function<void(const std::string&)>> loadListeners_;

  std::string activeScene_;
  int activeIndex_ = -1;
  std::string pendingLoad_;
  bool loadPending_ = false;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  bool atSafePoint_ = false;
  size_t faults_ = 0;
};

}  // namespace rc
