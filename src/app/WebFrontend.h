#pragma once
// The browser run: the desktop's window, renderer, input routing and audio on SDL2's emscripten
// backend (a WebGL 2 canvas, touch, keys, the Gamepad API, Web Audio), stepped by the browser's
// animation frames instead of a loop of its own (see WebMain.cpp).
//
// Hidden tab or lost focus holds the run exactly like the desktop's focus rule: no frame steps,
// sounds pause, held controls are let go. Audio opens on the page's first touch, click or key
// (browsers allow sound only after one). The page is told when the first frame is on screen.
#include <memory>

#include "app/Frontend.h"
#include "platform/render/WindowFocus.h"

union SDL_Event;

namespace rc {

class DesktopInput;
class FramePacer;
class FramePainter;
class GlWindow;
class MixerAudio;
class UiInput;

class WebFrontend final : public Frontend {
 public:
  explicit WebFrontend(FrontendOptions options);
  ~WebFrontend() override;

  void attach(Engine& engine) override;
  // The events were drained by drain() at the start of the animation frame.
  bool pump(Engine& engine) override;
  double frameTime() override;
  // Keeps what the frame needs besides the picture (the hum); draw() paints once per animation
  // frame, however many frames it ran.
  void present(Engine& engine, bool last) override;

  // Once per animation frame, before its frames: the window, input and page events. False when
  // the page asked the run to end.
  bool drain(Engine& engine);
  bool held() const { return focus_.background(); }
  void draw(Engine& engine);
  // The page's first touch, click or key: opens the audio device.
  void openAudio(Engine& engine);

 private:
  bool dispatch(Engine& engine, const SDL_Event& e);
  void setHeld(Engine& engine, bool held);

  FrontendOptions options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<FramePainter> painter_;
  std::unique_ptr<DesktopInput> input_;
  std::unique_ptr<FramePacer> pacer_;
  UiInput* ui_ = nullptr;
  MixerAudio* mixer_ = nullptr;  // owned by the engine once audio is open
  WindowFocus focus_;
  bool shown_ = false;  // the first frame is on screen
};

// The browser run's front end, when this run has one (a headless run has not).
WebFrontend* webFrontendOf(Frontend& frontend);

}  // namespace rc
