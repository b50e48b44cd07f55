#include "app/WindowedCore.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DesktopInput.h"
#include "platform/render/FontFiles.h"
#include "platform/render/FramePacer.h"
#include "platform/render/FramePainter.h"
#include "platform/render/SdlSystem.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/Vehicles.h"

namespace rc {

WindowedCore::WindowedCore(Engine& engine, const WindowOptions& window, bool paceToDisplay,
                           const std::string& mappingFile) {
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  window_ = std::make_unique<GlWindow>(window);
  painter_ = std::make_unique<FramePainter>(window_->api(), findDejaVuSans());
  pacer_ = std::make_unique<FramePacer>(paceToDisplay ? window_->refreshRate() * 1.05 : 0.0);

  installCameraRig(engine);
  ui_ = &installUi(engine);
  VehicleLayer vehicles = installVehicles(engine);
  engine.setSystemOut(std::make_unique<SdlSystem>(log));
  input_ = std::make_unique<DesktopInput>(engine, *ui_, vehicles.controls, log, mappingFile);
  ui_->setWindowSize(window_->windowSize());
}

WindowedCore::~WindowedCore() {
  // GL objects go before the context, the context before the video system.
  input_.reset();
  painter_.reset();
  window_.reset();
}

void WindowedCore::setHeld(Engine& engine, bool held) {
  if (held == pacer_->paused()) return;
  if (held) {
    input_->releaseAll();
    engine.audio().pauseAll(true);
    pacer_->pause();
  } else {
    engine.audio().pauseAll(false);
    pacer_->resume();
  }
  if (onHold_) onHold_(held);
}

void WindowedCore::setHostHold(Engine& engine, bool hold) {
  hostHold_ = hold;
  setHeld(engine, background());
}

bool WindowedCore::dispatch(Engine& engine, const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->id() && e.window.event == SDL_WINDOWEVENT_CLOSE)
    return false;
  if (focus_.take(e, window_->id())) setHeld(engine, background());
  switch (input_->handle(e, window_->windowSize())) {
    case DesktopInput::Outcome::Quit: return false;
    case DesktopInput::Outcome::ToggleFullscreen:
      if (!fullscreenByHost_) window_->setFullscreen(!window_->fullscreen());
      break;
    case DesktopInput::Outcome::None: break;
  }
  return true;
}

bool WindowedCore::drain(Engine& engine, AdScreen* ads) {
  input_->beginFrame(ads);
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!dispatch(engine, e)) return false;
  return true;
}

void WindowedCore::followWindowSize() { ui_->setWindowSize(window_->windowSize()); }

void WindowedCore::paint(Engine& engine) {
  painter_->draw(engine, window_->drawableSize(), input_->looks(window_->windowSize()));
}

}  // namespace rc
