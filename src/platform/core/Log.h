#pragma once
// The engine's line log. Lines go to the sinks (stderr in the game, memory in tests) and the trace.
#include <functional>
#include <string>
#include <vector>

namespace rc {

class Log {
 public:
  using Sink = std::function<void(const std::string& line)>;
  void write(const std::string& line);
  void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
  // Keeps every line in memory (tests).
  const std::vector<std::string>& lines() const { return lines_; }
  void keepLines(bool keep) { keep_ = keep; }

 private:
  std::vector<Sink> sinks_;
  std::vector<std::string> lines_;
  bool keep_ = true;
};

}  // namespace rc
