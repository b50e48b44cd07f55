// Sequence lifecycle and frame overhead, each against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <coroutine>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace {

class Idle : public rc::Script {
 public:
  rc::TimedSequence once() { co_await rc::Wait(0.001); }
  rc::TimedSequence forever() {
    for (;;) co_await rc::Wait(1e9);
  }
  void begin() { startSequence(once()); }
  void park() { startSequence(forever()); }
  static void reflect(rc::ClassInfo<Idle>&) {}
};
RC_SCRIPT(Idle);

// Baseline: a bare coroutine that suspends once and is resumed and destroyed by hand.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};
Bare bareOnce(double* due, const double* now) {
  *due = *now + 0.001;
  co_await std::suspend_always{};
}

void BM_BareCoroutineBaseline(benchmark::State& state) {
  double now = 0.0, due = 0.0;
  for (auto _ : state) {
    Bare b = bareOnce(&due, &now);
    b.h.resume();
    now = due;
    b.h.resume();
    benchmark::DoNotOptimize(b.h.done());
    b.h.destroy();
  }
}
BENCHMARK(BM_BareCoroutineBaseline);

// Start a sequence, let its wait pass, and finish it: includes one engine frame.
void BM_SequenceStartAndFinish(benchmark::State& state) {
  rc::Engine engine;
  auto& idle = engine.createObject("Idle").add<Idle>();
  rc::Engine empty;
  for (auto _ : state) {
    idle.begin();
    engine.step(0.01);
  }
  state.counters["waiting"] = static_cast<double>(engine.waitingSequences());
}
BENCHMARK(BM_SequenceStartAndFinish);

void BM_EmptyFrameBaseline(benchmark::State& state) {
  rc::Engine engine;
  for (auto _ : state) engine.step(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrameBaseline);

// 10,000 objects (one in ten with a script) and 1,000 waiting sequences: waiting costs nothing.
void BM_FrameWithManyObjectsAndWaits(benchmark::State& state) {
  rc::Engine engine;
  std::vector<Idle*> scripts;
  for (int i = 0; i < 10000; ++i) {
    auto& o = engine.createObject("O" + std::to_string(i));
    if (i % 10 == 0) scripts.push_back(&o.add<Idle>());
  }
  for (auto* s : scripts) s->park();
  engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.counters["waiting"] = static_cast<double>(engine.waitingSequences());
}
BENCHMARK(BM_FrameWithManyObjectsAndWaits);

}  // namespace

BENCHMARK_MAIN();
