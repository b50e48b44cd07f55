#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace rc {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kMemoryOnly = "; settings are kept in memory for this run only";

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

struct DbError {
  int code;
  std::string what;
};

[[noreturn]] void fail(sqlite3* db, int code) { throw DbError{code, sqlite3_errmsg(db)}; }
[[noreturn]] void damaged(std::string what) { throw DbError{SQLITE_CORRUPT, std::move(what)}; }

Stmt prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  Stmt owned(stmt);
  if (rc != SQLITE_OK) fail(db, rc);
  return owned;
}

// True while rows come; throws on an error.
bool step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt), rc);
}

// Runs a statement kept for reuse to its end and leaves it ready for the next run.
void run(sqlite3_stmt* stmt) {
  struct Reset {
    sqlite3_stmt* stmt;
    ~Reset() {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  } reset{stmt};
  while (step(stmt)) {
  }
}

std::string text(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

fs::path withSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// Companions first: SQLite replays a log left beside a new file into it, or deletes it.
constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal", ""};

// Renames the file and its companions to a dated name that is not taken yet.
fs::path moveAside(const fs::path& file, std::error_code& ec) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  fs::path target;
  for (int n = 1;; ++n) {
    target = withSuffix(file, ".corrupt-");
    target += stamp;
    if (n > 1) target += "-" + std::to_string(n);
    bool taken = false;
    for (const char* suffix : kSuffixes) taken = taken || present(withSuffix(target, suffix));
    if (!taken) break;
  }

  std::vector<std::pair<fs::path, fs::path>> moved;
  for (const char* suffix : kSuffixes) {
    const fs::path from = withSuffix(file, suffix);
    if (!present(from)) continue;
    const fs::path to = withSuffix(target, suffix);
    fs::rename(from, to, ec);
    if (ec) {
      std::error_code ignored;
      for (const auto& [back, there] : moved) fs::rename(there, back, ignored);
      return {};
    }
    moved.emplace_back(from, to);
  }
  return target;
}

std::vector<bool> companionsPresent(const fs::path& file) {
  std::vector<bool> found;
  for (const char* suffix : kCompanions) found.push_back(present(withSuffix(file, suffix)));
  return found;
}

// Drops the companions a failed open created itself, so only what was found moves aside.
void removeCompanionsSince(const fs::path& file, const std::vector<bool>& before) {
  for (size_t i = 0; i < before.size(); ++i) {
    std::error_code ignored;
    if (!before[i]) fs::remove(withSuffix(file, kCompanions[i]), ignored);
  }
}

bool isOurLayout(sqlite3* db) {
  Stmt objects = prepare(db, "SELECT type, name FROM sqlite_schema");
  while (step(objects.get())) {
    const std::string type = text(objects.get(), 0);
    const std::string name = text(objects.get(), 1);
    const bool ours = (type == "table" && name == "settings") ||
                      (type == "index" && name == "sqlite_autoindex_settings_1");
    if (!ours) return false;
  }
  Stmt columns = prepare(db, "SELECT name, upper(type), pk FROM pragma_table_info('settings')");
  std::vector<std::string> found;
  while (step(columns.get())) {
    found.push_back(text(columns.get(), 0) + " " + text(columns.get(), 1) + " " +
                    std::to_string(sqlite3_column_int(columns.get(), 2)));
  }
  return found == std::vector<std::string>{"key TEXT 1", "value INTEGER 0"};
}

bool isEmptyDatabase(sqlite3* db) {
  Stmt count = prepare(db, "SELECT count(*) FROM sqlite_schema");
  step(count.get());
  return sqlite3_column_int(count.get(), 0) == 0;
}

}  // namespace

struct SqliteStore::Connection {
  Db db;
  Stmt upsert;
  Stmt begin;
  Stmt commit;
  Stmt rollback;

  bool fileMoved() const {
    int moved = 0;
    return sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
  }
};

namespace {
enum class Fault { damaged, busy, unusable };
}  // namespace

struct SqliteStore::Opened {
  std::unique_ptr<Connection> connection;
  Fault fault = Fault::unusable;
  std::string reason;
};

