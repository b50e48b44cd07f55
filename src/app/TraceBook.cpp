/*
 * Numbers lines by position: first_ grows with each drop, so an entry keeps its seq after older
 * ones leave the front.
 */
#include "app/TraceBook.h"

namespace rc {

void TraceBook::add(const Trace::Line& line) {
  entries_.push_back({end(), line.value("u", 0.0), line});
}

const TraceBook::Entry* TraceBook::at(size_t seq) const {
  if (seq < first_ || seq >= end()) return nullptr;
  return &entries_[seq - first_];
}

void TraceBook::dropBefore(double u) {
  while (!entries_.empty() && entries_.front().u < u) {
    entries_.pop_front();
    ++first_;
  }
}

}  // namespace rc
