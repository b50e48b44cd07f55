/*
 * Checks the store's ordinary promises: what one store writes, a later store on the same path
 * reads back, and a write that cannot reach the file is kept in memory. Tests close the first
 * store, by a scope or by the end of a statement, before they open the second, so that the values
 * must come from the file. The tests for a full disk and for removed files take the file away
 * under an open store and expect a later write to save everything held. The log is checked along
 * the way, since a store without trouble must say nothing.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <utility>

#include "StoreFixture.h"

namespace rc::test {
namespace {

using StoreTest = StoreFixture;

TEST_F(StoreTest, FreshFileHasNoKeys) {
  auto store = open();
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->getInt("Sound"), 0);
  EXPECT_FALSE(store->hasKey("Sound"));
  // Opening alone creates the file, before anything is written.
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_TRUE(log.empty());
}

TEST_F(StoreTest, CreatesMissingFolders) {
  const fs::path nested = dir / "a" / "b" / "settings.db";
  // Neither a nor b exists yet, so opening has to create both.
  open(nested)->setInt("Level0", 1);
  EXPECT_EQ(open(nested)->getInt("Level0"), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(StoreTest, ValuesSurviveReopen) {
  // Awkward keys and values: both ends of the int32 range, an empty key, and a key with quotes and
  // SQL in it that must be stored as plain text.
  const std::vector<std::pair<std::string, int32_t>> writes = {
      {"Level3", 1},
      {"level3", -5},  // keys differ by case only
      {"Min", std::numeric_limits<int32_t>::min()},
      {"Max", std::numeric_limits<int32_t>::max()},
      {"RemoveAds", 0},  // a written 0 still exists
      {"it's \"quoted\"; DROP TABLE settings", 7},
      {"", 9},
      {"TotalCash", 500},
      {"TotalCash", 120},  // the last write wins
  };
  {
    auto store = open();
    for (const auto& [key, value] : writes) store->setInt(key, value);
    EXPECT_TRUE(store->saved());
  }
  auto store = open();
  for (const auto& [key, value] : writes) {
    // TotalCash is listed twice, with 500 and then 120, so comparing each entry would fail on the
    // first; its final value is checked after the loop.
    if (key == "TotalCash") continue;
    EXPECT_TRUE(store->hasKey(key)) << key;
    EXPECT_EQ(store->getInt(key), value) << key;
  }
  // The second write replaced the first.
  EXPECT_EQ(store->getInt("TotalCash"), 120);
  EXPECT_FALSE(store->hasKey("LEVEL3"));
  EXPECT_EQ(store->getInt("LEVEL3"), 0);
  EXPECT_TRUE(log.empty());
}

// A folder that can never exist: its parent is a regular file.
TEST_F(StoreTest, FallsBackToMemoryWhenNoFileCanBeCreated) {
  writeBytes(dir / "plain", "not a folder");
  auto store = open(dir / "plain" / "settings.db");
  EXPECT_FALSE(store->persistent());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("memory"), std::string::npos) << log[0];

  store->setInt("Sound", 1);
  EXPECT_EQ(store->getInt("Sound"), 1);
  EXPECT_TRUE(store->hasKey("Sound"));
  // Still one line: the fallback is announced at opening and not again with each write.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(StoreTest, ObserverSeesEveryWrite) {
  writeBytes(dir / "plain", "");
  // The first path gives a store with a file; the second lies below a regular file and gives one
  // in memory. Observers must be told in both.
  const std::vector<fs::path> files = {file(), dir / "plain" / "settings.db"};
  for (const fs::path& path : files) {
    auto store = open(path);
    std::vector<std::pair<std::string, int32_t>> seen;
    store->observeWrites(
        [&](const std::string& key, int32_t value) { seen.emplace_back(key, value); });
    store->setInt("Sound", 1);
    // The same value again changes nothing stored, yet the observer must hear of it.
    store->setInt("Sound", 1);
    store->setInt("Level0", -3);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Sound", 1}, {"Sound", 1}, {"Level0", -3}};
    EXPECT_EQ(seen, expected) << path;
  }
}

// Runs in a child process: a file size limit stands in for a full disk.
TEST_F(StoreTest, FullDiskKeepsValuesAndSavesThemLater) {
  // The limit and the signal setting apply to a whole process, so they are changed in a child,
  // where they cannot disturb other tests.
  const int code = exitCodeInChild([&] {
    // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, the write
    // fails with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    log.clear();
    auto store = open();
    store->setInt("Before", 1);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // With the limit at the log's present length, the log cannot grow by a single byte. The hard
    // limit is kept as it was, so the soft one can be raised again later.
    const rlimit full{static_cast<rlim_t>(fs::file_size(fs::path(file()) += "-wal")),
                      limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);

    store->setInt("During", 2);
    store->setInt("During", 3);
    store->setInt("Other", 4);
    const bool held =
        !store->saved() && store->getInt("During") == 3 && store->getInt("Other") == 4;
    // Three writes failed, but only the first may be reported.
    const bool loggedOnce = log.size() == 1 && log[0].find("cannot save") != std::string::npos;

    setrlimit(RLIMIT_FSIZE, &limit);
    // This write finds room again and must carry the held values with it, adding the second log
    // line.
    store->setInt("After", 5);
    const bool savedAgain = store->saved() && log.size() == 2;
    // The child's log is a copy the parent never sees, so it is printed here.
    for (const auto& line : log) std::fprintf(stderr, "%s\n", line.c_str());
    // One bit for each failed check, so 5 would mean that the values were not held (1) and not
    // saved later (4).
    return (held ? 0 : 1) | (loggedOnce ? 0 : 2) | (savedAgain ? 0 : 4);
  });
  EXPECT_EQ(code, 0) << "1: not held in memory, 2: not logged exactly once, 4: not saved later";

  auto store = open();
  // The parent opens the file the child left, which shows that the values really reached it.
  EXPECT_EQ(store->getInt("Before"), 1);
  EXPECT_EQ(store->getInt("During"), 3);
  EXPECT_EQ(store->getInt("Other"), 4);
  EXPECT_EQ(store->getInt("After"), 5);
  EXPECT_TRUE(log.empty());
}

struct Removal {
  const char* name;
  // A plain function pointer is enough, because the lambdas below capture nothing.
  void (*remove)(const fs::path& file);
  friend void PrintTo(const Removal& removal, std::ostream* out) { *out << removal.name; }
};

class RemovedFileTest : public StoreFixture, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovedFileTest, NextWriteRecreatesTheFileWithEverything) {
  const fs::path path = dir / "data" / "settings.db";
  {
    auto store = open(path);
    store->setInt("Level0", 1);
    store->setInt("TotalCash", 80);
    // The store still has the file open. On Linux a removed file lives on for those who hold it,
    // so a write could seem to succeed while no file is left under the path.
    GetParam().remove(path);
    store->setInt("Sound", 1);
    EXPECT_TRUE(store->saved());
    EXPECT_EQ(store->getInt("Level0"), 1);
    // An assertion rather than an expectation, since back() on an empty log is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("wrote the current settings"), std::string::npos) << log.back();
  }
  log.clear();
  auto store = open(path);
  EXPECT_EQ(store->getInt("Level0"), 1);
  EXPECT_EQ(store->getInt("TotalCash"), 80);
  EXPECT_EQ(store->getInt("Sound"), 1);
  EXPECT_TRUE(log.empty());
}

// One case takes the whole folder, so it has to be made again too; the other removes the main file
// only and leaves whatever lies beside it.
INSTANTIATE_TEST_SUITE_P(
    Removals, RemovedFileTest,
    ::testing::Values(Removal{"Folder",
                              [](const fs::path& file) { fs::remove_all(file.parent_path()); }},
                      Removal{"DatabaseOnly", [](const fs::path& file) { fs::remove(file); }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rc::test
