#pragma once
// The settings store kept in an SQLite file; reads come from an in-memory copy.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/store/SettingsStore.h"

namespace rc {

class SqliteStore final : public SettingsStore {
 public:
  using Logger = std::function<void(const std::string& line)>;

  // Always gives a usable store. A file that cannot be opened or is damaged is moved aside and
  // replaced by an empty one; when no file can be written at all, values live in memory for this
  // run. Each of these events is one line in the log.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Logger log);

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() override;

  int32_t getInt(const std::string& key) const override;
  // Returns once the value is durable in the file. When the file cannot take it (disk full,
  // file gone) the value stays readable in memory, the failure is logged, and the next write
  // tries again to save everything still held.
  void setInt(const std::string& key, int32_t value) override;
  bool hasKey(const std::string& key) const override;

  // False when no file could be created and the values last for this run only.
  bool persistent() const { return db_ != nullptr; }
  // True when every value written so far is in the file.
  bool saved() const { return persistent() && unsaved_.empty(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Connection;
  struct Opened;
  using Values = std::unordered_map<std::string, int32_t>;

  SqliteStore(std::filesystem::path file, Logger log);
  static Opened openChecked(const std::filesystem::path& file, Values& values);
  std::unique_ptr<Connection> connect(Values& values) const;
  void save();
  bool reconnect();
  bool writeUnsaved(std::string& error);
  void say(const std::string& line) const;

  std::filesystem::path file_;
  Logger log_;
  Values values_;
  std::unordered_set<std::string> unsaved_;  // keys whose value in memory is not in the file yet
  std::unique_ptr<Connection> db_;
  bool failing_ = false;  // the current run of failed writes is already logged
};

}  // namespace rc
