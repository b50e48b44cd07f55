/*
 * Turns SDL events into presses on advertisements, the driving controls, the UI and the binding
 * desk. Each frame beginFrame takes in the advertisement screen and changed settings, and handle
 * then sends each event to the code for its device. A pointer gets an owner when it goes down, and
 * its later moves and release go to that owner. Keys and controller buttons are looked up in the
 * bindings first. Because events can be missed while the window is away, matchDevices compares the
 * recorded state with the devices' real one and corrects the difference.
 */
#include "platform/render/DesktopInput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/adsdk/AdScreen.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/AdLayout.h"
#include "platform/render/KeysHeld.h"
#include "platform/ui/HitTest.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc {
namespace {

// The range of Sint16 is lopsided: -32768 / 32767 lies just below -1, so the result is clamped.
float axisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// Two fingers dragged this far sideways (canvas units) from where they were put down look
// round at a full push, towards the drag.
constexpr float kLookDragFull = 240.0f;

// SDL's names; the bindings say what each stands for (the keypad's Enter, by default, Return).
std::string keyName(SDL_Keycode sym) { return SDL_GetKeyName(sym); }

}  // namespace

// Walks the elements from last to first and stops at the first one under the point that takes
// input. An enabled button counts even when it is not interactable, so a greyed-out button still
// keeps the press from the driving layer. Elements with neither an enabled button nor a blocking
// image let the press through to what lies below.
bool uiTakesPress(Engine& engine, Vec2 windowPoint, Vec2 windowSize) {
  const CanvasFit fit = CanvasFit::forWindow(windowSize);
  const Vec2 p = fit.toCanvas(windowPoint);
  const std::vector<UiElement> ui = collectUi(engine, fit.canvasSize);
  for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
    if (!it->canvasRect.contains(p)) continue;
    const GameObject& o = *it->object;
    if (const Button* b = o.get<Button>(); b && b->enabled()) return true;
    if (const Image* img = o.get<Image>(); img && img->enabled() && img->blocksInput) return true;
  }
  return false;
}

DesktopInput::DesktopInput(Engine& engine, UiInput& ui, VehicleControls& controls, LogFn log,
                           const std::string& mappingFile)
    : engine_(engine),
      ui_(ui),
      controls_(controls),
      driving_(controls),
      log_(std::move(log)),
      desk_(installBindingDesk(engine)),
      bindings_(desk_.bindings()) {
  desk_.setListeners(true, 0);
  std::error_code ec;
  // The error code overload keeps a failed file check from throwing; a missing mapping file is
  // simply skipped.
  if (!mappingFile.empty() && std::filesystem::is_regular_file(mappingFile, ec)) {
    const int added = SDL_GameControllerAddMappingsFromFile(mappingFile.c_str());
    if (added < 0 && log_) log_("controllers: cannot read " + mappingFile + ": " + SDL_GetError());
  }
  // The run holds while the window is in the background anyway; a controller's state must
  // still be right when it comes back, and SDL would drop its events without the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Controllers already plugged in arrive as device-added events, like those plugged in later.
  controllerSystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllerSystem_ && log_) log_(std::string("controllers: none can be used (") + SDL_GetError() + ")");
}

