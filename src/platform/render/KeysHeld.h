#pragma once
// Whether a key is held on the keyboard now, as far as the window system can tell. Under X the
// server is asked (SDL's own record misses a release made while another window had the keys);
// elsewhere SDL's record of the keyboard answers.
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace rc {

// `keys`: window-system key names as DesktopInput uses them ("Up", "W", "Space"); an answer
// for each, in their order.
std::vector<bool> keysHeldNow(SDL_Window* window, const std::vector<std::string>& keys);
// The window system's own answers, where it has one (under X); SDL's record is not asked.
std::vector<std::optional<bool>> keysHeldOnServer(SDL_Window* window, const std::vector<std::string>& keys);
// Whether the keyboard goes to the window now, when the window system can tell (under X:
// it has the focus, or the focus follows the pointer and the pointer is over it). Without a
// window manager SDL hears of no focus coming back when the focus follows the pointer.
std::optional<bool> keyboardComesHere(SDL_Window* window);
// Full screen asks the window manager for the whole screen; with none (a bare X server) SDL
// reports the screen's size while the window keeps its own, so the picture is cut off. This
// gives a full-screen window the screen's geometry itself when it lacks it.
void fillScreenWhenFullscreen(SDL_Window* window);

}  // namespace rc
