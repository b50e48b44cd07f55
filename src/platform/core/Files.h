#pragma once
// File checks shared by everything that writes where a player points it: the store, the trace
// and the screenshot. Nothing here ever replaces a thing that is not a regular file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

// Empty when `path` names a regular file (through symlinks) or nothing at all; otherwise what
// stands there, as in "is a folder", "is a symlink to nothing", "cannot be examined (...)".
std::string notRegularFile(const std::filesystem::path& path);

// True when both name the same file: by device and inode where both exist, else by their
// normalised absolute paths.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so a failed write never
// leaves half a file. Refuses a `path` that is not a regular file or nothing, and one that is
// the same file as any of `keep`. A symlink to a regular file has its target replaced. Returns
// false with a one-line reason.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& why,
                 const std::vector<std::filesystem::path>& keep = {});

}  // namespace rc
