#pragma once
// The browser run: the desktop's window, renderer, input routing and audio on SDL2's emscripten
// backend (a WebGL 2 canvas, touch, keys, the Gamepad API, Web Audio), stepped by the browser's
// animation frames instead of a loop of its own (see WebMain.cpp).
//
// A hidden tab or lost focus holds the run by the desktop's rule (WindowedCore). Audio opens on
// the page's first touch, click or key (browsers allow sound only after one). The page is told
// when the first frame is on screen and when the hold starts and ends.
#include <memory>

#include "app/Frontend.h"

namespace rc {

class MixerAudio;
class WindowedCore;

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

  // Once per animation frame, before its frames. False when the game was told to quit.
  bool drain(Engine& engine);
  bool held() const;
  void draw(Engine& engine);
  // The page's first touch, click or key: opens the audio device.
  void openAudio(Engine& engine);
  // The page is upright and its "turn your phone" hint covers the game: hold it.
  void holdUpright(Engine& engine, bool upright);

 private:
  FrontendOptions options_;
  std::unique_ptr<WindowedCore> core_;
  MixerAudio* mixer_ = nullptr;  // owned by the engine once audio is open
  bool shown_ = false;           // the first frame is on screen
};

// The browser run's front end, when this run has one (a headless run has not).
WebFrontend* webFrontendOf(Frontend& frontend);

}  // namespace rc
