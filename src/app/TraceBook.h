#pragma once
// The trace lines a scenario's expectations look at, numbered in the order they happened.
// Lines no remaining step can look at any more are dropped, so long runs stay small.
#include <cstddef>
#include <deque>

#include "platform/core/Trace.h"

namespace rc {

class TraceBook {
 public:
  struct Entry {
    size_t seq;
    double u;  // unscaled time of the line
    Trace::Line line;
  };

  void add(const Trace::Line& line);
  // The number the next line will get.
  size_t end() const { return first_ + entries_.size(); }
  size_t begin() const { return first_; }
  // nullptr when `seq` was dropped or has not happened yet.
  const Entry* at(size_t seq) const;
  // Drops the lines earlier than unscaled time `u`.
  void dropBefore(double u);

 private:
  std::deque<Entry> entries_;
  size_t first_ = 0;
};

}  // namespace rc