DesktopInput::~DesktopInput() {
  // The desk is left alone: the program ends the engine, and so the desk, first.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  // Balances only an initialisation that succeeded, and comes after the controllers are closed,
  // since they belong to this subsystem.
  if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopInput::beginFrame(AdScreen* ads) {
  ads_ = ads;
  // Bindings and the pad layout follow the store; they are read again only when it changed.
  const SettingsStore& store = engine_.store();
  const bool settingsChanged = &store != settingsSeen_ || store.revision() != settingsRevision_;
  if (settingsChanged) {
    settingsSeen_ = &store;
    settingsRevision_ = store.revision();
    desk_.refresh();
  }
  const bool shown = DrivingControls::shown(engine_);
  // When the driving controls go off the screen, the pointers holding them are let go here, as the
  // player can no longer see what they hold. Applying the look again with no fingers left sets its
  // push to zero.
  if (drivingShown_ && !shown) {
    driving_.releaseAll();
    if (!lookFingers_.empty()) {
      lookFingers_.clear();
      applyLook();
    }
  }
  drivingShown_ = shown;
  if (settingsChanged) driving_.setLayout(readTouchLayout(store, &engine_.log()));
  // The names are copied first because drivingKey erases from keysHeld_ while the results are
  // worked through.
  std::vector<std::string> held;
  for (auto& [k, as] : keysHeld_) held.push_back(k);
  // Each answer may be empty, meaning not known. Only a definite false releases the key; an empty
  // answer leaves it held.
  const std::vector<std::optional<bool>> now = keysHeldOnServer(window_, held);
  for (size_t i = 0; i < held.size(); ++i)
    if (now[i] == false) drivingKey(held[i], false);
}

DesktopInput::Outcome DesktopInput::handle(const SDL_Event& e, Vec2 size) {
  switch (e.type) {
    case SDL_QUIT:
      return Outcome::Quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // Without a mouse position, looks finds no hovered button.
        case SDL_WINDOWEVENT_LEAVE: mouse_.reset(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_SHOWN:
        // Keys, buttons or fingers may have changed while the window was hidden or unfocused, with
        // no event to say so.
        case SDL_WINDOWEVENT_RESTORED: matchDevices(size); break;
        default: break;
      }
      return Outcome::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches come as finger events; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Outcome::None;
      mouse_ = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        pointerDown(UiInput::kMouse, *mouse_, size);
      else
        pointerUp(UiInput::kMouse, *mouse_, size);
      return Outcome::None;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Outcome::None;
      mouse_ = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      pointerMove(UiInput::kMouse, *mouse_, size);
      return Outcome::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Clearing the top bit keeps a finger's number from being negative. matchDevices makes its
      // numbers the same way, and the two must agree or a held finger would be taken for a lifted
      // one.
      const int64_t pointer = static_cast<int64_t>(e.tfinger.fingerId) & INT64_MAX;
      // SDL gives finger positions as fractions of the window, so 0.5 in a window 1280 wide is
      // 640.
      const Vec2 p(e.tfinger.x * size.x, e.tfinger.y * size.y);
      if (e.type == SDL_FINGERDOWN) pointerDown(pointer, p, size);
      if (e.type == SDL_FINGERUP) pointerUp(pointer, p, size);
      if (e.type == SDL_FINGERMOTION) pointerMove(pointer, p, size);
      return Outcome::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool down = e.type == SDL_KEYDOWN;
      // Comes before the full-screen and frame-time keys so that the desk can refuse them itself.
      // Only presses are kept back: a driving key held since before listening began must still be
      // released by its key-up.
      if (desk_.listening() && down) {
        if (!e.key.repeat) desk_.offerKey(sym);
        return Outcome::None;
      }
      if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
        return e.key.repeat ? Outcome::None : Outcome::ToggleFullscreen;
      }
      if (down && sym == SDLK_F3) return e.key.repeat ? Outcome::None : Outcome::ToggleFrameTimes;
      if (down && e.key.repeat) {
        // SDL may take a key pressed again after the window came back for one never let go.
        if (const std::string name = keyName(sym); !keysHeld_.count(name)) drivingKey(name, true);
        return Outcome::None;
      }
      key(keyName(sym), down);
      return Outcome::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
      openController(e.cdevice.which);
      return Outcome::None;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeController(e.cdevice.which);
      return Outcome::None;
    case SDL_JOYDEVICEADDED:
      // Devices SDL knows as game controllers have their own added event. For others the event
      // carries a device index, so the instance id is fetched, and the set of ids keeps the
      // message to one per connected device.
      if (!SDL_IsGameController(e.jdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.jdevice.which);
        if (unmapped_.insert(id).second && log_) {
          const char* name = SDL_JoystickNameForIndex(e.jdevice.which);
          log_(std::string("controllers: \"") + (name ? name : "?") +
               "\" has no known button layout; add its line to gamecontrollerdb.txt in the game's settings folder");
        }
      }
      return Outcome::None;
    case SDL_CONTROLLERAXISMOTION: {
      // Controllers are stored by instance id, which is what these events carry; one that was not
      // opened is ignored.
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return Outcome::None;
      Pad& pad = it->second;
      const float v = axisValue(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: pad.x = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: pad.y = -v; break;  // SDL's y points down
        case SDL_CONTROLLER_AXIS_RIGHTX: pad.look = v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad.accelerate = std::max(0.0f, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: pad.brake = std::max(0.0f, v); break;
        default: return Outcome::None;
      }
      applyPads();
      return Outcome::None;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) return Outcome::None;
      // Only presses are offered. The release of a button that was just bound goes on to
      // controllerButton, where actions that work on the press alone ignore it.
      if (e.type == SDL_CONTROLLERBUTTONDOWN && desk_.offerButton(e.cbutton.button)) return Outcome::None;
      controllerButton(it->second, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return Outcome::None;
    }
    default:
      return Outcome::None;
  }
}

// ---------------------------------------------------------------- pointers

void DesktopInput::pointerDown(int64_t pointer, Vec2 p, Vec2 size) {
  // Layers are tried from the top down: advertisements, then the driving controls where the UI
  // leaves room, then the UI. The first to take the pointer ends the search.
  const CanvasFit fit = CanvasFit::forWindow(size);
  const Vec2 canvas = fit.toCanvas(p);
  // 1. Advertisements over everything.
  if (AdScreen* a = ads()) {
    if (const auto full = a->fullScreen()) {
      // Any press under a full-screen advertisement is used up, on the close control or not.
      // Remembering the pointer makes pointerUp drop the release too, so the UI never sees half a
      // press.
      swallowed_.insert(pointer);
      if (full->closable && fullScreenClose(fit.canvasSize).contains(canvas)) a->closePressed();
      return;
    }
    const std::vector<BannerView> banners = a->banners();
    // Counts down so that the later banner wins where two overlap; testing before decrementing
    // makes an empty list do nothing.
    for (size_t i = banners.size(); i-- > 0;)
      if (bannerRect(banners[i], fit.canvasSize).contains(canvas)) {
        swallowed_.insert(pointer);
        a->bannerPressed(i);
        return;
      }
  }
  // 2. The driving layer lies under the UI: it gets what the UI does not take, and fingers on
  //    neither look round.
  if (drivingShown_ && !uiTakesPress(engine_, p, size)) {
    if (driving_.pointerDown(pointer, canvas, fit.canvasSize)) return;
    // The mouse does not look round, so a click on empty canvas goes on to the UI.
    if (pointer != UiInput::kMouse) {
      lookFingers_[pointer] = {canvas, canvas};
      lookFingersChanged();
      return;
    }
  }
  // 3. The UI.
  ui_.pointerDown(pointer, p);
  // The object's id is kept, not the button's address, so the comparison on release never touches
  // a button that may have gone by then.
  if (Button* b = hitTest(engine_, p, size))
    clicks_[pointer] = b->object().id();
  else
    clicks_.erase(pointer);
}

void DesktopInput::pointerMove(int64_t pointer, Vec2 p, Vec2 size) {
  const CanvasFit fit = CanvasFit::forWindow(size);
  // A finger that looks round or holds a driving control keeps that role wherever it moves, even
  // over the UI. Other pointers are not followed here.
  if (auto it = lookFingers_.find(pointer); it != lookFingers_.end()) {
    it->second.at = fit.toCanvas(p);
    applyLook();
    return;
  }
  if (!driving_.tracking(pointer)) return;
  driving_.pointerMove(pointer, fit.toCanvas(p), fit.canvasSize);
}

void DesktopInput::pointerUp(int64_t pointer, Vec2 p, Vec2 size) {
  // The checks follow ownership, and each owner ends the release. Only a pointer that belongs to
  // none of the first three reaches the UI.
  if (swallowed_.erase(pointer)) return;
  if (lookFingers_.erase(pointer)) {
    lookFingersChanged();
    return;
  }
  if (driving_.tracking(pointer)) {
    driving_.pointerUp(pointer);
    return;
  }
  ui_.pointerUp(pointer, p);
  auto it = clicks_.find(pointer);
  if (it == clicks_.end()) return;
  const ObjectId wentDown = it->second;
  clicks_.erase(it);
  // The press itself runs in the frame's input phase; the click is the window's own feedback.
  if (Button* b = hitTest(engine_, p, size); b && b->object().id() == wentDown) engine_.audio().playOnce("click", 1.0f);
}

void DesktopInput::lookFingersChanged() {
  // Each time a finger joins or leaves, all drags start again from where the fingers are now.
  // Otherwise the average would jump as the number of fingers changed.
  for (auto& [p, f] : lookFingers_) f.from = f.at;
  applyLook();
}

// Averages the sideways drag and needs at least two fingers; with fewer the push is zero. Two
// fingers dragged 120 and 360 units right give 480 / (2 * 240) = 1, a full push.
void DesktopInput::applyLook() {
  float push = 0.0f;
  if (lookFingers_.size() >= 2) {
    for (auto& [p, f] : lookFingers_) push += f.at.x - f.from.x;
    push /= static_cast<float>(lookFingers_.size()) * kLookDragFull;
  }
  controls_.touchLook(push);
}

// ---------------------------------------------------------------- keys and controllers

std::string DesktopInput::boundName(const std::string& name) const {
  // Turns the pressed key's name into the name it stands for under the bindings. Callers take an
  // empty result to mean that the key stands for nothing.
  return bindings_.keyFor(SDL_GetKeyFromName(name.c_str()));
}

// Releases matter only to driving keys. A key bound to a work action does that and nothing else,
// while any other press goes to both driving and the UI.
void DesktopInput::key(const std::string& name, bool down) {
  if (!down) {
    drivingKey(name, false);
    return;
  }
  if (const auto b = bindings_.find(BindDevice::Keyboard, SDL_GetKeyFromName(name.c_str())); b && workAction(b->action)) {
    workPress(b->action);
    return;
  }
  // Under a full-screen advertisement driving gets no press, but uiKey still runs because it can
  // close the advertisement.
  if (!(ads() && ads()->fullScreen())) drivingKey(name, true);
  uiKey(boundName(name));
}

void DesktopInput::workPress(Action a) {
  if (ads() && ads()->fullScreen()) return;
  const std::string name(actionInfo(a).name);
  // The UI is told of the action whatever the button's state; only the click sound depends on the
  // button being interactable.
  ui_.actionDown(name);
  if (const Button* b = ui_.actionButton(name); b && b->interactable()) engine_.audio().playOnce("click", 1.0f);
}

void DesktopInput::uiKey(const std::string& name) {
  if (name.empty()) return;
  // A full-screen advertisement takes every key. Escape and Return close it once it is closable,
  // and the rest are dropped before they reach the UI.
  if (AdScreen* a = ads(); a && a->fullScreen()) {
    if ((name == "Escape" || name == "Return") && a->fullScreen()->closable) a->closePressed();
    return;
  }
  ui_.keyDown(name);
  if (keyPresses(name)) engine_.audio().playOnce("click", 1.0f);
}

void DesktopInput::drivingKey(const std::string& name, bool down) {
  // Only presses are stopped by an advertisement. A key held when it appeared must still be able
  // to come up.
  if (down && ads() && ads()->fullScreen()) return;
  if (!down) {
    // The key it stood for when it went down, even if the bindings changed since.
    auto it = keysHeld_.find(name);
    if (it == keysHeld_.end()) return;
    const std::string as = it->second;
    keysHeld_.erase(it);
    controls_.keyUp(as);
    return;
  }
  const std::string as = boundName(name);
  if (!as.empty() && controls_.keyDown(as)) keysHeld_[name] = as;
}

// The button UiInput presses for the key: the topmost live, enabled one with it, when it is
// interactable.
bool DesktopInput::keyPresses(const std::string& name) const {
  if (name.empty()) return false;
  const std::vector<UiElement> ui = collectUi(engine_, CanvasFit::forWindow(ui_.windowSize()).canvasSize);
  for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
    const Button* b = it->object->get<Button>();
    if (b && b->enabled() && b->key == name) return b->interactable();
  }
  return false;
}

