#pragma once
// Keeps waiting sequences in a heap ordered by due time, so waiting costs nothing per frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Sequence.h"

namespace rc {

class SequenceScheduler {
 public:
  // Called with the sequence's promise when a step ends with an exception.
  using FaultHandler = std::function<void(TimedSequence::promise_type&, std::exception_ptr)>;

  explicit SequenceScheduler(const double* scaledNow) : now_(scaledNow) {}
  ~SequenceScheduler();

  void onFault(FaultHandler handler) { onFault_ = std::move(handler); }
  // Runs the first step now; the sequence then belongs to `owner`.
  void start(Script& owner, TimedSequence sequence);
  // Resumes every sequence whose wait is over, in start order. Waits begun meanwhile are not
  // resumed before the next call.
  void resumeDue();
  // Ends every sequence of the owner (a running step finishes first).
  void cancelOwner(Script& owner);
  // The owner is being destroyed: its sequences end and none refers to it again.
  void ownerGone(Script& owner);
  size_t waiting() const { return heap_.size(); }
  // Ends every waiting sequence without running it (engine teardown).
  void destroyAll();

  // From WaitAwaiter.
  void suspend(TimedSequence::Handle handle, double seconds);

 private:
  void resume(TimedSequence::Handle handle);
  void finish(TimedSequence::Handle handle);
  void push(TimedSequence::promise_type* p);
  void removeAt(size_t index);
  void siftUp(size_t index);
  void siftDown(size_t index);
  static bool before(const TimedSequence::promise_type* a, const TimedSequence::promise_type* b);

  const double* now_;
  uint64_t nextOrder_ = 1;
  std::vector<TimedSequence::promise_type*> heap_;
  std::vector<TimedSequence::promise_type*> due_;
  FaultHandler onFault_;
};

}  // namespace rc
