/*
 * Answers questions about the keyboard and the window by asking the X server directly, through
 * libX11 functions looked up at run time. Each X question first needs both the loaded functions
 * and a window that SDL runs on X; without either, there is no answer and nothing is changed.
 * keysHeldNow() builds on keysHeldOnServer() and fills the gaps from SDL's own keyboard state, so
 * it has an answer for each key on X and elsewhere.
 */
#include "platform/render/KeysHeld.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cctype>
#include <cstring>
#include <optional>

namespace rc {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// libX11 is opened when first needed, as SDL does, so the game needs no X library to start.
struct X11 {
  using QueryKeymap = int (*)(Display*, char[32]);
  using StringToKeysym = KeySym (*)(const char*);
  using KeysymToKeycode = KeyCode (*)(Display*, KeySym);
  using GetInputFocus = int (*)(Display*, ::Window*, int*);
  using QueryPointer = int (*)(Display*, ::Window, ::Window*, ::Window*, int*, int*, int*, int*, unsigned int*);
  using GetWindowAttributes = int (*)(Display*, ::Window, XWindowAttributes*);
  using MoveResizeWindow = int (*)(Display*, ::Window, int, int, unsigned int, unsigned int);
  using Flush = int (*)(Display*);
  QueryKeymap queryKeymap = nullptr;
  StringToKeysym stringToKeysym = nullptr;
  KeysymToKeycode keysymToKeycode = nullptr;
  GetInputFocus getInputFocus = nullptr;
  QueryPointer queryPointer = nullptr;
  GetWindowAttributes getWindowAttributes = nullptr;
  MoveResizeWindow moveResizeWindow = nullptr;
  Flush flush = nullptr;

  static const X11* get() {
    // Loaded once, on the first call, and the outcome is kept, so a missing library is not looked
    // for again. The library stays open because the pointers into it remain in use.
    static const X11 x = [] {
      X11 l;
      void* lib = SDL_LoadObject("libX11.so.6");
      if (!lib) return l;
      l.queryKeymap = reinterpret_cast<QueryKeymap>(SDL_LoadFunction(lib, "XQueryKeymap"));
      l.stringToKeysym = reinterpret_cast<StringToKeysym>(SDL_LoadFunction(lib, "XStringToKeysym"));
      l.keysymToKeycode = reinterpret_cast<KeysymToKeycode>(SDL_LoadFunction(lib, "XKeysymToKeycode"));
      l.getInputFocus = reinterpret_cast<GetInputFocus>(SDL_LoadFunction(lib, "XGetInputFocus"));
      l.queryPointer = reinterpret_cast<QueryPointer>(SDL_LoadFunction(lib, "XQueryPointer"));
      l.getWindowAttributes = reinterpret_cast<GetWindowAttributes>(SDL_LoadFunction(lib, "XGetWindowAttributes"));
      l.moveResizeWindow = reinterpret_cast<MoveResizeWindow>(SDL_LoadFunction(lib, "XMoveResizeWindow"));
      l.flush = reinterpret_cast<Flush>(SDL_LoadFunction(lib, "XFlush"));
      return l;
    }();
    // All or nothing: callers test one pointer and may then call any of the functions.
    const bool all = x.queryKeymap && x.stringToKeysym && x.keysymToKeycode && x.getInputFocus && x.queryPointer &&
                     x.getWindowAttributes && x.moveResizeWindow && x.flush;
    return all ? &x : nullptr;
  }
};

// The X display and window of an SDL window on X, else false.
bool onX(SDL_Window* window, SDL_SysWMinfo& info) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  // SDL fills in the structure only if its version is set beforehand.
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
#endif

}  // namespace

// A key stays without an answer when X does not know its name or the current keyboard has no such
// key; the result still has one entry per key, in order.
std::vector<std::optional<bool>> keysHeldOnServer(SDL_Window* window, const std::vector<std::string>& keys) {
  std::vector<std::optional<bool>> held(keys.size());
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  const X11* x = X11::get();
  if (keys.empty() || !x || !onX(window, info)) return held;
  // One look at the keymap answers every key: each look is a round trip to the server.
  char map[32] = {};
  x->queryKeymap(info.info.x11.display, map);
  for (size_t i = 0; i < keys.size(); ++i) {
    // X names letters in lower case; SDL's names are upper case ("W").
    std::string name = keys[i];
    if (name.size() == 1) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (name == "Space") name = "space";
    const KeySym sym = x->stringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : x->keysymToKeycode(info.info.x11.display, sym);
    // The map holds one bit for each keycode, 8 to a byte: keycode 25 is bit 1 of byte 3. Keycode
    // 0 means that no key was found.
    if (code != 0) held[i] = (map[code / 8] & (1 << (code % 8))) != 0;
  }
#else
  (void)window;
#endif
  return held;
}

std::optional<bool> keyboardComesHere(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  const X11* x = X11::get();
  if (!x || !onX(window, info)) return std::nullopt;
  Display* display = info.info.x11.display;
  const ::Window self = info.info.x11.window;
  ::Window focus = 0;
  int revert = 0;
  x->getInputFocus(display, &focus, &revert);
  if (focus == self) return true;
  // Focus on another window, or on none, means the keys go elsewhere; only PointerRoot leaves the
  // pointer to decide.
  if (focus != PointerRoot) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, px = 0, py = 0;
  unsigned int mask = 0;
  // Fails when the pointer is on another X screen. The coordinates are relative to the window, so
  // with a width of 800, x from 0 to 799 is inside.
  if (!x->queryPointer(display, self, &root, &child, &rootX, &rootY, &px, &py, &mask)) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return px >= 0 && py >= 0 && px < w && py < h;
#else
  (void)window;
  return std::nullopt;
#endif
}

void fillScreenWhenFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  const X11* x = X11::get();
  if (!x || !onX(window, info) || !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
  const int index = SDL_GetWindowDisplayIndex(window);
  SDL_Rect screen;
  if (index < 0 || SDL_GetDisplayBounds(index, &screen) != 0) return;
  Display* display = info.info.x11.display;
  XWindowAttributes now;
  // The size comes from the server, since SDL may already report the screen's size for the window.
  // When it matches, no resize is sent, so calling this repeatedly does not disturb the window.
  if (!x->getWindowAttributes(display, info.info.x11.window, &now)) return;
  if (now.width == screen.w && now.height == screen.h) return;
  x->moveResizeWindow(display, info.info.x11.window, screen.x, screen.y, static_cast<unsigned>(screen.w),
                      static_cast<unsigned>(screen.h));
  // Xlib keeps requests in a buffer; this sends the resize now.
  x->flush(display);
#else
  (void)window;
#endif
}

std::vector<bool> keysHeldNow(SDL_Window* window, const std::vector<std::string>& keys) {
  const std::vector<std::optional<bool>> server = keysHeldOnServer(window, keys);
  std::vector<bool> held(keys.size());
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (server[i]) {
      held[i] = *server[i];
      continue;
    }
    const SDL_Keycode sym = SDL_GetKeyFromName(keys[i].c_str());
    const SDL_Scancode code = sym == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(sym);
    // The range check keeps an unknown name, which gives scancode 0, from being looked up as a
    // key.
    held[i] = code > SDL_SCANCODE_UNKNOWN && code < count && state[code];
  }
  return held;
}

}  // namespace rc
