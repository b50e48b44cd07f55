#pragma once
// The settings store kept in an SQLite file; reads come from an in-memory copy.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/SettingsStore.h"

namespace rc {

class SqliteStore final : public SettingsStore {
 public:
  using Logger = std::function<void(const std::string& line)>;

  // Always gives a usable store. Only a file SQLite finds damaged is moved aside (and replaced by
  // an empty one). Anything else in the way (not a regular file, read-only, full disk, locked)
  // leaves the file as it is: what can be read is read, changes are kept in memory and saved
  // once the file takes them. Each such event is one line in the log.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Logger log);

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() override;

  int32_t getInt(const std::string& key) const override;
  // Returns once the value is durable in the file. When the file cannot take it the value stays
  // readable in memory, the failure is logged once, and later writes try again to save
  // everything still held.
  void setInt(const std::string& key, int32_t value) override;
  bool hasKey(const std::string& key) const override;
  size_t flush() override;

  // True while the file is open for writing.
  bool persistent() const { return db_ != nullptr; }
  // True when every value written so far is in the file.
  bool saved() const { return persistent() && unsaved_.empty(); }
  const std::filesystem::path& file() const { return file_; }

  struct Connection;  // one open database file; in the .cpp

 private:
  using Values = std::unordered_map<std::string, int32_t>;

  SqliteStore(std::filesystem::path file, Logger log);
  std::unique_ptr<Connection> connect(Values& values, std::string& trouble, bool& busy) const;
  void save(bool evenIfBusy);
  void dropConnection();
  bool writeUnsaved(std::string& error);
  void say(const std::string& line) const;
  // Unsaved keys whose value the file does not already hold: what ending now would lose.
  size_t lost() const;

  std::filesystem::path file_;
  Logger log_;
  Values values_;
  std::unordered_set<std::string> unsaved_;  // keys whose value in memory is not in the file yet
  Values onFile_;                             // what the file held when last read or written
  std::unique_ptr<Connection> db_;
  bool troubled_ = false;  // the current run of trouble is already logged
  // After the file was found locked, play does not wait on it again before this.
  std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace rc
