#pragma once
// What the desktop and the browser front ends share: the window with its renderer, the input
// routing, the frame pacer and the background hold. Audio stays with each front end (the
// browser opens it on the page's first touch).
//
// The hold: while the window is in the background (focus lost, minimised, a hidden tab) no
// frame steps, so no scaled or unscaled time passes; sounds pause and every held control is
// let go. The run carries on where it was when the window is back.
#include <functional>
#include <memory>
#include <string>

#include "platform/render/FrameChanges.h"
#include "platform/render/GlWindow.h"
#include "platform/render/WindowFocus.h"

union SDL_Event;

namespace rc {

class AdScreen;
class DesktopInput;
class Engine;
class FramePacer;
class FramePainter;
class UiInput;

class WindowedCore {
 public:
  // Opens the window and adds the camera rig, UI, vehicle layer, system services and input to
  // the engine. `paceToDisplay`: cap frames near the display's rate (the desktop); otherwise the
  // host paces them (the browser's animation frames). Throws std::runtime_error.
  WindowedCore(Engine& engine, const WindowOptions& window, bool paceToDisplay, const std::string& mappingFile);
  ~WindowedCore();
  WindowedCore(const WindowedCore&) = delete;
  WindowedCore& operator=(const WindowedCore&) = delete;

  GlWindow& window() { return *window_; }
  FramePainter& painter() { return *painter_; }
  DesktopInput& input() { return *input_; }
  FramePacer& pacer() { return *pacer_; }
  UiInput& ui() { return *ui_; }
  bool background() const { return focus_.background() || hostHold_; }
  // A hold the host asks for besides the window's own (the page held upright, its hint over the
  // game); it ends when the host lets go.
  void setHostHold(Engine& engine, bool hold);
  // Told each time the hold starts (true) or ends.
  void onHold(std::function<void(bool held)> hook) { onHold_ = std::move(hook); }
  // F11 or Alt+Enter: switches the window's full screen unless a host takes the keys itself
  // (the browser page, which may only do so inside the key's own event).
  void fullscreenByHost(bool host) { fullscreenByHost_ = host; }
  // F3 switches the frame-time overlay; the front end that draws it asks here.
  bool frameTimesShown() const { return showFrameTimes_; }

  // Every queued event, after the frame's input set-up with the advertising views on screen.
  // False when the run should end (the window closed, the game was told to quit).
  bool drain(Engine& engine, AdScreen* ads);
  bool dispatch(Engine& engine, const SDL_Event& e);
  // The UI lays out for the window's size as it is now.
  void followWindowSize();
  // The frame into the back buffer; the caller swaps.
  void paint(Engine& engine);
  // The same, only when the frame shows something the last drawn one did not (or `force`);
  // true when it drew.
  bool paintIfChanged(Engine& engine, bool force);

 private:
  void setHeld(Engine& engine, bool held);
  bool playerIsBack(const SDL_Event& e) const;

  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<FramePainter> painter_;
  std::unique_ptr<DesktopInput> input_;
  std::unique_ptr<FramePacer> pacer_;
  UiInput* ui_ = nullptr;
  WindowFocus focus_;
  FrameChanges changes_;
  std::function<void(bool)> onHold_;
  bool fullscreenByHost_ = false;
  bool showFrameTimes_ = false;
  bool hostHold_ = false;
};

}  // namespace rc
