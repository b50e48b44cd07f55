#include "app/DesktopFrontend.h"

#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/adsdk/AdScreen.h"
#include "platform/audio/MixerAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/render/FramePacer.h"
#include "platform/render/FramePainter.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlWindow.h"
#include "platform/render/ProgramBinaries.h"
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

DesktopFrontend::~DesktopFrontend() = default;

void DesktopFrontend::attach(Engine& engine) {
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  WindowOptions w = windowOptions_;
  w.fullscreen = options_.fullscreen;
  if (auto api = apiFromEnvironment()) w.api = api;
  setProgramBinaryFolder(defaultProgramBinaryFolder());
  core_ = std::make_unique<WindowedCore>(engine, w, true, mappingFile());
  // The sound device opens once the first frame is on screen: the window shows sooner.
  auto mixer = std::make_unique<MixerAudio>(log, MixerAudio::Start::Later);
  mixer_ = mixer.get();
  engine.setAudio(std::move(mixer));
}

bool DesktopFrontend::paused() const { return core_->background(); }


bool DesktopFrontend::pump(Engine& engine) {
  frameBegan_ = nowSeconds();
  if (!core_->drain(engine, adsOverride_ ? adsOverride_ : engine.findSystem<AdScreen>())) return false;
  // 1. Held here while in the background: the engine does not step, so no time passes.
  SDL_Event e;
  while (paused()) {
    if (SDL_WaitEventTimeout(&e, 250) && !core_->dispatch(engine, e)) return false;
  }
  core_->followWindowSize();
  return true;
}

double DesktopFrontend::frameTime() { return core_->pacer().frameTime(); }

double DesktopFrontend::lastWait() const { return core_ ? core_->pacer().lastWait() : 0.0; }

// One refresh of the display the window is on; 60 Hz when the display does not say.
double DesktopFrontend::frameBudget() const {
  SDL_DisplayMode mode{};
  const int display = core_ ? SDL_GetWindowDisplayIndex(core_->window().sdl()) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    return 1.0 / mode.refresh_rate;
  return 1.0 / 60.0;
}

void DesktopFrontend::present(Engine& engine, bool last) {
  // The hum follows the driven vehicle's speed; with nothing driven it fades out.
  if (mixer_ && &engine.audio() == mixer_) mixer_->setEngineHum(drivenVehicleSpeed(engine));

  // F3's overlay shows the last frames' cost: drawn every frame while it is on, once more when
  // it goes.
  const bool overlay = core_->frameTimesShown();
  core_->painter().setOverlay(overlay ? frameTimesLine() : std::string());
  const bool force = (last && !options_.screenshot.empty()) || overlay || overlay != overlayShown_;
  overlayShown_ = overlay;
  if (core_->paintIfChanged(engine, force)) {
    if (last && !options_.screenshot.empty()) {
      std::string why;
      if (!writePngFile(options_.screenshot, core_->window().readPixels(), why, options_.keep))
        throw OutputLost("cannot write the screenshot " + options_.screenshot + ": " + why);
    }
    core_->window().swap();
    ++framesDrawn_;
    if (presentFd_ >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(presentFd_, &byte, 1);
      ::close(presentFd_);
      presentFd_ = -1;
    }
  }
  if (mixer_ && &engine.audio() == mixer_) mixer_->open();
  if (!pruned_) {
    pruned_ = true;
    // Every program a start draws with is built by its first frame.
    releaseShaderCompiler();
    FramePainter::pruneKeptPrograms();
  }
  recentFrames_.push_back(static_cast<float>(nowSeconds() - frameBegan_));
  if (recentFrames_.size() > kRecentFrames) recentFrames_.pop_front();
  core_->pacer().pace();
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