void DesktopInput::openController(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    if (log_) log_(std::string("controllers: cannot open one: ") + SDL_GetError());
    return;
  }
  // The device index can change as devices come and go, so the lasting instance id becomes the
  // key.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (pads_.count(id)) {  // SDL may report a controller twice at start-up
    // SDL counts how often a controller is opened, so this undoes the second opening and leaves
    // the first in use.
    SDL_GameControllerClose(c);
    return;
  }
  pads_[id].controller = c;
  desk_.setListeners(true, pads_.size());
  if (log_) {
    const char* name = SDL_GameControllerName(c);
    log_(std::string("controllers: \"") + (name ? name : "?") + "\" connected");
  }
}

void DesktopInput::closeController(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  desk_.setListeners(true, pads_.size());
  // Runs after the erase, so the removed controller's last values drop out of the combined input,
  // and losing the last one is reported as controllerLost.
  applyPads();
}

void DesktopInput::controllerButton(Pad& pad, int button, bool down) {
  const auto bound = bindings_.find(BindDevice::Controller, button);
  if (!bound) return;
  // Work actions, Confirm and Back act once, on the press. The orbit actions stand in for the Q
  // and E keys and so pass on both press and release. The rest are stored in the pad and reach the
  // controls through applyPads.
  switch (bound->action) {
    case Action::Raise:
    case Action::Lower:
    case Action::Open:
    case Action::Close:
    case Action::SwingLeft:
    case Action::SwingRight: if (down) workPress(bound->action); return;
    case Action::Confirm: if (down) uiKey("Return"); return;
    case Action::Back: if (down) uiKey("Escape"); return;
    case Action::OrbitLeft: down ? controls_.keyDown("Q") : controls_.keyUp("Q"); return;
    case Action::OrbitRight: down ? controls_.keyDown("E") : controls_.keyUp("E"); return;
    case Action::Handbrake: pad.handbrake = down; break;
    case Action::SteerLeft: pad.dpad[0] = down; break;
    case Action::SteerRight: pad.dpad[1] = down; break;
    case Action::Accelerate: pad.dpad[2] = down; break;
    case Action::Brake: pad.dpad[3] = down; break;
  }
  applyPads();
}

