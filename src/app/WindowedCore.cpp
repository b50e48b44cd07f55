/*
 * Runs the window side of a front end: events in, hold state, picture out. drain() feeds each
 * queued event to dispatch(), which updates the focus, applies the hold and only then lets the
 * input act on the event. Window focus and the host's request meet in background(), and setHeld()
 * turns a change of it into paused or resumed audio, pacing and input. Painting is separate and
 * leaves the swap to the caller.
 */
#include "app/WindowedCore.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DesktopInput.h"
#include "platform/render/FontFiles.h"
#include "platform/render/FramePacer.h"
#include "platform/render/FramePainter.h"
#include "platform/render/KeysHeld.h"
#include "platform/render/SdlSystem.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/Vehicles.h"

namespace rc {

WindowedCore::WindowedCore(Engine& engine, const WindowOptions& window, bool paceToDisplay,
                           const std::string& mappingFile) {
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  window_ = std::make_unique<GlWindow>(window);
  painter_ = std::make_unique<FramePainter>(window_->api(), findDejaVuSans());
  // The cap sits 5% above the display's rate, so 60 Hz gives 63; 0.0 is passed when the host sets
  // the pace.
  pacer_ = std::make_unique<FramePacer>(paceToDisplay ? window_->refreshRate() * 1.05 : 0.0);

  installCameraRig(engine);
  ui_ = &installUi(engine);
  VehicleLayer vehicles = installVehicles(engine);
  engine.setSystemOut(std::make_unique<SdlSystem>(log));
  // Comes after installUi() and installVehicles(), whose results it is built on.
  input_ = std::make_unique<DesktopInput>(engine, *ui_, vehicles.controls, log, mappingFile);
  input_->setWindow(window_->sdl());
  ui_->setWindowSize(window_->windowSize());
}

WindowedCore::~WindowedCore() {
  // GL objects go before the context, the context before the video system.
  input_.reset();
  painter_.reset();
  window_.reset();
}

void WindowedCore::setHeld(Engine& engine, bool held) {
  // The pacer's paused state is the record of the hold. dispatch() calls this for every event, so
  // without the early return the hook and the audio calls would repeat.
  if (held == pacer_->paused()) return;
  if (held) {
    input_->releaseAll();
    engine.audio().pauseAll(true);
    pacer_->pause();
  } else {
    engine.audio().pauseAll(false);
    pacer_->resume();
    // Only what is held now drives: a key let go in another window is up.
    input_->matchDevices(window_->windowSize());
    // The next paintIfChanged() must not take the picture from before the hold as current.
    changes_.invalidate();
  }
  if (onHold_) onHold_(held);
}

void WindowedCore::setHostHold(Engine& engine, bool hold) {
  hostHold_ = hold;
  // Goes by background(), not `hold`: when the host lets go while the window is still in the
  // background, the run stays held.
  setHeld(engine, background());
}

bool WindowedCore::dispatch(Engine& engine, const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->id() && e.window.event == SDL_WINDOWEVENT_CLOSE)
    return false;
  // Must precede the hold update below, so the press that shows the player is back also ends a
  // hold caused by lost focus.
  if (!focus_.focused() && playerIsBack(e)) focus_.playerBack();
  if (focus_.take(e, window_->id())) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_FOCUS_GAINED: changes_.invalidate(); break;
      default: break;
    }
  }
  // Before the input handles the event: ending a hold first matches the devices, and this event
  // then acts on a running game.
  setHeld(engine, background());
  switch (input_->handle(e, window_->windowSize())) {
    case DesktopInput::Outcome::Quit: return false;
    case DesktopInput::Outcome::ToggleFullscreen:
      if (!fullscreenByHost_) window_->setFullscreen(!window_->fullscreen());
      break;
    case DesktopInput::Outcome::ToggleFrameTimes: showFrameTimes_ = !showFrameTimes_; break;
    case DesktopInput::Outcome::None: break;
  }
  return true;
}

bool WindowedCore::drain(Engine& engine, AdScreen* ads) {
  input_->beginFrame(ads);
  SDL_Event e;
  // A quit stops here and leaves later events in the queue.
  while (SDL_PollEvent(&e))
    if (!dispatch(engine, e)) return false;
  return true;
}

void WindowedCore::followWindowSize() { ui_->setWindowSize(window_->windowSize()); }

void WindowedCore::paint(Engine& engine) {
  painter_->draw(engine, window_->drawableSize(), input_->looks(window_->windowSize()));
}

bool WindowedCore::paintIfChanged(Engine& engine, bool force) {
  const PointerLooks looks = input_->looks(window_->windowSize());
  // needsDrawing() stands before `force`, so it is asked on forced frames too.
  if (!changes_.needsDrawing(engine, window_->drawableSize(), looks) && !force) return false;
  painter_->draw(engine, window_->drawableSize(), looks);
  return true;
}

// A key or a press that reaches the window, or the keyboard coming to it with the pointer
// (no window manager, focus following the pointer): the player is back, whether SDL heard of
// the focus or not.
bool WindowedCore::playerIsBack(const SDL_Event& e) const {
  switch (e.type) {
    case SDL_KEYDOWN: return e.key.windowID == window_->id();
    case SDL_MOUSEBUTTONDOWN: return e.button.windowID == window_->id();
    case SDL_WINDOWEVENT:
      // An unknown answer counts as no, so the pointer entering alone does not end the hold.
      return e.window.windowID == window_->id() && e.window.event == SDL_WINDOWEVENT_ENTER &&
             keyboardComesHere(window_->sdl()).value_or(false);
    default: return false;
  }
}

}  // namespace rc
