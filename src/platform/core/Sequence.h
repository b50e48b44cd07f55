#pragma once
// TimedSequence: a script's resumable step routine, written as a C++20 coroutine.
//
//   rc::TimedSequence Game::Delayman() {
//     co_await rc::Wait(0.5);
//     Rccam->setActive(false);
//     ...
//   }
//   startSequence(Delayman());   // the first step runs inside this call
//
// Waits count scaled seconds, so they stand still at time scale 0. A sequence belongs to the
// script that started it and ends unfinished when the script's object stops being live or its
// scene unloads; a step that has begun always runs to its end.
#include <coroutine>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

namespace rc {

class Script;
class SequenceScheduler;

class TimedSequence {
 public:
  struct promise_type {
    explicit promise_type(const char* function = __builtin_FUNCTION()) : name(function) {}
    TimedSequence get_return_object() {
      return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    const char* name;
    SequenceScheduler* scheduler = nullptr;
    Script* owner = nullptr;
    uint64_t order = 0;       // start order: due sequences resume in this order
    double due = 0.0;         // scaled time at which the wait is over
    size_t heapIndex = SIZE_MAX;
    bool cancelled = false;   // owner stopped being live while a step ran
    bool running = false;
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedSequence(TimedSequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  TimedSequence& operator=(TimedSequence&&) = delete;
  TimedSequence(const TimedSequence&) = delete;
  ~TimedSequence() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit TimedSequence(Handle h) : handle_(h) {}
  Handle handle_;
};

struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle handle);
  void await_resume() const noexcept {}
};

// Suspends the running sequence for this many scaled seconds.
inline WaitAwaiter Wait(double seconds) { return WaitAwaiter{seconds}; }

}  // namespace rc
