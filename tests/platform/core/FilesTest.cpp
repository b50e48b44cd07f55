/*
 * Exercises replaceFile and sameFile on real files, links and special nodes. The fixture gives
 * each test a temporary directory of its own and deletes it afterwards, so a test can count the
 * entries to notice leftovers. The refusal test compares inode and mode before and after each
 * call, which shows that the refused entry was neither recreated nor changed in type.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Files.h"

namespace rc {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the pattern must be a writable string and holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "rc_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

  fs::path dir;
};

TEST_F(FilesTest, ReplacesOrCreatesARegularFileAndWritesThroughASymlink) {
  std::string why;
  ASSERT_TRUE(replaceFile(dir / "new.png", "first", why)) << why;
  EXPECT_EQ(slurp(dir / "new.png"), "first");
  ASSERT_TRUE(replaceFile(dir / "new.png", "second", why)) << why;
  EXPECT_EQ(slurp(dir / "new.png"), "second");

  // The link's target is relative, so it resolves against the folder that holds the link.
  fs::create_symlink("new.png", dir / "link.png");
  ASSERT_TRUE(replaceFile(dir / "link.png", "third", why)) << why;
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(slurp(dir / "new.png"), "third");
  EXPECT_EQ(entries(), 2u);  // no temporary file left
}

TEST_F(FilesTest, NeverReplacesWhatIsNotARegularFileOrIsKept) {
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_symlink("nowhere", dir / "dangling");
  fs::create_symlink("loop", dir / "loop");
  std::ofstream(dir / "settings.db") << "keep me";
  // This name shares its inode with settings.db, so comparing path strings with the keep list
  // would miss it.
  fs::create_hard_link(dir / "settings.db", dir / "other-name.db");
  // Making a device node needs privileges, so that case is set up and checked only as root.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }

  const std::vector<fs::path> keep = {dir / "settings.db"};
  const std::pair<const char*, const char*> cases[] = {
      {"folder", "is a folder"},           {"fifo", "is a FIFO"},
      {"dangling", "is a symlink to nothing"}, {"loop", "is a symlink loop"},
      {"other-name.db", "which is never written over"}, {"device", "is a device"},
  };
  const size_t before = entries();
  for (const auto& [name, reason] : cases) {
    if (std::string(name) == "device" && !root) continue;
    SCOPED_TRACE(name);
    struct stat was {};
    // lstat reads the link itself; stat would fail on the dangling link and on the loop.
    ASSERT_EQ(lstat((dir / name).c_str(), &was), 0);
    std::string why;
    EXPECT_FALSE(replaceFile(dir / name, "bytes", why, keep));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
    struct stat now {};
    ASSERT_EQ(lstat((dir / name).c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
  }
  EXPECT_EQ(slurp(dir / "settings.db"), "keep me");
  EXPECT_EQ(entries(), before);
}

TEST_F(FilesTest, SameFileComparesIdentityWhereFilesExist) {
  std::ofstream(dir / "a") << "a";
  fs::create_hard_link(dir / "a", dir / "b");
  fs::create_symlink("a", dir / "c");
  std::ofstream(dir / "d") << "d";
  EXPECT_TRUE(sameFile(dir / "a", dir / "b"));
  EXPECT_TRUE(sameFile(dir / "c", dir / "a"));
  EXPECT_FALSE(sameFile(dir / "a", dir / "d"));
  // Neither path exists, so there is no inode to compare and the match has to come from the paths.
  EXPECT_TRUE(sameFile(dir / "x" / ".." / "missing", dir / "missing"));
  EXPECT_FALSE(sameFile(dir / "missing", dir / "a"));
}

}  // namespace
}  // namespace rc
