#include "platform/render/GlWindow.h"

#include "platform/render/KeysHeld.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rc {
namespace {

void askFor(GlApi api) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      api == GlApi::Es30 ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, api == GlApi::Es30 ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// A window larger than the desktop it opens on would hang off the screen: shrink it, keeping
// its shape. SDL's offscreen windows have no desktop and keep the size asked for.
void fitToDisplay(int& w, int& h) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy") return;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  const double scale = std::min({1.0, static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h});
  w = static_cast<int>(w * scale);
  h = static_cast<int>(h * scale);
}

}  // namespace

GlWindow::GlWindow(const WindowOptions& o) {
  // The system's own screen sleep applies until the game asks to keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("no video system: ") + SDL_GetError());

  // 1. A window and context of the API asked for; without a choice, core first, then ES.
  std::string why;
  const GlApi tries[2] = {o.api.value_or(GlApi::Core33), GlApi::Es30};
  const int count = o.api || tries[0] == GlApi::Es30 ? 1 : 2;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = o.width, height = o.height;
  fitToDisplay(width, height);
  for (int i = 0; i < count && !context_; ++i) {
    askFor(tries[i]);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!window_) {
      why = SDL_GetError();
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      why = std::string(glApiName(tries[i])) + ": " + SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      continue;
    }
    api_ = tries[i];
  }
  if (!context_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no OpenGL context (" + why + ")");
  }
  // What the driver gave, which may be newer than what was asked for; the shaders keep to the
  // version asked for either way.
  api_ = currentGlApi();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description_ = std::string(glApiName(api_)) + " (" + (version ? version : "?") + ", " +
                 (renderer ? renderer : "?") + ")";

  // 2. Adaptive vsync where offered, else plain vsync, else none (the front end caps frames).
  vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  fillScreenWhenFullscreen(window_);
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t GlWindow::id() const { return SDL_GetWindowID(window_); }

Vec2 GlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

Vec2 GlWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

bool GlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void GlWindow::setFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  fillScreenWhenFullscreen(window_);
}

double GlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60.0;
}

PixelImage GlWindow::readPixels() const {
  const Vec2 size = drawableSize();
  PixelImage img;
  img.width = static_cast<int>(size.x);
  img.height = static_cast<int>(size.y);
  img.channels = 3;
  if (img.width <= 0 || img.height <= 0) return img;
  // RGBA bytes are the one read format every GL and GLES context must take.
  std::vector<uint8_t> rgba(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(img.height - 1 - y) * static_cast<size_t>(img.width) * 4;
    uint8_t* dst = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width) * 3;
    for (int x = 0; x < img.width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return img;
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace rc