// Opens and checks the file, creating it when missing; loads its values only when all is well.
SqliteStore::Opened SqliteStore::openChecked(const fs::path& file, Values& values) {
  auto connection = std::make_unique<Connection>();
  const std::vector<bool> companionsBefore = companionsPresent(file);
  try {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection->db.reset(raw);
    if (!raw) throw DbError{SQLITE_NOMEM, "out of memory"};
    if (rc != SQLITE_OK) fail(raw, rc);
    sqlite3* db = raw;
    // Until the file has passed its checks, closing must neither fold the write-ahead log into it
    // nor delete the log: a rejected file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) throw DbError{SQLITE_READONLY, "file is read-only"};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    Stmt check = prepare(db, "PRAGMA quick_check");
    const std::string verdict = step(check.get()) ? text(check.get(), 0) : "no answer";
    if (verdict != "ok") damaged("integrity check: " + verdict);
    check.reset();

    // The check does not look at every byte: a file cut inside its last page passes it.
    Stmt pageSize = prepare(db, "PRAGMA page_size");
    step(pageSize.get());
    const auto pageBytes = static_cast<std::uintmax_t>(sqlite3_column_int64(pageSize.get(), 0));
    std::error_code sizeError;
    const std::uintmax_t fileBytes = fs::file_size(file, sizeError);
    if (!sizeError && pageBytes > 0 && fileBytes % pageBytes != 0)
      damaged("the file ends inside a page");

    const bool fresh = isEmptyDatabase(db);
    Values loaded;
    if (!fresh) {
      if (!isOurLayout(db)) damaged("not a settings table");
      Stmt rows = prepare(db, "SELECT key, value FROM settings");
      while (step(rows.get())) {
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER) {
          damaged("a row is not a text key with a whole-number value");
        }
        const std::string key = text(rows.get(), 0);
        const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
          damaged("'" + key + "' holds " + std::to_string(value) + ", outside the 32-bit range");
        }
        loaded.emplace(key, static_cast<int32_t>(value));
      }
    }

    // synchronous=FULL makes every commit durable; WAL keeps that to one sync of the log.
    run(prepare(db, "PRAGMA journal_mode=WAL").get());
    run(prepare(db, "PRAGMA synchronous=FULL").get());
    if (fresh)
      run(prepare(db, "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER)").get());

    connection->upsert =
        prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    connection->begin = prepare(db, "BEGIN IMMEDIATE");
    connection->commit = prepare(db, "COMMIT");
    connection->rollback = prepare(db, "ROLLBACK");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    values = std::move(loaded);
    return {std::move(connection), {}, {}};
  } catch (const DbError& e) {
    connection.reset();
    removeCompanionsSince(file, companionsBefore);
    const int code = e.code & 0xff;
    const Fault fault = code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Fault::damaged
                        : code == SQLITE_BUSY || code == SQLITE_LOCKED  ? Fault::busy
                                                                        : Fault::unusable;
    return {nullptr, fault, e.what};
  }
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, Logger log) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(file, std::move(log)));
  store->db_ = store->connect(store->values_);
  return store;
}

SqliteStore::SqliteStore(fs::path file, Logger log)
    : file_(std::move(file)), log_(std::move(log)) {}

SqliteStore::~SqliteStore() {
  if (!db_ || unsaved_.empty()) return;
  save();
  if (!unsaved_.empty()) {
    say("settings: " + std::to_string(unsaved_.size()) +
        " changed setting(s) could not be saved to " + file_.string() +
        " before closing and are lost");
  }
}

