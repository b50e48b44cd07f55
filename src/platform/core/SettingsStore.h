#pragma once
// The persisted store of signed 32-bit integers under case-sensitive keys.
// An absent key reads 0. A write returns only once it is durable.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace rc {

class SettingsStore {
 public:
  using WriteObserver = std::function<void(const std::string& key, int32_t value)>;

  virtual ~SettingsStore() = default;
  virtual int32_t getInt(const std::string& key) const = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual bool hasKey(const std::string& key) const = 0;
  // Tries once more to save every change still held only in memory; returns how many changed
  // settings remain unsaved (lost if the run ends now). A store that keeps nothing says 0.
  virtual size_t flush() { return 0; }

  // The engine traces every write through this; at most one observer.
  void observeWrites(WriteObserver observer) { observer_ = std::move(observer); }
  // Goes up whenever a value may have changed, so readers that derive state from many keys
  // (input bindings, the touch layout) rebuild it only then. No two stores of the process share
  // a revision, so a reader may key what it keeps on the revision alone.
  uint64_t revision() const { return revision_; }

 protected:
  void notifyWrite(const std::string& key, int32_t value) {
    revision_ = nextRevision();
    if (observer_) observer_(key, value);
  }
  // Values changed without a write of this process (another file was read in).
  void valuesReplaced() { revision_ = nextRevision(); }

 private:
  static uint64_t nextRevision() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  WriteObserver observer_;
  uint64_t revision_ = nextRevision();
};

// Keeps values for one run only: tests and `--store :memory:`.
class MemoryStore final : public SettingsStore {
 public:
  int32_t getInt(const std::string& key) const override {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  void setInt(const std::string& key, int32_t value) override {
    values_[key] = value;
    notifyWrite(key, value);
  }
  bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }

 private:
  std::unordered_map<std::string, int32_t> values_;
};

}  // namespace rc
