/*
 * Joins the shared window core to the web page and to the browser's pacing. Static initialisation
 * registers a factory, through which the program gets this front end. attach() has to run before
 * the other engine calls, because they go through core_. After that an animation frame drains
 * events, steps the game and calls draw(), while audio waits for openAudio().
 */
#include "app/WebFrontend.h"

#include <SDL.h>
#include <emscripten.h>

#include "app/WindowedCore.h"
#include "platform/adsdk/AdScreen.h"
#include "platform/audio/MixerAudio.h"
#include "platform/core/Engine.h"
#include "platform/render/FramePacer.h"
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

WebFrontend::~WebFrontend() = default;

void WebFrontend::attach(Engine& engine) {
  // Touch reaches the game as fingers, several at once; the mouse stays the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  WindowOptions w;
  w.api = GlApi::Es30;
  core_ = std::make_unique<WindowedCore>(engine, w, false, std::string());
  core_->onHold([](bool held) { rc_page_held(held ? 1 : 0); });
  core_->fullscreenByHost(true);
  if (rc_page_wants_trace())
    engine.trace().addSink([](const Trace::Line& line) { rc_page_trace(line.dump().c_str()); });
}

void WebFrontend::openAudio(Engine& engine) {
  // mixer_ doubles as the "already open" mark, so a second gesture changes nothing.
  if (mixer_) return;
  rc_web_sdl_helpers();
  auto mixer = std::make_unique<MixerAudio>([&engine](const std::string& line) { engine.log().write(line); });
  // Taken before the move, which leaves the unique_ptr empty.
  mixer_ = mixer.get();
  engine.setAudio(std::move(mixer));
  // A hold that began earlier paused only the audio installed then, and setHeld() does nothing
  // while the state stays the same, so the new mixer must be paused here.
  if (held()) engine.audio().pauseAll(true);
}

void WebFrontend::holdUpright(Engine& engine, bool upright) { core_->setHostHold(engine, upright); }

bool WebFrontend::held() const { return core_->background(); }

bool WebFrontend::drain(Engine& engine) { return core_->drain(engine, engine.findSystem<AdScreen>()); }

bool WebFrontend::pump(Engine&) {
  core_->followWindowSize();
  return true;
}

double WebFrontend::frameTime() { return core_->pacer().frameTime(); }

void WebFrontend::present(Engine& engine, bool) {
  // The engine owns the mixer, so the hum is set only while that mixer is still the engine's
  // audio.
  if (mixer_ && &engine.audio() == mixer_) mixer_->setEngineHum(drivenVehicleSpeed(engine));
}

void WebFrontend::draw(Engine& engine) {
  core_->paint(engine);
  core_->window().swap();
  // The page hears of the first picture only after its swap, and only once.
  if (!shown_) {
    shown_ = true;
    rc_page_presented();
  }
}

}  // namespace rc
