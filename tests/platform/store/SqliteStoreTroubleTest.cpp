// Trouble that is not damage: the store leaves the file alone, reads what it can, keeps changes
// in memory and saves them once the file takes them.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "StoreFixture.h"

namespace rc::test {
namespace {

// The usual id of the unprivileged user on Linux, used here for both user and group.
constexpr uid_t kNobody = 65534;

bool isRoot() { return geteuid() == 0; }

// Everything about a folder entry that the store must leave as it was.
std::string describe(const fs::path& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a link is described as a link even when it leads nowhere
  // or to itself.
  if (lstat(path.c_str(), &st) != 0) return "absent";
  std::string out = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_rdev);
  if (S_ISLNK(st.st_mode)) out += " -> " + fs::read_symlink(path).string();
  // Only regular files are read; opening a fifo for reading would wait for a writer.
  if (S_ISREG(st.st_mode)) out += " " + readBytes(path);
  if (S_ISDIR(st.st_mode))
    for (const auto& entry : fs::directory_iterator(path)) out += " " + describe(entry.path());
  return out;
}

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  // Sorting into a set makes two listings comparable whatever order the folder gives them in.
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

struct Obstacle {
  const char* name;
  // Creating a device node is a privileged act, so the test skips that case for an ordinary user.
  bool needsRoot;
  void (*make)(const fs::path& path);
  friend void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.name; }
};

