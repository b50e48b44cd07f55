#pragma once
// The windowed run: SDL2 window and OpenGL renderer, mouse, touch, keys and game controllers,
// SDL2_mixer audio, and the desktop's browser and screen saver.
//
// Focus lost or minimised: pump() holds the run (no frame steps, so no scaled or unscaled time
// passes), sounds pause and every held control is let go; it carries on where it was when the
// window is back. F11 or Alt+Enter switch desktop full screen.
//
// Environment: ROADCREW_GL=es picks an OpenGL ES 3.0 context (core 3.3 otherwise, with ES as
// the fallback); ROADCREW_PRESENT_FD=N writes one byte to descriptor N once the first frame is
// on screen (the start-up benchmark waits for it).
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/Frontend.h"
#include "platform/core/Math.h"
#include "platform/render/GlWindow.h"

union SDL_Event;

namespace rc {

class AdScreen;
class DesktopInput;
class FramePacer;
class FramePainter;
class MixerAudio;
class UiInput;

class DesktopFrontend final : public Frontend {
 public:
  // `window` gives the size and title; its fullscreen flag and API come from `options` and the
  // environment.
  explicit DesktopFrontend(FrontendOptions options, WindowOptions window = {});
  ~DesktopFrontend() override;

  void attach(Engine& engine) override;
  bool pump(Engine& engine) override;
  double frameTime() override;
  void present(Engine& engine, bool last) override;
  double lastWait() const override;
  double frameBudget() const override;

  GlWindow& window() { return *window_; }
  FramePainter& painter() { return *painter_; }
  DesktopInput& input() { return *input_; }
  bool paused() const;
  // The advertising views to draw and route presses to in place of the engine's network.
  void showAdsOf(AdScreen* screen) { adsOverride_ = screen; }

 private:
  bool dispatch(Engine& engine, const SDL_Event& e);
  void setPaused(Engine& engine, bool paused);
  std::string frameTimesLine() const;

  FrontendOptions options_;
  WindowOptions windowOptions_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<FramePainter> painter_;
  std::unique_ptr<DesktopInput> input_;
  std::unique_ptr<FramePacer> pacer_;
  UiInput* ui_ = nullptr;
  MixerAudio* mixer_ = nullptr;  // owned by the engine
  bool focused_ = true;
  bool minimized_ = false;
  int presentFd_ = -1;
  AdScreen* adsOverride_ = nullptr;
  // F3: the cost of the last frames on screen.
  bool showFrameTimes_ = false;
  double frameBegan_ = 0.0;
  std::deque<float> recentFrames_;
};

}  // namespace rc
