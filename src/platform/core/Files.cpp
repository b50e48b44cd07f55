/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target, so the
 * old contents stay until the new ones are complete. Before writing, replaceFile refuses targets
 * that are not regular files and those the caller lists to keep.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace rc {
namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

// Falls back to a purely lexical clean-up when the file system cannot resolve the path.
fs::path normalised(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(path, ec);
  return ec ? fs::absolute(path, ec).lexically_normal() : full;
}

}  // namespace

// An empty answer means a regular file or nothing there, both fit to write to.
std::string notRegularFile(const fs::path& path) {
  for (int look = 0;; ++look) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? "" : kindOf(st.st_mode);
    const int err = errno;
    if (err == ELOOP) return "is a symlink loop";
    if (err != ENOENT) return std::string("cannot be examined (") + std::strerror(err) + ")";
    // stat follows links and lstat does not: if both find nothing, the name is free.
    if (::lstat(path.c_str(), &st) != 0) return {};
    // Something appeared between the two looks: look again.
    if (look > 0 && S_ISLNK(st.st_mode)) return "is a symlink to nothing";
    if (look > 2) return {};
  }
}

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // Without two existing files there are no inodes to compare, so the paths decide.
  return normalised(a) == normalised(b);
}

bool replaceFile(const fs::path& path, std::string_view bytes, std::string& why,
                 const std::vector<fs::path>& keep) {
  if (std::string what = notRegularFile(path); !what.empty()) {
    why = what;
    return false;
  }
  for (const fs::path& other : keep) {
    if (sameFile(path, other)) {
      why = "it is " + other.string() + ", which is never written over";
      return false;
    }
  }
  // Through a symlink, the file it points to is the one replaced; the link stays.
  std::error_code ec;
  struct stat link {};
  const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  const fs::path target = linked ? fs::canonical(path, ec) : path;
  if (ec) {
    why = ec.message();
    return false;
  }

  // "saves/a.dat" gives "saves/.a.dat.XXXXXX", whose last six characters mkstemp fills in. The
  // same folder keeps rename within one file system.
  std::string temp = (target.has_parent_path() ? target.parent_path() / "" : fs::path()).string() + "." +
                     target.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // umask can be read only by setting it. mkstemp makes the file private, so the usual mode is
  // restored: mask 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a late write error; an earlier error is kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  // The target may have changed while the bytes were written.
  if (err == 0 && !notRegularFile(target).empty()) err = EEXIST;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    why = err == EEXIST ? notRegularFile(target) : std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace rc
