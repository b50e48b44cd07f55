#pragma once
// The windowed run: SDL2 window and OpenGL renderer, mouse, touch, keys and game controllers,
// SDL audio, and the desktop's browser and screen saver.
//
// Focus lost or minimised: pump() holds the run (no frame steps, so no scaled or unscaled time
// passes), sounds pause and every held control is let go; it carries on where it was when the
// window is back, with the controls the devices hold then. F11 or Alt+Enter switch desktop
// full screen.
//
// A frame is drawn only when it would show something the last one did not (FrameChanges), so
// a still menu leaves the window's picture as it is and the run idles at the frame cap.
//
// Environment: ROADCREW_GL=es picks an OpenGL ES 3.0 context (core 3.3 otherwise, with ES as
// the fallback); ROADCREW_PRESENT_FD=N writes one byte to descriptor N once the first frame is
// on screen (the start-up benchmark waits for it).
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/Frontend.h"
#include "app/WindowedCore.h"
#include "platform/render/GlWindow.h"

namespace rc {

class AdScreen;
class DesktopInput;
class FramePainter;
class MixerAudio;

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

  GlWindow& window() { return core_->window(); }
  FramePainter& painter() { return core_->painter(); }
  DesktopInput& input() { return core_->input(); }
  bool paused() const;
  // Frames drawn and put on screen so far (frames that showed nothing new are not).
  int64_t framesDrawn() const { return framesDrawn_; }
  // The advertising views to draw and route presses to in place of the engine's network.
  void showAdsOf(AdScreen* screen) { adsOverride_ = screen; }

 private:
  std::string frameTimesLine() const;

  FrontendOptions options_;
  WindowOptions windowOptions_;
  std::unique_ptr<WindowedCore> core_;
  MixerAudio* mixer_ = nullptr;  // owned by the engine
  int presentFd_ = -1;
  bool pruned_ = false;  // the kept programs, once after the first frame
  AdScreen* adsOverride_ = nullptr;
  int64_t framesDrawn_ = 0;
  // F3: the cost of the last frames on screen.
  bool overlayShown_ = false;
  double frameBegan_ = 0.0;
  std::deque<float> recentFrames_;
};

}  // namespace rc
