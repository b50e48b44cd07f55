#pragma once
// The browser's settings store: values in memory, read from the page's IndexedDB database
// before the game starts (the page loads it ahead of main()). Every write goes to IndexedDB at
// once and is acknowledged when its transaction commits; the page counts the commits
// (roadcrew.storeCommits) and reports a write that fails.
//
// A database the page could not open or read leaves the game on memory for this run: the page
// says why, one log line says so too, and nothing stored is touched or wiped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/SettingsStore.h"

namespace rc {

class IdbStore final : public SettingsStore {
 public:
  using Logger = std::function<void(const std::string& line)>;

  // `database`: the IndexedDB database's name. Always gives a usable store.
  static std::unique_ptr<IdbStore> open(const std::string& database, Logger log);

  int32_t getInt(const std::string& key) const override;
  void setInt(const std::string& key, int32_t value) override;
  bool hasKey(const std::string& key) const override;

  // False when the values last for this run only.
  bool persistent() const { return persistent_; }

 private:
  IdbStore() = default;

  std::unordered_map<std::string, int32_t> values_;
  bool persistent_ = false;
};

}  // namespace rc
