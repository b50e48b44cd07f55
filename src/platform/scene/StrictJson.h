#pragma once
// Parses the text of a scene or build file. Stricter than plain JSON parsing: a key given twice
// in one object and nesting deeper than kMaxJsonDepth are errors. Syntax errors give the line
// and column; the others give the key path ("objects[3].children[0].position").
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/core/SceneValue.h"

namespace rc::scene {

// Throws SceneError("<file>: ...").
nlohmann::json parseStrictJson(std::string_view text, const std::string& file);
// The same for scene files, into the loader's own values.
SceneJson parseSceneJson(std::string_view text, const std::string& file);

// When a file was last changed and how large it is, as one look at it gives them.
struct FileStamp {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// Reads a scene, build or scenario file whole. Only a regular file (symlinks followed) of at most
// kMaxFileBytes is read; a folder, device or FIFO is refused before anything is read from it, so
// it never blocks. Throws SceneError("<shown>: ...").
std::string readInputFile(const std::filesystem::path& path, const std::string& shown);
// The same into `text`, which keeps its capacity; returns what the checks before opening saw.
FileStamp readInputFile(const std::filesystem::path& path, const std::string& shown, std::string& text);
// The checks readInputFile makes before it opens the file; returns what they saw of it.
FileStamp checkInputFile(const std::filesystem::path& path, const std::string& shown);
// The file's stamp now, or nothing when it cannot be looked at.
std::optional<FileStamp> stampOf(const std::filesystem::path& path);
// readInputFile, then parseSceneJson; `seen` is what the checks before opening saw. With
// `looked`, what a look the caller just made saw (stat, or lstat of a name that is no symlink)
// stands in for the look before opening: the same checks, one call fewer.
SceneJson readSceneJsonFile(const std::filesystem::path& path, const std::string& shown, FileStamp& seen,
                            const struct stat* looked = nullptr);

}  // namespace rc::scene