// Several controllers at once: on each axis the one pushed furthest wins.
void DesktopInput::applyPads() {
  if (pads_.empty()) {
    controls_.controllerLost();
    return;
  }
  // Compares by size and keeps the sign: 0.4 against -0.7 gives -0.7. On a tie the earlier value
  // stays.
  auto stronger = [](float a, float b) { return std::abs(b) > std::abs(a) ? b : a; };
  float x = 0.0f, y = 0.0f, accelerate = 0.0f, brake = 0.0f, look = 0.0f;
  bool handbrake = false;
  for (auto& [id, p] : pads_) {
    look = stronger(look, p.look);
    // Opposite buttons held together cancel out to zero, which leaves the stick in charge.
    const float dx = (p.dpad[1] ? 1.0f : 0.0f) - (p.dpad[0] ? 1.0f : 0.0f);
    const float dy = (p.dpad[2] ? 1.0f : 0.0f) - (p.dpad[3] ? 1.0f : 0.0f);
    x = stronger(x, stronger(p.x, dx));
    y = stronger(y, stronger(p.y, dy));
    accelerate = std::max(accelerate, p.accelerate);
    brake = std::max(brake, p.brake);
    handbrake = handbrake || p.handbrake;
  }
  controls_.controllerStick(x, y);
  controls_.controllerTriggers(accelerate, brake);
  controls_.controllerHandbrake(handbrake);
  controls_.controllerLook(look);
}

