#include "platform/render/KeysHeld.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cctype>
#include <cstring>

#ifdef RC_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace rc {
namespace {

#ifdef RC_HAVE_X11
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// -1: X cannot tell (not an X window); else 0 or 1.
int x11Held(SDL_Window* window, const std::string& key) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return -1;
  Display* display = info.info.x11.display;
  // X names letters in lower case; SDL's names are upper case ("W").
  std::string name = key;
  if (name.size() == 1) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (name == "Space") name = "space";
  const KeySym sym = XStringToKeysym(name.c_str());
  if (sym == NoSymbol) return -1;
  const KeyCode code = XKeysymToKeycode(display, sym);
  if (code == 0) return -1;
  char keys[32];
  XQueryKeymap(display, keys);
  return (keys[code / 8] & (1 << (code % 8))) ? 1 : 0;
}
#endif

}  // namespace

std::optional<bool> keyHeldOnServer(SDL_Window* window, const std::string& key) {
#ifdef RC_HAVE_X11
  if (const int held = x11Held(window, key); held >= 0) return held == 1;
#else
  (void)window;
  (void)key;
#endif
  return std::nullopt;
}

std::optional<bool> keyboardComesHere(SDL_Window* window) {
#ifdef RC_HAVE_X11
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return std::nullopt;
  Display* display = info.info.x11.display;
  const ::Window self = info.info.x11.window;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == self) return true;
  if (focus != PointerRoot) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, self, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return x >= 0 && y >= 0 && x < w && y < h;
#else
  (void)window;
  return std::nullopt;
#endif
}

bool keyHeldNow(SDL_Window* window, const std::string& key) {
  if (const std::optional<bool> held = keyHeldOnServer(window, key)) return *held;
  const SDL_Keycode sym = SDL_GetKeyFromName(key.c_str());
  if (sym == SDLK_UNKNOWN) return false;
  const SDL_Scancode code = SDL_GetScancodeFromKey(sym);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  return code > SDL_SCANCODE_UNKNOWN && code < count && state[code];
}

}  // namespace rc
