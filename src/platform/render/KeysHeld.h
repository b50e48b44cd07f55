#pragma once
// Whether a key is held on the keyboard now, as far as the window system can tell. Under X the
// server is asked (SDL's own record misses a release made while another window had the keys);
// elsewhere SDL's record of the keyboard answers.
#include <optional>
#include <string>

struct SDL_Window;

namespace rc {

// `key`: a window-system key name as DesktopInput uses them ("Up", "W", "Space").
bool keyHeldNow(SDL_Window* window, const std::string& key);
// The window system's own answer, when it has one (under X); SDL's record is not asked.
std::optional<bool> keyHeldOnServer(SDL_Window* window, const std::string& key);

}  // namespace rc
