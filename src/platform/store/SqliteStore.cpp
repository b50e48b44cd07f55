#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/Files.h"

namespace fs = std::filesystem;

namespace rc {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr auto kBusyRetry = std::chrono::seconds(10);
constexpr const char* kHeld = "changes are kept in memory until they can be saved";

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

// Only SQLite's own verdict on the contents makes a file damaged; everything else is trouble
// that may pass (permissions, a full disk, another program's lock).
enum class Verdict { ok, damaged, busy, trouble };

Verdict verdictOf(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Verdict::damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Verdict::busy;
    default:
      return Verdict::trouble;
  }
}

[[noreturn]] void fail(sqlite3* db, int code) {
  std::string what = sqlite3_errmsg(db);
  const int sys = sqlite3_system_errno(db);
  if (sys != 0 && verdictOf(code) == Verdict::trouble) what += std::string(": ") + std::strerror(sys);
  throw DbError{code, std::move(what)};
}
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

// UTF-8 whatever encoding the database keeps its text in.
std::string text(sqlite3_stmt* stmt, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

fs::path withSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

bool present(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool known() const { return ino != 0; }
  bool operator==(const FileId&) const = default;
};

FileId regularFileId(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {st.st_dev, st.st_ino};
}

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// Companions first: SQLite replays a log left beside a new file into it, or deletes it.
constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal", ""};

bool renameNew(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without the flag: the name was found free just before.
  return errno == EINVAL && ::rename(from.c_str(), to.c_str()) == 0;
}

// Renames the file and its companions to a dated name that is not taken yet. Only regular files
// move: anything else beside the database stops the move, and nothing is moved.
fs::path moveAside(const fs::path& file, std::string& why) {
  for (const char* suffix : kSuffixes) {
    const fs::path from = withSuffix(file, suffix);
    if (present(from) && !regularFileId(from).known()) {
      why = from.string() + " is not a regular file";
      return {};
    }
  }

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
    if (!renameNew(from, to)) {
      why = std::strerror(errno);
      for (const auto& [back, there] : moved) renameNew(there, back);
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
    const fs::path companion = withSuffix(file, kCompanions[i]);
    if (!before[i] && regularFileId(companion).known()) ::unlink(companion.c_str());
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

void checkIntegrity(sqlite3* db, const fs::path& file) {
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
  if (!sizeError && pageBytes > 0 && fileBytes % pageBytes != 0) damaged("the file ends inside a page");
}

std::unordered_map<std::string, int32_t> loadRows(sqlite3* db) {
  std::unordered_map<std::string, int32_t> loaded;
  Stmt rows = prepare(db, "SELECT key, value FROM settings");
  while (step(rows.get())) {
    if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT || sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER)
      damaged("a row is not a text key with a whole-number value");
    const std::string key = text(rows.get(), 0);
    const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      damaged("'" + key + "' holds " + std::to_string(value) + ", outside the 32-bit range");
    loaded.emplace(key, static_cast<int32_t>(value));
  }
  return loaded;
}

// Another process creating the file at the same moment may hold it: changing the journal mode
// does not wait through the busy handler.
void switchToWal(sqlite3* db) {
  Stmt wal = prepare(db, "PRAGMA journal_mode=WAL");
  for (int waited = 0;; waited += 5) {
    const int rc = sqlite3_step(wal.get());
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    if ((rc & 0xff) != SQLITE_BUSY || waited >= kBusyTimeoutMs) fail(db, rc);
    sqlite3_reset(wal.get());
    sqlite3_sleep(5);
  }
}

// A read that trusts the file not to change and needs nothing written beside it: for a file in
// a folder the game cannot write.
std::string snapshotUri(const fs::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
}

enum class Mode { write, read, snapshot };

}  // namespace

struct SqliteStore::Connection {
  Db db;
  Stmt upsert;
  Stmt begin;
  Stmt commit;
  Stmt rollback;
  fs::path real;   // the database file, symlinks resolved
  FileId wal, shm;  // this connection's own companions, as found once it was open

  bool fileMoved() const {
    int moved = 0;
    return sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
  }
};

namespace {

struct Opened {
  // Open for writing; after a damaged verdict, still open so the caller can tell whether the
  // file it judged is still the one under its name.
  std::unique_ptr<SqliteStore::Connection> connection;
  Verdict verdict = Verdict::trouble;
  std::string reason;
};

// Opens and checks the file; `write` creates it when missing and keeps the connection. Values
// are loaded only when all is well.
template <typename Values>
Opened openFile(const fs::path& file, Mode mode, Values& values) {
  auto connection = std::make_unique<SqliteStore::Connection>();
  connection->real = file;
  try {
    sqlite3* raw = nullptr;
    const std::string name = mode == Mode::snapshot ? snapshotUri(file) : file.string();
    const int flags = mode == Mode::write    ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                      : mode == Mode::read   ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    connection->db.reset(raw);
    if (!raw) throw DbError{SQLITE_NOMEM, "out of memory"};
    if (rc != SQLITE_OK) fail(raw, rc);
    sqlite3* db = raw;
    // Until the file has passed its checks, closing must neither fold the write-ahead log into it
    // nor delete the log: a rejected file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (mode == Mode::write && sqlite3_db_readonly(db, "main") == 1)
      throw DbError{SQLITE_READONLY, "the file is read-only"};

    checkIntegrity(db, file);
    const bool fresh = isEmptyDatabase(db);
    Values loaded;
    if (!fresh) {
      if (!isOurLayout(db)) damaged("not a settings table");
      loaded = loadRows(db);
    }

    if (mode == Mode::write) {
      // synchronous=FULL makes every commit durable; WAL keeps that to one sync of the log.
      switchToWal(db);
      run(prepare(db, "PRAGMA synchronous=FULL").get());
      connection->begin = prepare(db, "BEGIN IMMEDIATE");
      connection->commit = prepare(db, "COMMIT");
      connection->rollback = prepare(db, "ROLLBACK");
      if (fresh) {
        // Another process may be creating the same file at this moment.
        run(connection->begin.get());
        run(prepare(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value INTEGER)").get());
        run(connection->commit.get());
        if (!isOurLayout(db)) damaged("not a settings table");
        loaded = loadRows(db);
      }
      connection->upsert = prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
      connection->wal = regularFileId(withSuffix(file, "-wal"));
      connection->shm = regularFileId(withSuffix(file, "-shm"));
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    } else {
      connection.reset();
    }
    values = std::move(loaded);
    return {std::move(connection), Verdict::ok, {}};
  } catch (const DbError& e) {
    Opened opened{nullptr, verdictOf(e.code), e.what};
    if (opened.verdict == Verdict::damaged) opened.connection = std::move(connection);
    return opened;
  }
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& file, Logger log) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(file, std::move(log)));
  std::string trouble;
  bool busy = false;
  store->db_ = store->connect(store->values_, trouble, busy);
  store->onFile_ = store->values_;
  if (!store->db_) {
    store->say(trouble);
    store->troubled_ = true;
    if (busy) store->retryAt_ = std::chrono::steady_clock::now() + kBusyRetry;
  }
  return store;
}

SqliteStore::SqliteStore(fs::path file, Logger log) : file_(std::move(file)), log_(std::move(log)) {}

SqliteStore::~SqliteStore() {
  if (unsaved_.empty()) return;
  save(true);
  if (const size_t n = lost()) {
    say("settings: " + std::to_string(n) + " changed setting(s) could not be saved to " + file_.string() +
        " before closing and are lost");
  }
}

size_t SqliteStore::lost() const {
  size_t n = 0;
  for (const std::string& key : unsaved_) {
    const auto it = onFile_.find(key);
    n += it == onFile_.end() || it->second != values_.at(key);
  }
  return n;
}

int32_t SqliteStore::getInt(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool SqliteStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void SqliteStore::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  unsaved_.insert(key);
  save(false);
  notifyWrite(key, value);
}

size_t SqliteStore::flush() {
  if (!unsaved_.empty()) save(true);
  return lost();
}

// Gives a connection for writing, or none with the one line that says why (`busy`: the file is
// locked). `values` gets what the file holds, also when it can only be read.
std::unique_ptr<SqliteStore::Connection> SqliteStore::connect(Values& values, std::string& trouble,
                                                              bool& busy) const {
  const std::string where = file_.string();
  const std::string leftAlone = std::string("; left it as it is, ") + kHeld;
  if (std::string what = notRegularFile(file_); !what.empty()) {
    trouble = "settings: " + where + " " + what + leftAlone;
    return nullptr;
  }
  std::error_code ec;
  fs::path real = file_;
  struct stat link {};
  if (::lstat(file_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) real = fs::canonical(file_, ec);
  if (!ec && real.has_parent_path()) fs::create_directories(real.parent_path(), ec);
  if (ec) {
    trouble = "settings: cannot create the folder for " + where + " (" + ec.message() + "); " + kHeld;
    return nullptr;
  }

  // SQLite deletes the log of a missing or empty database file; it may hold the only copy.
  struct stat st {};
  const bool noDatabase = ::stat(real.c_str(), &st) != 0 || st.st_size == 0;
  if (noDatabase && present(withSuffix(real, "-wal"))) {
    std::string why;
    const fs::path moved = moveAside(real, why);
    if (moved.empty()) {
      trouble = "settings: " + where + "-wal has no database beside it and cannot be moved aside (" + why + ")" +
                leftAlone;
      return nullptr;
    }
    say("settings: " + where + "-wal had no database beside it; moved it to " + moved.string() + "-wal");
  }

  const bool existed = present(real);
  // A file judged damaged is moved aside only while it is still the one under the name.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::vector<bool> companionsBefore = companionsPresent(real);
    Opened opened = openFile(real, Mode::write, values);
    if (opened.verdict == Verdict::ok) return std::move(opened.connection);
    if (opened.verdict == Verdict::busy) {
      // The file as it stands on disk, past the lock; judged by nothing but shown to the player.
      busy = true;
      Values read;
      std::string got;
      if (openFile(real, Mode::snapshot, read).verdict == Verdict::ok) {
        values = std::move(read);
        got = "; read its " + std::to_string(values.size()) + " setting(s)";
      }
      trouble = "settings: " + where + " is locked by another program (" + opened.reason + ")" + got + leftAlone;
      return nullptr;
    }
    if (opened.verdict == Verdict::trouble) {
      if (!existed) {
        trouble = "settings: cannot create " + where + " (" + opened.reason + "); " + kHeld;
        return nullptr;
      }
      // Read what can be read: a read-only file, a full disk, a folder the game cannot write.
      // Without a log to replay the file alone holds everything, and reading it so creates
      // nothing beside it (a read-only connection leaves companions that stop later writes).
      Values read;
      std::error_code sizeError;
      const bool logged = fs::file_size(withSuffix(real, "-wal"), sizeError) > 0 && !sizeError;
      Opened reading = openFile(real, logged ? Mode::read : Mode::snapshot, read);
      if (logged && reading.verdict == Verdict::trouble) reading = openFile(real, Mode::snapshot, read);
      if (reading.verdict == Verdict::ok) {
        values = std::move(read);
        trouble = "settings: " + where + " cannot be written (" + opened.reason + "); read its " +
                  std::to_string(values.size()) + " setting(s)" + leftAlone;
      } else if (reading.verdict == Verdict::damaged) {
        trouble = "settings: " + where + " is damaged (" + reading.reason + ") and cannot be written (" +
                  opened.reason + ")" + leftAlone;
      } else {
        busy = reading.verdict == Verdict::busy;
        trouble = "settings: " + where + " cannot be opened (" + opened.reason + ")" + leftAlone;
      }
      return nullptr;
    }

    if (opened.connection && opened.connection->fileMoved()) continue;
    removeCompanionsSince(real, companionsBefore);
    std::string why;
    const fs::path moved = moveAside(real, why);
    opened.connection.reset();
    const std::string problem = where + " is damaged (" + opened.reason + ")";
    if (moved.empty()) {
      trouble = "settings: " + problem + " and cannot be moved aside (" + why + ")" + leftAlone;
      return nullptr;
    }
    values.clear();
    Opened fresh = openFile(real, Mode::write, values);
    if (fresh.verdict != Verdict::ok) {
      trouble = "settings: " + problem + "; moved it to " + moved.string() + " but cannot create a new file (" +
                fresh.reason + "); " + kHeld;
      return nullptr;
    }
    say("settings: " + problem + "; moved it to " + moved.string() + " and started with empty settings");
    return std::move(fresh.connection);
  }
  trouble = "settings: " + where + " keeps being replaced while it is opened" + leftAlone;
  return nullptr;
}

// The file was deleted or replaced under the connection: its log and shared memory beside the
// name are stale, and the next file must not replay them.
void SqliteStore::dropConnection() {
  const std::pair<const char*, FileId> own[] = {{"-wal", db_->wal}, {"-shm", db_->shm}};
  for (const auto& [suffix, id] : own) {
    const fs::path companion = withSuffix(db_->real, suffix);
    if (id.known() && regularFileId(companion) == id) ::unlink(companion.c_str());
  }
  db_.reset();
}

void SqliteStore::save(bool evenIfBusy) {
  enum class Event { none, missing, replaced } event = Event::none;
  if (db_ && db_->fileMoved()) {
    event = present(file_) ? Event::replaced : Event::missing;
    dropConnection();
    if (event == Event::missing)
      for (const auto& entry : values_) unsaved_.insert(entry.first);
  }
  if (!db_) {
    const auto now = std::chrono::steady_clock::now();
    if (!evenIfBusy && now < retryAt_) return;
    Values found;
    std::string trouble;
    bool busy = false;
    db_ = connect(found, trouble, busy);
    if (!db_) {
      if (busy) retryAt_ = now + kBusyRetry;
      if (!troubled_) say(trouble);
      troubled_ = true;
      return;
    }
    onFile_ = found;
    // The file speaks for everything not changed in this run since it was last saved.
    for (const std::string& key : unsaved_) found[key] = values_.at(key);
    values_ = std::move(found);
    valuesReplaced();
  }
  std::string error;
  if (!writeUnsaved(error)) {
    if (!troubled_) {
      say("settings: cannot save to " + file_.string() + " (" + error + "); keeping " +
          std::to_string(unsaved_.size()) + " changed setting(s) in memory and retrying with the next write");
    }
    troubled_ = true;
    return;
  }
  if (event == Event::missing)
    say("settings: " + file_.string() + " went missing; wrote the current settings to it again");
  else if (event == Event::replaced)
    say("settings: " + file_.string() + " was replaced while the game ran; took its settings and saved this run's changes to it");
  else if (troubled_)
    say("settings: saved the settings held in memory to " + file_.string());
  troubled_ = false;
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
    for (const std::string& key : unsaved_) onFile_[key] = values_.at(key);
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
