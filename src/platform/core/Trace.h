#pragma once
// The trace: one JSON object per line for every observable change, in the order it happened:
//   {"frame":151,"t":1.500,"u":1.500,"kind":"active","object":"Level1/Gate","value":true}
// Kinds: active enabled param drag mass kinematic placed text interactable store scene
// timescale volume sound url quit ad log fault control.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

class GameObject;
class Time;

class Trace {
 public:
  using Line = nlohmann::ordered_json;
  using Sink = std::function<void(const Line& line)>;
  // Which lines a sink takes, by kind and the object they are about (nullptr: none); a sink
  // without one takes every line.
  using Wants = std::function<bool(std::string_view kind, const GameObject* object)>;

  explicit Trace(const Time& time) : time_(time) {}
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  bool on() const {
    if (owned_) dropGone();
    return !sinks_.empty() && !muted_;
  }
  // Whether a line of this kind about `object` (nullptr: about no object) goes anywhere; callers
  // check before they gather its fields.
  // Sinks whose owner is gone take nothing; they leave the list in on(), emit() and flush().
  bool on(std::string_view kind, const GameObject* object = nullptr) const {
    if (muted_) return false;
    for (const Entry& e : sinks_)
      if (e.takes(kind, object)) return true;
    return false;
  }
  // The scene loader mutes the trace while it builds staged objects: their first values are
  // not changes anyone observed.
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  void addSink(Sink sink) { sinks_.push_back({std::move(sink), {}, {}, false}); }
  // A sink that goes with `owner` (a scenario runner's recorder), so a process that runs many
  // scenarios on one engine neither keeps their sinks nor builds lines for nobody.
  void addSink(Sink sink, std::weak_ptr<const void> owner, Wants wants = {}) {
    sinks_.push_back({std::move(sink), std::move(wants), std::move(owner), true});
    ++owned_;
  }
  // Writes lines to a file, one per line; returns false when it cannot be opened. The file is
  // written in blocks: at the end of each frame (flush) and when the trace goes away. The first
  // write that fails (a full disk) is reported through `onError` and ends the file's lines.
  bool toFile(const std::string& path, std::function<void(const std::string& line)> onError = {});
  void flush();
  // flush(), then whether every line so far reached the file.
  bool flushFile();

  // `fields` is an object; frame, t, u, kind and object are added in front.
  void emit(std::string_view kind, const GameObject* object, Line fields = Line::object());

 private:
  struct Entry {
    Sink sink;
    Wants wants;
    std::weak_ptr<const void> owner;
    bool owned;
    bool takes(std::string_view kind, const GameObject* object) const {
      if (owned && owner.expired()) return false;
      return !wants || wants(kind, object);
    }
  };
  void dropGone() const;
  class File;

  const Time& time_;
  mutable std::vector<Entry> sinks_;
  mutable size_t owned_ = 0;
  std::shared_ptr<File> file_;
  int emitting_ = 0;
  bool muted_ = false;
};

}  // namespace rc
