// Cost of the settings store against raw SQLite with the same durability settings. Each result
// carries `x_raw_insert`: its time divided by the raw INSERT OR REPLACE of the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "Ratio.h"

namespace {

namespace fs = std::filesystem;

// Times one-row writes through plain SQLite and through the settings store, and reads from the
// store. Each benchmark opens its own database file in one scratch directory, made on the first
// call here and removed by main after the runs. Set-up stays outside the timed loops.
fs::path scratchDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "rc_store_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::perror("mkdtemp");
    return fs::path(pattern);
  }();
  return dir;
}

void rawInsert(benchmark::State& state) {
  const fs::path file = scratchDir() / "raw.db";
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value INTEGER)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1,
                     &insert, nullptr);
  const std::string key = "TotalScore";
  int64_t value = 0;
  for (auto _ : state) {
    // The key never changes, so the first pass inserts and later ones replace that row. No
    // transaction is open, so each step commits by itself. SQLITE_STATIC makes no copy, which
    // holds because key outlives the statement.
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, ++value);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    // A statement that has been stepped must be reset before it accepts new bindings.
    sqlite3_reset(insert);
  }
  // Finalized first, because sqlite3_close refuses a connection with live statements.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(rawInsert)->Name("RawSqlite/InsertOrReplace")->UseRealTime();

void storeSetInt(benchmark::State& state) {
  auto store = rc::SqliteStore::open(scratchDir() / "store.db", [&](const std::string& line) {
    state.SkipWithError(line.c_str());
  });
  int32_t value = 0;
  // The value differs on every pass, so no write repeats what is already stored.
  for (auto _ : state) store->setInt("TotalScore", ++value);
}
BENCHMARK(storeSetInt)->Name("SqliteStore/SetInt")->UseRealTime();

void storeGetInt(benchmark::State& state) {
  auto store = rc::SqliteStore::open(scratchDir() / "read.db", {});
  std::vector<std::string> keys;
  for (int i = 0; i < 11; ++i) keys.push_back("Level" + std::to_string(i));
  for (int i = 0; i < 20; ++i) keys.push_back("Vehicle" + std::to_string(i));
  // Fills 11 + 20 = 31 keys with their own indexes, so Vehicle0 holds 11.
  for (size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int32_t>(i));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(keys[next]));
    // Walks the keys in turn: after index 30 it returns to 0.
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
}
BENCHMARK(storeGetInt)->Name("SqliteStore/GetInt")->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  rc::bench::RatioReporter reporter("x_raw_insert", "RawSqlite/InsertOrReplace");
  // The status is kept so that the directory can be removed before returning it.
  const int status = rc::bench::runBenchmarks(argc, argv, reporter);
  std::error_code ignored;
  fs::remove_all(scratchDir(), ignored);
  return status;
}
