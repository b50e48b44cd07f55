/*
 * Keeps linked GL programs on disk, one file per combination of driver text, vertex source and
 * fragment source. Saving writes a magic, the length-prefixed driver and sources, the binary
 * format and blob, and a closing hash; loading checks these in reverse trust order, whole file
 * first and fields after, and returns 0 on any mismatch so that the caller can compile. The folder
 * path and a flag telling whether it was used are process-wide state shared by all the entry
 * points. Pruning does nothing until a load or save has succeeded since the folder was set. The GL
 * calls need a current context.
 */
#include "platform/render/ProgramBinaries.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace rc {
namespace {

constexpr char kMagic[8] = {'R', 'C', 'P', 'R', 'O', 'G', '0', '1'};
// 64 MiB, which bounds the buffer readAll allocates and keeps a blob's size within GLsizei.
constexpr size_t kMaxFileBytes = 64u << 20;

std::filesystem::path& folderSetting() {
  static std::filesystem::path folder;
  return folder;
}

// Whether a program was loaded from the folder or kept in it since the folder was set.
bool& folderUsed() {
  static bool used = false;
  return used;
}

// Passing an earlier result as h carries the hash on, as if the texts had been joined: fnv1a("b",
// fnv1a("a")) equals fnv1a("ab").
uint64_t fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool supported() {
#ifdef __EMSCRIPTEN__
  return false;  // WebGL has no program binaries
#else
  // Asked of the current context each time: a process may open an ES and a core one.
  const bool api = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                                         : epoxy_gl_version() >= 30;
  if (!api) return false;
  // A driver can offer the calls and still list no formats, in which case nothing could be saved
  // or loaded.
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
#endif
}

std::string glText(GLenum what) {
  const auto* s = reinterpret_cast<const char*>(glGetString(what));
  return s ? s : "";
}

// A binary is only good for the driver that made it.
std::string driverName() { return glText(GL_VENDOR) + '\n' + glText(GL_RENDERER) + '\n' + glText(GL_VERSION); }

// Numbers are written in the machine's own byte order, and Reader copies them back the same way,
// so both sides must change together.
void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void putU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void putText(std::string& out, std::string_view s) {
  putU32(out, static_cast<uint32_t>(s.size()));
  out.append(s);
}

// Takes fields off the front of rest in the order they were written. The texts it returns are
// views into the caller's buffer, which has to outlive them.
struct Reader {
  std::string_view rest;
  template <class T>
  std::optional<T> number() {
    if (rest.size() < sizeof(T)) return std::nullopt;
    T v;
    // Fields follow texts of arbitrary length and may be unaligned, hence memcpy and not a pointer
    // cast.
    std::memcpy(&v, rest.data(), sizeof v);
    rest.remove_prefix(sizeof v);
    return v;
  }
  std::optional<std::string_view> text() {
    const auto n = number<uint32_t>();
    // The length comes from the file, so it is held against what is left: a length of 12 with 10
    // bytes remaining gives nothing.
    if (!n || rest.size() < *n) return std::nullopt;
    const std::string_view s = rest.substr(0, *n);
    rest.remove_prefix(*n);
    return s;
  }
};

// The three texts are hashed without separators, so different inputs can share a name. That is
// harmless to a load, which compares the full driver and source texts stored inside.
std::string fileNameFor(const std::string& driver, const std::string& vertex, const std::string& fragment) {
  const uint64_t h = fnv1a(fragment, fnv1a(vertex, fnv1a(driver)));
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
  return name;
}

std::filesystem::path fileFor(const std::string& vertex, const std::string& fragment) {
  return folderSetting() / fileNameFor(driverName(), vertex, fragment);
}

// Sixteen lower-case hex digits and ".bin", as fileNameFor makes them.
bool namedAsOurs(const std::string& name) {
  // 16 digits and the 4 characters of the extension make 20; checking the size first keeps the
  // indexing below in range.
  if (name.size() != 20 || name.compare(16, 4, ".bin") != 0) return false;
  for (size_t i = 0; i < 16; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  return true;
}

std::optional<std::string> readAll(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The lower bound is 16 bytes, the magic plus the closing hash. intactBody relies on it: with
  // fewer than 8 bytes its subtraction would wrap around.
  if (ec || size < sizeof kMagic + sizeof(uint64_t) || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

// What follows the magic of an intact file, or nothing. The last eight bytes check the rest, so a
// file cut short or damaged is never handed over.
std::optional<std::string_view> intactBody(const std::string& bytes) {
  const std::string_view body(bytes.data(), bytes.size() - sizeof(uint64_t));
  uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + body.size(), sizeof sum);
  if (sum != fnv1a(body) || body.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
    return std::nullopt;
  return body.substr(sizeof kMagic);
}

}  // namespace

void setProgramBinaryFolder(std::filesystem::path folder) {
  folderSetting() = std::move(folder);
  folderUsed() = false;
}

const std::filesystem::path& programBinaryFolder() { return folderSetting(); }

std::filesystem::path defaultProgramBinaryFolder() {
  if (const char* v = std::getenv("ROADCREW_CACHE")) return v;
  // A relative or empty XDG_CACHE_HOME is passed over and HOME is tried next, so the cache does
  // not depend on the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "roadcrew";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".cache" / "roadcrew";
  return {};
}

GLuint loadProgramBinary(const std::string& vertex, const std::string& fragment) {
  if (folderSetting().empty() || !supported()) return 0;
  const std::optional<std::string> bytes = readAll(fileFor(vertex, fragment));
  if (!bytes) return 0;
  const std::optional<std::string_view> body = intactBody(*bytes);
  if (!body) return 0;
  // The reads must follow the order of the puts in saveProgramBinary. A field that fails may leave
  // the later ones misread, which does no harm because nothing is used until all have been checked
  // together.
  Reader r{*body};
  const auto driver = r.text();
  const auto vs = r.text();
  const auto fs = r.text();
  const auto format = r.number<uint32_t>();
  const auto blob = r.text();
  if (!driver || *driver != driverName() || !vs || *vs != vertex || !fs || *fs != fragment || !format || !blob ||
      !r.rest.empty())
    return 0;
  const GLuint program = glCreateProgram();
  glProgramBinary(program, *format, blob->data(), static_cast<GLsizei>(blob->size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // The driver may refuse a binary even when its name and version texts match; the link status
  // tells, and the empty program is deleted.
  if (ok != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  folderUsed() = true;
  return program;
}

void markProgramForBinary(GLuint program) {
  if (folderSetting().empty() || !supported()) return;
  glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void saveProgramBinary(GLuint program, const std::string& vertex, const std::string& fragment) {
  if (folderSetting().empty() || !supported()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::string blob(static_cast<size_t>(length), '\0');
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(program, length, &got, &format, blob.data());
  if (got <= 0) return;
  // The driver may write fewer bytes than the length it announced, and the padding must not reach
  // the file.
  blob.resize(static_cast<size_t>(got));

  std::string out(kMagic, sizeof kMagic);
  putText(out, driverName());
  putText(out, vertex);
  putText(out, fragment);
  putU32(out, format);
  putText(out, blob);
  // The hash is computed before anything is appended, so it covers the magic and every field but
  // not itself, just as intactBody checks it.
  putU64(out, fnv1a(out));

  std::error_code ec;
  std::filesystem::create_directories(folderSetting(), ec);
  if (ec) return;
  std::string why;  // a cache that cannot be written only means compiling again
  if (replaceFile(fileFor(vertex, fragment), out, why)) folderUsed() = true;
}

void pruneProgramBinaries(const std::vector<ProgramSources>& current) {
  if (folderSetting().empty() || !folderUsed() || !supported()) return;
  const std::string driver = driverName();
  std::vector<std::string> keep;
  // Names are built with the present driver, so files of other drivers also miss this list; the
  // loop over stale files sorts those out by content.
  for (const ProgramSources& p : current) keep.push_back(fileNameFor(driver, p.vertex, p.fragment));
  std::error_code ec;
  std::filesystem::directory_iterator it(folderSetting(), ec), end;
  // Candidates are collected first and removed afterwards, because whether a directory iterator
  // notices changes made during the walk is unspecified.
  std::vector<std::filesystem::path> stale;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code statError;
    // symlink_status: a link is looked at as the link, so it is never a regular file here.
    if (!namedAsOurs(name) || !std::filesystem::is_regular_file(it->symlink_status(statError)) || statError) continue;
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    stale.push_back(it->path());
  }
  for (const std::filesystem::path& file : stale) {
    const std::optional<std::string> bytes = readAll(file);
    if (!bytes) continue;
    // An intact file of another driver's is kept for that driver; a damaged one is of no use.
    if (const std::optional<std::string_view> body = intactBody(*bytes)) {
      // The driver text is the first field after the magic, so one read is enough to tell whose
      // file it is.
      const auto made = Reader{*body}.text();
      if (made && *made != driver) continue;
    }
    std::filesystem::remove(file, ec);
  }
}

}  // namespace rc