int32_t SqliteStore::getInt(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool SqliteStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void SqliteStore::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  if (db_) {
    unsaved_.insert(key);
    save();
  }
  notifyWrite(key, value);
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::connect(Values& values) const {
  const std::string where = file_.string();
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    say("settings: cannot create the folder for " + where + " (" + ec.message() + ")" +
        kMemoryOnly);
    return nullptr;
  }

  // SQLite deletes the log of a missing or empty database file; it may hold the only copy.
  std::error_code sizeError;
  const bool noDatabase = !present(file_) || fs::file_size(file_, sizeError) == 0;
  if (noDatabase && present(withSuffix(file_, "-wal"))) {
    const fs::path moved = moveAside(file_, ec);
    if (moved.empty()) {
      say("settings: " + where + "-wal has no database beside it and cannot be moved aside (" +
          ec.message() + ")" + kMemoryOnly);
      return nullptr;
    }
    say("settings: " + where + "-wal had no database beside it; moved it to " + moved.string() +
        "-wal");
  }

  const bool existed = present(file_);
  Opened opened = openChecked(file_, values);
  if (opened.connection) return std::move(opened.connection);
  if (!existed) {
    say("settings: cannot create " + where + " (" + opened.reason + ")" + kMemoryOnly);
    return nullptr;
  }
  if (opened.fault == Fault::busy) {
    say("settings: " + where + " is locked by another program (" + opened.reason +
        "); left it as it is" + kMemoryOnly);
    return nullptr;
  }

  const std::string problem =
      where + (opened.fault == Fault::damaged ? " is damaged (" : " cannot be opened (") +
      opened.reason + ")";
  const fs::path moved = moveAside(file_, ec);
  if (moved.empty()) {
    say("settings: " + problem + " and cannot be moved aside (" + ec.message() +
        "); left it as it is" + kMemoryOnly);
    return nullptr;
  }
  values.clear();
  Opened fresh = openChecked(file_, values);
  if (!fresh.connection) {
    say("settings: " + problem + "; moved it to " + moved.string() +
        " but cannot create a new file (" + fresh.reason + ")" + kMemoryOnly);
    return nullptr;
  }
  say("settings: " + problem + "; moved it to " + moved.string() +
      " and started with empty settings");
  return std::move(fresh.connection);
}

void SqliteStore::save() {
  std::string error;
  if (db_->fileMoved()) {
    if (!reconnect()) return;
  } else if (!writeUnsaved(error)) {
    if (!failing_) {
      say("settings: cannot save to " + file_.string() + " (" + error + "); keeping " +
          std::to_string(unsaved_.size()) +
          " changed setting(s) in memory and retrying with the next write");
      failing_ = true;
    }
    return;
  }
  if (failing_) {
    say("settings: saved the settings held in memory to " + file_.string());
    failing_ = false;
  }
}

// The file was deleted or replaced under us: writing on would only reach the old, unlinked file.
bool SqliteStore::reconnect() {
  db_.reset();
  Values found;
  db_ = connect(found);
  if (!db_) {
    unsaved_.clear();
    return false;
  }
  for (auto& [key, value] : found) values_.try_emplace(key, value);
  for (const auto& [key, value] : values_) unsaved_.insert(key);
  std::string error;
  if (!writeUnsaved(error)) {
    say("settings: " + file_.string() +
        " went missing or was replaced, and the new file cannot be written (" + error +
        "); keeping the settings in memory and retrying with the next write");
    failing_ = true;
    return false;
  }
  say("settings: " + file_.string() +
      " went missing or was replaced; wrote the current settings to it again");
  failing_ = false;
  return true;
}

bool SqliteStore::writeUnsaved(std::string& error) {
  sqlite3* db = db_->db.get();
  try {
    const bool batch = unsaved_.size() > 1;
    if (batch) run(db_->begin.get());
    for (const std::string& key : unsaved_) {
      sqlite3_stmt* upsert = db_->upsert.get();
      sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int64(upsert, 2, values_.at(key));
      run(upsert);
    }
    if (batch) run(db_->commit.get());
    unsaved_.clear();
    return true;
  } catch (const DbError& e) {
    error = e.what;
    if (!sqlite3_get_autocommit(db)) {
      try {
        run(db_->rollback.get());
      } catch (const DbError&) {
        // The next write's BEGIN reports whatever is still wrong.
      }
    }
    return false;
  }
}

void SqliteStore::say(const std::string& line) const {
  if (log_) log_(line);
}

}  // namespace rc
