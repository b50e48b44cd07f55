#include "app/DesktopFrontend.h"

#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/audio/MixerAudio.h"
#include "platform/render/AdScreen.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DesktopInput.h"
#include "platform/render/FontFiles.h"
#include "platform/render/FramePacer.h"
#include "platform/render/FramePainter.h"
#include "platform/render/GlWindow.h"
#include "platform/render/SdlSystem.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/Vehicles.h"

namespace rc {
namespace {

constexpr size_t kRecentFrames = 120;  // two seconds at 60 Hz, for the F3 overlay

double nowSeconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

[[maybe_unused]] const bool registered = setFrontendFactory(
    [](const FrontendOptions& o) -> std::unique_ptr<Frontend> { return std::make_unique<DesktopFrontend>(o); });

std::optional<GlApi> apiFromEnvironment() {
  const char* v = std::getenv("ROADCREW_GL");
  if (!v || !*v) return std::nullopt;
  const std::string s(v);
  if (s == "es" || s == "gles" || s == "es3") return GlApi::Es30;
  if (s == "core" || s == "gl") return GlApi::Core33;
  throw std::runtime_error("ROADCREW_GL=" + s + " is not one of es, core");
}

// Where a player's own controller layouts live: beside the settings.
std::string mappingFile() {
  char* pref = SDL_GetPrefPath("RoadCrew", "RoadCrew");
  if (!pref) return {};
  std::string file = (std::filesystem::path(pref) / "gamecontrollerdb.txt").string();
  SDL_free(pref);
  return file;
}

}  // namespace

DesktopFrontend::DesktopFrontend(FrontendOptions options, WindowOptions window)
    : options_(std::move(options)), windowOptions_(std::move(window)) {
  if (const char* fd = std::getenv("ROADCREW_PRESENT_FD"); fd && *fd) presentFd_ = std::atoi(fd);
}

DesktopFrontend::~DesktopFrontend() {
  // GL objects go before the context, the context before the video system.
  input_.reset();
  painter_.reset();
  window_.reset();
}

void DesktopFrontend::attach(Engine& engine) {
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  WindowOptions w = windowOptions_;
  w.fullscreen = options_.fullscreen;
  if (auto api = apiFromEnvironment()) w.api = api;
  window_ = std::make_unique<GlWindow>(w);
  painter_ = std::make_unique<FramePainter>(window_->api(), findDejaVuSans());
  pacer_ = std::make_unique<FramePacer>(window_->refreshRate() * 1.05);

  installCameraRig(engine);
  ui_ = &installUi(engine);
  VehicleLayer vehicles = installVehicles(engine);
  auto mixer = std::make_unique<MixerAudio>(log);
  mixer_ = mixer.get();
  engine.setAudio(std::move(mixer));
  engine.setSystemOut(std::make_unique<SdlSystem>(log));
  input_ = std::make_unique<DesktopInput>(engine, *ui_, vehicles.controls, log, mappingFile());
  ui_->setWindowSize(window_->windowSize());
}

bool DesktopFrontend::paused() const { return !focused_ || minimized_; }

void DesktopFrontend::setPaused(Engine& engine, bool paused) {
  if (paused == pacer_->paused()) return;
  if (paused) {
    input_->releaseAll();
    engine.audio().pauseAll(true);
    pacer_->pause();
  } else {
    engine.audio().pauseAll(false);
    pacer_->resume();
  }
}

bool DesktopFrontend::dispatch(Engine& engine, const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->id()) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
      case SDL_WINDOWEVENT_CLOSE: return false;
      default: break;
    }
    setPaused(engine, paused());
  }
  switch (input_->handle(e, window_->windowSize())) {
    case DesktopInput::Outcome::Quit: return false;
    case DesktopInput::Outcome::ToggleFullscreen: window_->setFullscreen(!window_->fullscreen()); break;
    case DesktopInput::Outcome::ToggleFrameTimes: showFrameTimes_ = !showFrameTimes_; break;
    case DesktopInput::Outcome::None: break;
  }
  return true;
}

bool DesktopFrontend::pump(Engine& engine) {
  frameBegan_ = nowSeconds();
  input_->beginFrame(adsOverride_ ? adsOverride_ : engine.findSystem<AdScreen>());
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!dispatch(engine, e)) return false;
  // 1. Held here while in the background: the engine does not step, so no time passes.
  while (paused()) {
    if (SDL_WaitEventTimeout(&e, 250) && !dispatch(engine, e)) return false;
  }
  ui_->setWindowSize(window_->windowSize());
  return true;
}

double DesktopFrontend::frameTime() { return pacer_->frameTime(); }

double DesktopFrontend::lastWait() const { return pacer_ ? pacer_->lastWait() : 0.0; }

// One refresh of the display the window is on; 60 Hz when the display does not say.
double DesktopFrontend::frameBudget() const {
  SDL_DisplayMode mode{};
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_->sdl()) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    return 1.0 / mode.refresh_rate;
  return 1.0 / 60.0;
}

void DesktopFrontend::present(Engine& engine, bool last) {
  // The hum follows the driven vehicle's speed; with nothing driven it fades out.
  std::optional<float> speed;
  if (auto* physics = engine.findSystem<PhysicsWorld>())
    if (auto* vehicles = physics->findExtension<VehicleSystem>())
      if (GameObject* driven = vehicles->drivenVehicle())
        if (const Vehicle* v = driven->get<Vehicle>()) speed = v->state.speed;
  if (mixer_ && &engine.audio() == mixer_) mixer_->setEngineHum(speed);

  const Vec2 size = window_->windowSize();
  painter_->setOverlay(showFrameTimes_ ? frameTimesLine() : std::string());
  painter_->draw(engine, window_->drawableSize(), input_->looks(size));
  if (last && !options_.screenshot.empty()) {
    std::string why;
    if (!writePngFile(options_.screenshot, window_->readPixels(), why))
      throw std::runtime_error("cannot write the screenshot " + options_.screenshot + ": " + why);
  }
  window_->swap();
  if (presentFd_ >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(presentFd_, &byte, 1);
    ::close(presentFd_);
    presentFd_ = -1;
  }
  recentFrames_.push_back(static_cast<float>(nowSeconds() - frameBegan_));
  if (recentFrames_.size() > kRecentFrames) recentFrames_.pop_front();
  pacer_->pace();
}

// The frames before this one: their work from pump to swap, the wait for the frame cap left out.
std::string DesktopFrontend::frameTimesLine() const {
  FrameStats stats;
  for (float f : recentFrames_) stats.add(f);
  const FrameStats::Summary s = stats.summary(frameBudget());
  return fmt::format("frame {:.1f} ms   p99 {:.1f} ms   worst {:.1f} ms   over {:.1f} ms: {}", s.p50 * 1e3, s.p99 * 1e3,
                     s.worst * 1e3, frameBudget() * 1e3, s.overBudget);
}

}  // namespace rc
