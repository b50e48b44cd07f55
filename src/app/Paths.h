#pragma once
// Where the game finds its scene files and keeps its settings when the command line does not say.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// The scene folders looked at, in order: `scenes` beside the program, the install prefix's
// share/roadcrew/scenes, then the source tree's scenes/ the build was configured from.
std::vector<std::filesystem::path> sceneFolderCandidates();
// The first candidate that has a build.json; nullopt when none has.
std::optional<std::filesystem::path> defaultSceneFolder();

// settings.db in SDL's preference folder for RoadCrew (made if missing); nullopt with `why`
// when there is none.
std::optional<std::filesystem::path> defaultStoreFile(std::string& why);

// A level's playbook: <scenes>/playbooks/level<N>.json.
std::filesystem::path playbookFile(const std::filesystem::path& scenes, int level);

}  // namespace rc
