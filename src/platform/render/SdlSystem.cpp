/*
 * Hands web addresses and the screen saver switch to SDL, and logs an address that is refused or
 * that SDL fails to open.
 */
#include "platform/render/SdlSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace rc {

bool SdlSystem::isWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
  // Control characters and spaces have no place in an address and could confuse a handler
  // (docs/decisions.md).
  const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  return scheme && clean && url.size() > lower.find("//") + 2;
}

void SdlSystem::openUrl(const std::string& url) {
  if (!isWebAddress(url)) {
    if (log_) log_("browser: not a web address, not opened: " + url);
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0 && log_) log_("browser: cannot open " + url + ": " + SDL_GetError());
}

void SdlSystem::keepScreenAwake(bool awake) {
  if (awake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace rc
