#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, or OpenGL ES 3.0 where that is asked
// for or the only one on offer. Resizable, high-DPI aware (the viewport is the drawable size),
// vsync where the driver offers it, desktop full screen on demand.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/GlProgram.h"
#include "platform/render/Png.h"

struct SDL_Window;

namespace rc {

struct WindowOptions {
  std::string title = "Road Crew";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  // nullopt: OpenGL 3.3 core, else OpenGL ES 3.0 when core is not to be had.
  std::optional<GlApi> api;
};

class GlWindow {
 public:
  // Throws std::runtime_error with a one-line reason.
  explicit GlWindow(const WindowOptions& options);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdl() const { return window_; }
  uint32_t id() const;
  GlApi api() const { return api_; }
  // "OpenGL 3.3 core (4.5 (Core Profile) Mesa ...)" and the like, for the log.
  const std::string& description() const { return description_; }

  // Window points (what mouse events report) and drawable pixels.
  Vec2 windowSize() const;
  Vec2 drawableSize() const;
  bool fullscreen() const;
  void setFullscreen(bool on);
  // Whether the swap waits for the display; when false the front end paces frames itself.
  bool vsync() const { return vsync_; }
  // The display's refresh rate in Hz, 60 when it does not say.
  double refreshRate() const;

  // The frame drawn so far, before swap(): rows from the top, RGB.
  PixelImage readPixels() const;
  void swap();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  GlApi api_ = GlApi::Core33;
  bool vsync_ = false;
  std::string description_;
};

}  // namespace rc