// ---------------------------------------------------------------- held now

void DesktopInput::matchDevices(Vec2 size) {
  // Only driving keys are compared, and they go through drivingKey, so a key still held on return
  // cannot press a UI button or start a work action.
  std::vector<std::string> keys;
  for (const auto& [as, code] : bindings_.drivingKeys()) keys.push_back(keyName(code));
  const std::vector<bool> now = keysHeldNow(window_, keys);
  for (size_t i = 0; i < keys.size(); ++i)
    if (now[i] != (keysHeld_.count(keys[i]) > 0)) drivingKey(keys[i], now[i]);

  // The mouse: the button as the window system has it now, wherever it was let go.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  // The position is the window's own, but the button is asked of the whole desktop, which also
  // knows of a release outside the window.
  if (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)
    holdPointerNow(UiInput::kMouse, Vec2(static_cast<float>(x), static_cast<float>(y)), size);
  else
    dropPointer(UiInput::kMouse);

  std::map<int64_t, Vec2> fingers;
  for (int d = 0; d < SDL_GetNumTouchDevices(); ++d) {
    const SDL_TouchID touch = SDL_GetTouchDevice(d);
    for (int f = 0; f < SDL_GetNumTouchFingers(touch); ++f)
      if (const SDL_Finger* finger = SDL_GetTouchFinger(touch, f))
        fingers[static_cast<int64_t>(finger->id) & INT64_MAX] = Vec2(finger->x * size.x, finger->y * size.y);
  }
  // Pointers are gathered into a set of their own because dropPointer erases from the containers
  // they come from.
  std::set<int64_t> pointers(swallowed_.begin(), swallowed_.end());
  for (auto& [p, id] : clicks_) pointers.insert(p);
  for (int64_t p : driving_.pointers()) pointers.insert(p);
  for (auto& [p, f] : lookFingers_) pointers.insert(p);
  for (int64_t p : pointers)
    if (p != UiInput::kMouse && !fingers.count(p)) dropPointer(p);
  for (auto& [p, at] : fingers) holdPointerNow(p, at, size);

  for (auto& [id, pad] : pads_) readPad(pad);
  applyPads();
}

