/*
 * Works out where the scenes, the settings and the playbooks are, from SDL's folders and paths set
 * at build time. Only the search for the scene folder looks at the disk, and a path that cannot be
 * found comes back as an empty optional.
 */
#include "app/Paths.h"

#include <SDL.h>

#include <system_error>

namespace rc {
namespace {
std::optional<std::filesystem::path> programFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return std::nullopt;
  std::filesystem::path folder(base);
  // SDL hands over ownership of the string, which can be freed once the path has copied it.
  SDL_free(base);
  return folder;
}
}  // namespace

std::vector<std::filesystem::path> sceneFolderCandidates() {
  // The order is the order of preference, since defaultSceneFolder takes the first match.
  std::vector<std::filesystem::path> out;
  if (auto bin = programFolder()) {
    out.push_back(*bin / "scenes");
#ifdef RC_INSTALLED_SCENES
    out.push_back((*bin / RC_INSTALLED_SCENES).lexically_normal());
#endif
  }
#ifdef RC_SOURCE_SCENES
  out.emplace_back(RC_SOURCE_SCENES);
#endif
  return out;
}

std::optional<std::filesystem::path> defaultSceneFolder() {
  for (auto& folder : sceneFolderCandidates()) {
    // With an error code, a folder that cannot be read counts as no match and does not throw.
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / "build.json", ec)) return folder;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> defaultStoreFile(std::string& why) {
#ifdef __EMSCRIPTEN__
  // In the browser the store is the page's IndexedDB database of this name.
  (void)why;
  return std::filesystem::path("RoadCrew");
#else
  char* pref = SDL_GetPrefPath("RoadCrew", "RoadCrew");
  if (!pref) {
    why = SDL_GetError();
    return std::nullopt;
  }
  std::filesystem::path file = std::filesystem::path(pref) / "settings.db";
  SDL_free(pref);
  return file;
#endif
}

std::filesystem::path playbookFile(const std::filesystem::path& scenes, int level) {
  return scenes / "playbooks" / ("level" + std::to_string(level) + ".json");
}

}  // namespace rc
