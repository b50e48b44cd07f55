/*
 * Checks what opening a store does with a file that cannot serve as a settings file: the file is
 * moved aside byte for byte, one line is logged and an empty store takes its place. Each damage
 * case builds its bytes in a scratch file or in memory, by spoiling a healthy store, by writing a
 * foreign database through SQLite or from seeded noise, and one parameterised test runs them all.
 * The remaining tests cover an empty file, a leftover write-ahead log, repeated damage, and a
 * locked file, which must not be moved.
 */
#include <sqlite3.h>

#include <functional>
#include <random>
#include <utility>

#include "StoreFixture.h"

namespace rc::test {
namespace {

// A healthy store file of several pages, as the game leaves it after a clean exit.
std::string healthyFile(const fs::path& scratch) {
  {
    auto store = SqliteStore::open(scratch, {});
    // 400 rows make the file long enough for the cases that cut or overwrite at offset 4096.
    for (int i = 0; i < 400; ++i) store->setInt("Vehicle" + std::to_string(i), i);
  }
  // Read only after the inner scope has closed the store, so that the main file holds everything.
  return readBytes(scratch);
}

std::string randomBytes(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

using MakeFile = std::function<std::string(const fs::path& scratch)>;

MakeFile cutTo(size_t size) {
  // The healthy file is built when the test calls the function, not when the table of cases is set
  // up; size is therefore captured by value.
  return [=](const fs::path& scratch) { return healthyFile(scratch).substr(0, size); };
}

MakeFile cutBy(size_t missing) {
  return [=](const fs::path& scratch) {
    const std::string bytes = healthyFile(scratch);
    // Counts from the end, so cutBy(1) drops just the last byte whatever the file's length.
    return bytes.substr(0, bytes.size() - missing);
  };
}

// A database that SQLite reads without complaint but that is not a settings file of ours.
MakeFile foreign(std::string sql) {
  return [sql = std::move(sql)](const fs::path& scratch) {
    sqlite3* db = nullptr;
    sqlite3_open(scratch.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readBytes(scratch);
  };
}

// Starts from the settings table the store accepts, so that only the added SQL makes the file
// wrong.
MakeFile ours(const std::string& rows) {
  return foreign("CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER); " + rows);
}

struct Damage {
  const char* name;
  MakeFile make;
  // GoogleTest prints a parameter through this function, so a failure shows the case's name.
  friend void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }
};

// The Int32 cases sit one step outside the range: 2147483648 is the largest int32 plus one,
// -2147483649 the smallest minus one. NullKey can be built because SQLite lets a TEXT PRIMARY KEY
// hold NULL.
const Damage kDamages[] = {
    {"CutInHeader", cutTo(50)},
    {"CutAfterHeader", cutTo(100)},
    {"CutInFirstPage", cutTo(1500)},
    {"CutToFirstPage", cutTo(4096)},
    {"CutByOnePage", cutBy(4096)},
    {"CutByOneByte", cutBy(1)},
    {"ZeroFilled", [](const fs::path& s) { return std::string(healthyFile(s).size(), '\0'); }},
    {"PageZeroed",
     [](const fs::path& s) {
       std::string bytes = healthyFile(s);
       // Blanks bytes 4096 to 8191 and keeps the length, so the header at the front still reads as
       // a good one.
       return bytes.replace(4096, 4096, std::string(4096, '\0'));
     }},
    {"RandomBytes", [](const fs::path&) { return randomBytes(3 * 4096, 7); }},
    {"RandomAfterHeader",
     [](const fs::path& s) {
       std::string bytes = healthyFile(s);
       // The first 100 bytes are SQLite's file header; they stay, and everything after them
       // becomes noise.
       const std::string noise = randomBytes(bytes.size() - 100, 11);
       return bytes.replace(100, noise.size(), noise);
     }},
    {"OtherTable", foreign("CREATE TABLE scores (name TEXT, points INTEGER)")},
    {"OtherColumns", foreign("CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT)")},
    {"ExtraTable", ours("CREATE TABLE notes (text TEXT)")},
    {"ValueAboveInt32",
     ours("INSERT INTO settings VALUES ('Sound', 1), ('TotalCash', 2147483648)")},
    {"ValueBelowInt32", ours("INSERT INTO settings VALUES ('TotalCash', -2147483649)")},
    {"TextValue", ours("INSERT INTO settings VALUES ('Sound', 'loud')")},
    {"NullKey", ours("INSERT INTO settings VALUES (NULL, 1)")},
};

class DamagedFileTest : public StoreFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
  const std::string original = GetParam().make(dir / "scratch.db");
  fs::remove(dir / "scratch.db");
  writeBytes(file(), original);

  {
    auto store = open();
    EXPECT_TRUE(store->persistent());
    EXPECT_FALSE(store->hasKey("Sound"));
    EXPECT_FALSE(store->hasKey("Vehicle3"));
    // Written into the fresh store and looked for again below, to show that the replacement file
    // really saves.
    store->setInt("Sound", 1);
  }

  const auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_EQ(moved.size(), 1u);
  // The copy must equal the original in every byte, so nothing may be written to the file before
  // it is moved.
  EXPECT_EQ(readBytes(moved[0]), original);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("damaged"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(moved[0].string()), std::string::npos) << log[0];

  log.clear();
  // This second open must find a good file: the value is there and nothing is logged.
  EXPECT_EQ(open()->getInt("Sound"), 1);
  EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTest, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

using DamageTest = StoreFixture;

// A crash before the first write can leave an empty file; there is nothing in it to keep.
TEST_F(DamageTest, EmptyFileIsUsedAsIs) {
  writeBytes(file(), "");
  // The store is a temporary that closes at the end of the statement, so the next line reads the
  // value from the file.
  open()->setInt("Sound", 1);
  EXPECT_EQ(open()->getInt("Sound"), 1);
  EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(DamageTest, WriteAheadLogMovesWithItsFile) {
  const std::string wal = randomBytes(5000, 3);
  writeBytes(file(), randomBytes(4096, 5));
  // += appends to the name without a separator, giving settings.db-wal, the name SQLite looks for
  // beside settings.db.
  writeBytes(fs::path(file()) += "-wal", wal);
  open();
  const auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_EQ(moved.size(), 2u);
  // Picks the log by its ending, so the order of the two moved files does not matter.
  const fs::path movedWal = moved[0].string().ends_with("-wal") ? moved[0] : moved[1];
  EXPECT_EQ(readBytes(movedWal), wal);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DamageTest, LaterDamageNeverOverwritesAnEarlierCopy) {
  writeBytes(file(), randomBytes(4096, 1));
  open();
  writeBytes(file(), randomBytes(4096, 2));
  open();
  const auto moved = filesStartingWith("settings.db.corrupt-");
  ASSERT_EQ(moved.size(), 2u);
  // Different seeds give different bytes, so equal copies would mean that one had been lost.
  EXPECT_NE(readBytes(moved[0]), readBytes(moved[1]));
}

// Another program holding the file locked is no damage: the file stays where it is.
TEST_F(DamageTest, LockedFileIsLeftAlone) {
  open()->setInt("Sound", 1);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
  // The open exclusive transaction keeps the lock until the holder is closed further down.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);

  auto store = open();
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->getInt("Sound"), 1) << "what the file holds is read past the lock";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("locked by another program"), std::string::npos) << log[0];
  EXPECT_TRUE(filesStartingWith("settings.db.corrupt-").empty());

  // Once the lock is gone, the change made meanwhile is saved.
  store->setInt("Level0", 1);
  // One changed key is still waiting for the file, and flush returns that count.
  EXPECT_EQ(store->flush(), 1u);
  // Closing the connection rolls back its open transaction and so frees the lock.
  sqlite3_close(holder);
  EXPECT_EQ(store->flush(), 0u);
  // Closed before the file is opened again, so the values below cannot come from this store's
  // memory.
  store.reset();
  log.clear();
  EXPECT_EQ(open()->getInt("Sound"), 1);
  EXPECT_EQ(open()->getInt("Level0"), 1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace rc::test
