#include "app/WebFrontend.h"

#include <SDL.h>
#include <emscripten.h>

#include <optional>
#include <stdexcept>

#include "platform/audio/MixerAudio.h"
#include "platform/core/Engine.h"
#include "platform/render/AdScreen.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DesktopInput.h"
#include "platform/render/FontFiles.h"
#include "platform/render/FramePacer.h"
#include "platform/render/FramePainter.h"
#include "platform/render/GlWindow.h"
#include "platform/render/SdlSystem.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/Vehicles.h"

// The page's side (web/roadcrew-page.js): Module.rcPage, when the page has one.
EM_JS(void, rc_page_presented, (), {
  if (Module.rcPage) Module.rcPage.presented();
});
EM_JS(int, rc_page_wants_trace, (), { return Module.rcPage && Module.rcPage.wantsTrace ? 1 : 0; });
EM_JS(void, rc_page_trace, (const char* line), {
  if (Module.rcPage) Module.rcPage.trace(UTF8ToString(line));
});
EM_JS(void, rc_page_held, (int held), {
  if (Module.rcPage) Module.rcPage.held(!!held);
});

// web/library_roadcrew.js: keeps the emscripten helpers SDL2's audio calls from JavaScript.
extern "C" void rc_web_sdl_helpers();

namespace rc {
namespace {

[[maybe_unused]] const bool registered = setFrontendFactory(
    [](const FrontendOptions& o) -> std::unique_ptr<Frontend> { return std::make_unique<WebFrontend>(o); });

}  // namespace

WebFrontend* webFrontendOf(Frontend& frontend) { return dynamic_cast<WebFrontend*>(&frontend); }

WebFrontend::WebFrontend(FrontendOptions options) : options_(std::move(options)) {}

WebFrontend::~WebFrontend() {
  input_.reset();
  painter_.reset();
  window_.reset();
}

void WebFrontend::attach(Engine& engine) {
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  // Touch reaches the game as fingers, several at once; the mouse stays the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  WindowOptions w;
  w.api = GlApi::Es30;
  window_ = std::make_unique<GlWindow>(w);
  painter_ = std::make_unique<FramePainter>(window_->api(), findDejaVuSans());
  // The browser's animation frames pace the run.
  pacer_ = std::make_unique<FramePacer>(0.0);

  installCameraRig(engine);
  ui_ = &installUi(engine);
  VehicleLayer vehicles = installVehicles(engine);
  engine.setSystemOut(std::make_unique<SdlSystem>(log));
  input_ = std::make_unique<DesktopInput>(engine, *ui_, vehicles.controls, log);
  ui_->setWindowSize(window_->windowSize());
  if (rc_page_wants_trace())
    engine.trace().addSink([](const Trace::Line& line) { rc_page_trace(line.dump().c_str()); });
}

void WebFrontend::openAudio(Engine& engine) {
  if (mixer_) return;
  rc_web_sdl_helpers();
  auto mixer = std::make_unique<MixerAudio>([&engine](const std::string& line) { engine.log().write(line); });
  mixer_ = mixer.get();
  engine.setAudio(std::move(mixer));
  if (held()) engine.audio().pauseAll(true);
}

void WebFrontend::setHeld(Engine& engine, bool held) {
  if (held == pacer_->paused()) return;
  if (held) {
    input_->releaseAll();
    engine.audio().pauseAll(true);
    pacer_->pause();
  } else {
    engine.audio().pauseAll(false);
    pacer_->resume();
  }
  rc_page_held(held ? 1 : 0);
}

bool WebFrontend::dispatch(Engine& engine, const SDL_Event& e) {
  if (focus_.take(e, window_->id())) setHeld(engine, held());
  switch (input_->handle(e, window_->windowSize())) {
    case DesktopInput::Outcome::Quit: return false;
    case DesktopInput::Outcome::ToggleFullscreen: window_->setFullscreen(!window_->fullscreen()); break;
    case DesktopInput::Outcome::None: break;
  }
  return true;
}

bool WebFrontend::drain(Engine& engine) {
  input_->beginFrame(engine.findSystem<AdScreen>());
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!dispatch(engine, e)) return false;
  return true;
}

bool WebFrontend::pump(Engine&) {
  ui_->setWindowSize(window_->windowSize());
  return true;
}

double WebFrontend::frameTime() { return pacer_->frameTime(); }

void WebFrontend::present(Engine& engine, bool) {
  if (mixer_ && &engine.audio() == mixer_) mixer_->setEngineHum(drivenVehicleSpeed(engine));
}

void WebFrontend::draw(Engine& engine) {
  const Vec2 size = window_->windowSize();
  painter_->draw(engine, window_->drawableSize(), input_->looks(size));
  window_->swap();
  if (!shown_) {
    shown_ = true;
    rc_page_presented();
  }
}

}  // namespace rc
