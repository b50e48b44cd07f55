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
// -1: X cannot tell (not an X window); else 0 or 1.
int x11Held(SDL_Window* window, const std::string& key) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return -1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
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
