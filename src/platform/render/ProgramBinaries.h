#pragma once
// Linked shader programs kept on disk in the driver's own binary form, so that later starts load
// them instead of compiling. Compiling a program first makes a driver build its whole compiler
// (on Mesa about 8 MiB that stays for the process), which a loaded binary never needs. A file
// that does not match this driver and these sources, or that the driver refuses, is ignored and
// written again after the compile.
#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rc {

// The folder the binaries are kept in, process-wide; empty (the default) keeps none.
void setProgramBinaryFolder(std::filesystem::path folder);
const std::filesystem::path& programBinaryFolder();

// The folder a player's programs go to: $ROADCREW_CACHE when set ("" for none), else roadcrew/
// in $XDG_CACHE_HOME or ~/.cache; empty when there is no such place.
std::filesystem::path defaultProgramBinaryFolder();

// A linked program made from a binary kept for exactly these sources on this driver, or 0.
GLuint loadProgramBinary(const std::string& vertex, const std::string& fragment);
// Before linking a program that is to be saved.
void markProgramForBinary(GLuint program);
// Keeps a linked program's binary; a folder that cannot be written keeps nothing.
void saveProgramBinary(GLuint program, const std::string& vertex, const std::string& fragment);

struct ProgramSources {
  std::string vertex, fragment;
};
// Once programs were loaded from the folder or kept there, removes the kept files that none of
// `current` names: what sources changed since leave behind. Only regular files named as ours
// are touched, links are never followed, and a file another driver made stays for that driver.
// A file that cannot be read or removed stays.
void pruneProgramBinaries(const std::vector<ProgramSources>& current);

}  // namespace rc
