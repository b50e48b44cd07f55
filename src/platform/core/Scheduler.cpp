/*
 * Runs scripts' sequences step by step: start() runs the first step, a wait puts the sequence into
 * a binary heap with the earliest due time in front, and resumeDue() takes out and resumes what is
 * due. Each promise stores its heap position, so a waiting sequence can be removed from the middle
 * when its owner ends it. A coroutine must not be destroyed while it runs, so cancelling a running
 * one only marks it, and resume() destroys it once the step returns.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Script.h"
#include "platform/core/Time.h"

namespace rc {

using Promise = TimedSequence::promise_type;
using Handle = TimedSequence::Handle;

void WaitAwaiter::await_suspend(Handle handle) { handle.promise().scheduler->suspend(handle, seconds); }

SequenceScheduler::~SequenceScheduler() { destroyAll(); }

void SequenceScheduler::destroyAll() {
  std::vector<Promise*> all;
  all.swap(heap_);
  for (Promise* p : all) {
    // Takes the handle off the owner's list, because the Script destructor reads the promises of
    // the handles left there.
    if (p->owner) {
      auto& list = p->owner->sequences_;
      list.erase(std::remove(list.begin(), list.end(), Handle::from_promise(*p)), list.end());
    }
    Handle::from_promise(*p).destroy();
  }
}

bool SequenceScheduler::before(const Promise* a, const Promise* b) {
  if (a->due != b->due) return a->due < b->due;
  return a->order < b->order;
}

void SequenceScheduler::start(Script& owner, TimedSequence sequence) {
  Handle h = sequence.release();
  Promise& p = h.promise();
  p.scheduler = this;
  p.owner = &owner;
  p.order = nextOrder_++;
  // Listed with the owner before the first step runs, so that a step which ends its own script
  // finds this sequence and marks it.
  owner.sequences_.push_back(h);
  resume(h);
}

void SequenceScheduler::suspend(Handle handle, double seconds) {
  Promise& p = handle.promise();
  p.due = *now_ + seconds;
  // A cancelled sequence stays out of the heap; resume() sees the mark when control returns and
  // ends it.
  if (!p.cancelled) push(&p);
}

void SequenceScheduler::resume(Handle h) {
  Promise& p = h.promise();
  p.running = true;
  h.resume();
  p.running = false;
  if (p.error) {
    std::exception_ptr e = std::exchange(p.error, nullptr);
    // The handler gets the promise while the frame still exists; finish() destroys both.
    if (onFault_) onFault_(p, e);
    finish(h);
    return;
  }
  if (h.done() || p.cancelled) finish(h);
}

void SequenceScheduler::finish(Handle h) {
  Promise& p = h.promise();
  if (p.heapIndex != SIZE_MAX) removeAt(p.heapIndex);
  if (p.owner) {
    auto& list = p.owner->sequences_;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
  }
  h.destroy();
}

void SequenceScheduler::ownerGone(Script& owner) {
  std::vector<Handle> list;
  list.swap(owner.sequences_);
  for (Handle h : list) {
    Promise& p = h.promise();
    // Cleared so that finish(), now or later, does not touch the list of a script that is being
    // destroyed.
    p.owner = nullptr;
    if (p.running) {
      p.cancelled = true;  // its frame goes when the running step returns
    } else if (p.heapIndex != SIZE_MAX) {
      finish(h);
    } else {
      p.cancelled = true;
    }
  }
}

void SequenceScheduler::resumeDue() {
  due_.clear();
  const double now = *now_;
  while (!heap_.empty() && Time::reached(now, heap_.front()->due)) {
    due_.push_back(heap_.front());
    removeAt(0);
  }
  if (due_.empty()) return;
  // Start order wins over due time: if sequence 2 was due at 1.0 and sequence 5 at 0.9, and both
  // are due now, 2 resumes first.
  std::sort(due_.begin(), due_.end(), [](const Promise* a, const Promise* b) { return a->order < b->order; });
  // A step may cancel a sequence that is due later in this list; such a sequence is marked,
  // so the loop takes a copy and skips what was ended meanwhile.
  std::vector<Promise*> batch;
  // Moved to a local list because a nested call would clear `due_`; the swap at the end gives the
  // storage back for the next frame.
  batch.swap(due_);
  for (Promise* p : batch) {
    if (p->cancelled) {
      finish(Handle::from_promise(*p));
      continue;
    }
    resume(Handle::from_promise(*p));
  }
  batch.clear();
  due_.swap(batch);
}

void SequenceScheduler::cancelOwner(Script& owner) {
  // Copy: finishing edits the owner's list.
  std::vector<Handle> list = owner.sequences_;
  for (Handle h : list) {
    Promise& p = h.promise();
    if (p.running) {
      p.cancelled = true;  // finishes when the running step returns
    } else if (p.heapIndex != SIZE_MAX) {
      finish(h);
    } else {
      p.cancelled = true;  // taken out of the heap for this frame's resume batch
    }
  }
}

void SequenceScheduler::push(Promise* p) {
  p->heapIndex = heap_.size();
  heap_.push_back(p);
  siftUp(p->heapIndex);
}

void SequenceScheduler::removeAt(size_t index) {
  Promise* gone = heap_[index];
  gone->heapIndex = SIZE_MAX;
  Promise* last = heap_.back();
  heap_.pop_back();
  if (index == heap_.size()) return;
  heap_[index] = last;
  last->heapIndex = index;
  // The moved element may belong further down or further up, since it comes from another branch of
  // the heap. At most one of the two sifts moves it.
  siftDown(index);
  siftUp(last->heapIndex);
}

void SequenceScheduler::siftUp(size_t i) {
  while (i > 0) {
    size_t parent = (i - 1) / 2;
    if (!before(heap_[i], heap_[parent])) break;
    std::swap(heap_[i], heap_[parent]);
    heap_[i]->heapIndex = i;
    heap_[parent]->heapIndex = parent;
    i = parent;
  }
}

void SequenceScheduler::siftDown(size_t i) {
  for (;;) {
    size_t l = 2 * i + 1, r = l + 1, best = i;
    if (l < heap_.size() && before(heap_[l], heap_[best])) best = l;
    if (r < heap_.size() && before(heap_[r], heap_[best])) best = r;
    if (best == i) return;
    std::swap(heap_[i], heap_[best]);
    heap_[i]->heapIndex = i;
    heap_[best]->heapIndex = best;
    i = best;
  }
}

}  // namespace rc