// A pointer held now that we did not see go down takes hold of a driving pad under it; it
// never presses the UI.
void DesktopInput::holdPointerNow(int64_t pointer, Vec2 p, Vec2 size) {
  // A pointer that already has an owner stays with it, so calling this again for a finger still
  // down changes nothing.
  if (driving_.tracking(pointer) || clicks_.count(pointer) || swallowed_.count(pointer) || lookFingers_.count(pointer)) return;
  if (!drivingShown_ || (ads() && ads()->fullScreen())) return;
  const CanvasFit fit = CanvasFit::forWindow(size);
  if (!uiTakesPress(engine_, p, size)) driving_.pointerDown(pointer, fit.toCanvas(p), fit.canvasSize);
}

void DesktopInput::dropPointer(int64_t pointer) {
  // Unlike pointerUp, this cancels the UI's press instead of finishing it, so a release nobody saw
  // does not count as a click. The mouse is cancelled even without an entry in clicks_, which
  // records only presses that landed on a button.
  swallowed_.erase(pointer);
  if (lookFingers_.erase(pointer)) lookFingersChanged();
  driving_.pointerUp(pointer);
  if (clicks_.erase(pointer) || pointer == UiInput::kMouse) ui_.pointerCancel(pointer);
}

// Reads the controller's present state with the same signs and limits as the event code. Only held
// driving actions are read; those that act once on a press are left out, so a button held on
// return does not set them off.
void DesktopInput::readPad(Pad& pad) {
  SDL_GameController* c = pad.controller;
  const auto axis = [c](SDL_GameControllerAxis a) { return axisValue(SDL_GameControllerGetAxis(c, a)); };
  const auto button = [this, c](Action a) {
    // An action counts as held when a button in any of its slots is down. A negative code marks a
    // slot with no button and is not passed to SDL.
    for (int s = 0; s < kPadSlots; ++s)
      if (const int b = bindings_.code(BindDevice::Controller, a, s);
          b >= 0 && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
        return true;
    return false;
  };
  pad.x = axis(SDL_CONTROLLER_AXIS_LEFTX);
  pad.y = -axis(SDL_CONTROLLER_AXIS_LEFTY);
  pad.accelerate = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  pad.brake = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  pad.look = axis(SDL_CONTROLLER_AXIS_RIGHTX);
  pad.dpad[0] = button(Action::SteerLeft);
  pad.dpad[1] = button(Action::SteerRight);
  pad.dpad[2] = button(Action::Accelerate);
  pad.dpad[3] = button(Action::Brake);
  pad.handbrake = button(Action::Handbrake);
}

void DesktopInput::releaseAll() {
  // The UI is told first, while clicks_ still names the pointers to cancel.
  for (auto& [pointer, id] : clicks_) ui_.pointerCancel(pointer);
  ui_.pointerCancel(UiInput::kMouse);
  clicks_.clear();
  swallowed_.clear();
  driving_.releaseAll();
  lookFingers_.clear();
  // The controllers stay open; only their recorded values return to rest, until new events or
  // matchDevices fill them again.
  for (auto& [id, p] : pads_) {
    p.x = p.y = p.accelerate = p.brake = p.look = 0.0f;
    std::fill(std::begin(p.dpad), std::end(p.dpad), false);
    p.handbrake = false;
  }
  controls_.releaseAll();
  keysHeld_.clear();
  mouse_.reset();
}

// Gathers what drawing needs to show pointer feedback. It holds addresses of this object's own
// parts, so it must not outlive it. Nothing is hovered under a full-screen advertisement or while
// the mouse is outside the window.
PointerLooks DesktopInput::looks(Vec2 size) const {
  PointerLooks l;
  l.ui = &ui_;
  if (drivingShown_) l.controls = &driving_;
  l.ads = ads_;
  const AdScreen* a = ads();
  if (mouse_ && !(a && a->fullScreen())) l.hovered = hitTest(engine_, *mouse_, size);
  return l;
}

}  // namespace rc