// Things that can stand under the file's name without being a file to write settings into. The
// folder gets a file inside so that a loss of its contents would show, and the loop is a link that
// names itself.
const Obstacle kObstacles[] = {
    {"Folder", false,
     [](const fs::path& p) {
       fs::create_directory(p);
       writeBytes(p / "inside", "kept");
     }},
    {"Fifo", false, [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    // The null device's numbers, on a node of the test's own.
    {"DeviceNode", true, [](const fs::path& p) { ASSERT_EQ(mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }},
    {"DanglingSymlink", false, [](const fs::path& p) { fs::create_symlink("nowhere.db", p); }},
    {"SymlinkLoop", false, [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
};

class NotAFileTest : public StoreFixture, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(NotAFileTest, IsRefusedAndLeftExactlyAsItWas) {
  if (GetParam().needsRoot && !isRoot()) GTEST_SKIP() << "making a device node needs root";
  GetParam().make(file());
  const std::string before = describe(file());
  // Taken before the store is opened, so that any side file or moved copy it leaves in the folder
  // shows up as a new name.
  const std::set<std::string> names = namesIn(dir);

  auto store = open();
  EXPECT_FALSE(store->persistent());
  store->setInt("Level0", 1);
  EXPECT_EQ(store->getInt("Level0"), 1);
  // The one change has nowhere to go and stays counted as unsaved.
  EXPECT_EQ(store->flush(), 1u);
  ASSERT_EQ(log.size(), 1u);
  // The line has to begin with the file's path; what the path turned out to be follows after "is".
  EXPECT_EQ(log[0].rfind("settings: " + file().string() + " is ", 0), 0u) << log[0];
  EXPECT_NE(log[0].find("left it as it is"), std::string::npos) << log[0];
  // Closing could touch the folder too, so the comparison waits until the store is gone.
  store.reset();

  EXPECT_EQ(describe(file()), before);
  EXPECT_EQ(namesIn(dir), names);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, NotAFileTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& p) { return std::string(p.param.name); });

using TroubleTest = StoreFixture;

TEST_F(TroubleTest, ASymlinkToTheFileIsFollowed) {
  fs::create_directory(dir / "real");
  open(dir / "real" / "settings.db")->setInt("Level0", 1);
  fs::create_symlink(dir / "real" / "settings.db", file());

  auto store = open();
  EXPECT_EQ(store->getInt("Level0"), 1);
  store->setInt("Level1", 1);
  EXPECT_TRUE(store->saved());
  store.reset();
  // Saving must go through the link; putting a new file under its name would leave the real file
  // behind with old settings.
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(open(dir / "real" / "settings.db")->getInt("Level1"), 1);
  // The folder with the link holds no side files, as SQLite's are kept beside the real file.
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"real", "settings.db"}));
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(TroubleTest, DatabasesInEveryTextEncodingAreRead) {
  for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
    SCOPED_TRACE(encoding);
    const fs::path path = dir / (std::string(encoding) + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The encoding is set ahead of CREATE TABLE because SQLite fixes it once the database has
    // content.
    const std::string sql = std::string("PRAGMA encoding='") + encoding +
                            "'; CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER);"
                            "INSERT INTO settings VALUES ('Level3', 1), ('TotalCash', -40);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Writes through one store and reads through the next, so a key added by the store must fit
    // the file's encoding as well.
    open(path)->setInt("Sound", 1);
    auto store = open(path);
    EXPECT_EQ(store->getInt("Level3"), 1);
    EXPECT_EQ(store->getInt("TotalCash"), -40);
    EXPECT_EQ(store->getInt("Sound"), 1);
  }
  EXPECT_TRUE(filesStartingWith("UTF").size() >= 3u);
  EXPECT_TRUE(log.empty()) << log.front();
}

// A backup restore or a sync tool renames another copy over the file while the game runs.
TEST_F(TroubleTest, AFileReplacedWhileRunningIsReopenedWithItsOwnSettings) {
  auto store = open();
  store->setInt("Level0", 1);
  store->setInt("TotalCash", 50);
  {
    // The scope closes the copy before the rename, so all of it is in copy.db and nothing is left
    // in a log under the old name.
    auto copy = open(dir / "copy.db");
    copy->setInt("Level5", 1);
    copy->setInt("TotalCash", 900);
  }
  // After this the path leads to the copy, while the open store still holds the file that was
  // there before.
  fs::rename(dir / "copy.db", file());

  // This write is where the store has to notice the exchange; it must land in the new file.
  store->setInt("Sound", 1);
  EXPECT_TRUE(store->saved());
  EXPECT_EQ(store->getInt("Level5"), 1);
  // The new file's 900 wins over the 50 the store had in memory, and Level0, known only to the old
  // file, is gone.
  EXPECT_EQ(store->getInt("TotalCash"), 900);
  EXPECT_FALSE(store->hasKey("Level0"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("was replaced"), std::string::npos) << log[0];
  store.reset();

  log.clear();
  // Opened afresh to show that the file itself holds the copy's settings plus the later write.
  store = open();
  EXPECT_EQ(store->getInt("Level5"), 1);
  EXPECT_EQ(store->getInt("TotalCash"), 900);
  EXPECT_EQ(store->getInt("Sound"), 1);
  EXPECT_FALSE(store->hasKey("Level0"));
  EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
  EXPECT_TRUE(log.empty()) << log.front();
}

// Processes started together on a store that does not exist yet: none may call another's fresh
// file damaged, and every one's progress is kept. On a slow machine one may find the file locked
// past its wait; then closing the store saves what it held.
TEST_F(TroubleTest, ProcessesCreatingTheFileTogetherKeepEachOthersProgress) {
  constexpr int kTrials = 8;
  constexpr int kProcesses = 12;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const fs::path path = dir / ("trial" + std::to_string(trial)) / "settings.db";
    // A starting gate: the children wait in read until no process has the writing end open, then
    // all go at once.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // A child that hangs is ended by SIGALRM after 30 seconds, and the parent sees that it did
        // not exit normally.
        alarm(30);
        // Each child must drop its own copy of the writing end, or the gate would never open.
        close(gate[1]);
        char byte;
        [[maybe_unused]] const ssize_t n = read(gate[0], &byte, 1);  // returns when the gate closes
        std::vector<std::string> lines;
        auto store = SqliteStore::open(path, [&](const std::string& line) { lines.push_back(line); });
        store->setInt("Level" + std::to_string(p), 1);
        // Closed before the lines are judged, because closing may save held changes and log that.
        store.reset();
        bool fine = true;
        for (const auto& line : lines) {
          std::fprintf(stderr, "process %d: %s\n", p, line.c_str());
          // Only two messages are acceptable: having waited too long for a lock, and having saved
          // later what was held. A report of damage makes the child fail.
          fine = fine && (line.find("is locked by another program") != std::string::npos ||
                          line.find("saved the settings held in memory") != std::string::npos);
        }
        // _exit leaves at once, without the destructors and exit handlers the child inherited from
        // the parent's test.
        _exit(fine ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    // The parent's writing end goes last, once all children have been started; this lets them run.
    close(gate[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
      EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    auto store = open(path);
    // Process p wrote only the key with its own number, so Level0 to Level11 must all be there,
    // whoever created the file.
    for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(store->getInt("Level" + std::to_string(p)), 1) << p;
  }
  EXPECT_TRUE(log.empty()) << log.front();
}

// Plays as an ordinary user on a store it may read but not write.
struct ReadOnly {
  const char* name;
  // Run as root in the parent, before the child gives up its rights.
  void (*lock)(const fs::path& dir, const fs::path& file);
  // Run as the user: what a player could do to let the game save again, or nothing.
  void (*unlock)(const fs::path& file);
  friend void PrintTo(const ReadOnly& r, std::ostream* out) { *out << r.name; }
};

// In the first case the user owns both folder and file, but the file's mode is 0444; as its owner
// the user can make it writable again. In the second the file is the user's and the folder is not,
// so no new file can be created beside it, and the user has no means to change that.
const ReadOnly kReadOnly[] = {
    {"File",
     [](const fs::path& dir, const fs::path& file) {
       ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
       ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
       ASSERT_EQ(chmod(file.c_str(), 0444), 0);
     },
     [](const fs::path& file) { chmod(file.c_str(), 0644); }},
    {"Folder",
     [](const fs::path& dir, const fs::path& file) {
       ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
       ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
     },
     nullptr},
};

class ReadOnlyTest : public StoreFixture, public ::testing::WithParamInterface<ReadOnly> {};

TEST_P(ReadOnlyTest, IsReadAndPlayedOnAndLeftAlone) {
  if (!isRoot()) GTEST_SKIP() << "playing as another user needs root";
  open()->setInt("Level0", 1);
  GetParam().lock(dir, file());
  // Kept for the case without a remedy, where the file must not change by a single byte.
  const std::string before = readBytes(file());

  // Giving up root cannot be undone within a process, so a child does it.
  const int code = exitCodeInChild([&] {
    // The order matters: changing groups needs root's rights, and setuid gives those up, so it has
    // to come last.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 64;
    log.clear();
    auto store = open();
    const bool read = !store->persistent() && store->getInt("Level0") == 1;
    store->setInt("Level0", 1);  // what the file holds already: nothing to lose
    // Writing the value the file already has leaves nothing unsaved, so the count is 0; the new
    // key then raises it to 1.
    const bool unchangedKept = store->flush() == 0;
    store->setInt("Level1", 1);
    const bool held = unchangedKept && store->getInt("Level1") == 1 && store->flush() == 1;
    const bool saidOnce = log.size() == 1 && log[0].find("cannot be written") != std::string::npos;
    bool savedLater = true;
    if (GetParam().unlock) {
      GetParam().unlock(file());
      // A new write after the unlocking makes the store try the file again, and it must take the
      // held Level1 along.
      store->setInt("Level2", 1);
      savedLater = store->saved() && log.size() == 2 && log[1].find("saved the settings") != std::string::npos;
    }
    for (const auto& line : log) std::fprintf(stderr, "%s\n", line.c_str());
    // One bit for each failed check; the 64 returned above lies outside them.
    return (read ? 0 : 1) | (held ? 0 : 2) | (saidOnce ? 0 : 4) | (savedLater ? 0 : 8);
  });
  EXPECT_EQ(code, 0) << "1: not read, 2: not held in memory, 4: not said once, 8: not saved once writable, "
                        "64: cannot become an ordinary user";

  EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
  // With a remedy the file was meant to change, so the bytes are compared only where there was
  // none.
  if (!GetParam().unlock) {
    EXPECT_EQ(readBytes(file()), before);
  }
  chmod(file().c_str(), 0644);
  auto store = open();
  EXPECT_EQ(store->getInt("Level0"), 1);
  if (GetParam().unlock) {
    EXPECT_EQ(store->getInt("Level2"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlyTest, ::testing::ValuesIn(kReadOnly),
                         [](const auto& p) { return std::string(p.param.name); });

// Fills the disk under `disk` with one file; returns its path.
fs::path fill(const fs::path& disk) {
  const fs::path filler = disk / "filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string block(4096, 'x');
  // Whole blocks first, until the disk takes no more.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Single bytes then use up what was too little for a block.
  while (::write(fd, "x", 1) > 0) {
  }
  ::close(fd);
  return filler;
}

// A real full disk: a small tmpfs inside the test's folder, mounted in a private namespace of a
// child process.
TEST_F(TroubleTest, AFullDiskLosesNothingAndSavesOnceThereIsRoom) {
  if (!isRoot()) GTEST_SKIP() << "mounting a small disk needs root";
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  const fs::path path = disk / "settings.db";
  const int code = exitCodeInChild([&] {
    // The child gets its own view of the mounts, and making that private keeps the small disk from
    // showing outside. The disk goes away with the child's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
      return 64;
    log.clear();
    // Collects a bit for each failed step. The bits 1 to 32 add up to 63 at most, so the result
    // cannot be mistaken for the 64 that means no disk could be mounted.
    int failed = 0;
    {
      // Mid-run: the disk fills while the game plays.
      auto store = open(path);
      store->setInt("Level0", 1);
      const fs::path filler = fill(disk);
      store->setInt("Level1", 1);
      // Level1 does not fit and must be readable from memory, with one line logged.
      if (store->saved() || store->getInt("Level1") != 1 || log.size() != 1) failed |= 1;
      // Makes room; the next write must save Level1 along with its own key, and the log grows to
      // two lines.
      fs::remove(filler);
      store->setInt("Sound", 1);
      if (!store->saved() || log.size() != 2) failed |= 2;
    }
    {
      // At start: the file is read, changes wait for room.
      const fs::path filler = fill(disk);
      auto store = open(path);
      // The full disk stops the store from writing but not from reading what is there. The log
      // runs on through all phases, so this opening adds the third line.
      if (store->persistent() || store->getInt("Level1") != 1 || log.size() != 3) failed |= 4;
      store->setInt("Level2", 1);
      // The held change is counted but not announced again.
      if (store->flush() != 1 || log.size() != 3) failed |= 8;
      fs::remove(filler);
      // Room is back, so this write saves Level2 too and adds the fourth and last line.
      store->setInt("Level3", 1);
      if (!store->saved() || log.size() != 4) failed |= 16;
    }
    // A fresh store reads the file alone, which shows whether each of the five keys arrived there.
    auto store = open(path);
    for (const char* key : {"Level0", "Level1", "Level2", "Level3", "Sound"})
      if (store->getInt(key) != 1) failed |= 32;
    // A full disk is no damage, so no copy may have been moved aside.
    for (const auto& entry : fs::directory_iterator(disk))
      if (entry.path().filename().string().find("corrupt") != std::string::npos) failed |= 32;
    for (const auto& line : log) std::fprintf(stderr, "%s\n", line.c_str());
    return failed;
  });
  // Not being allowed to mount says nothing about the store, so the test is skipped and not
  // failed.
  if (code == 64) GTEST_SKIP() << "cannot mount a small disk here";
  EXPECT_EQ(code, 0) << "1: mid-run write not held, 2: not saved once there was room, 4: not read at start, "
                        "8: change at start not held, 16: not saved later, 32: progress lost";
}

}  // namespace
}  // namespace rc::test
