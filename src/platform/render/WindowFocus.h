#pragma once
// Whether the game's window is in the background: focus lost, minimised or hidden (a browser
// tab). The front ends hold the run while it is.
#include <SDL.h>

#include <cstdint>

namespace rc {

class WindowFocus {
 public:
  // Takes the window events of window `id`; true when the event was one of them.
  bool take(const SDL_Event& e, uint32_t id) {
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != id) return false;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
      default: break;
    }
    return true;
  }
  bool background() const { return !focused_ || hidden_; }
  bool focused() const { return focused_; }
  // A key or press reached the window: the player is back, whether a focus event came or not.
  void playerBack() { focused_ = true; }

 private:
  bool focused_ = true;
  bool hidden_ = false;
};

}  // namespace rc
