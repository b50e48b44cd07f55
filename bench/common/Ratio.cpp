#include "Ratio.h"

#include <unistd.h>

namespace rc::bench {

RatioReporter::RatioReporter(std::string counter, BaselineOf baselineOf)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      counter_(std::move(counter)),
      baselineOf_(std::move(baselineOf)) {}

RatioReporter::RatioReporter(std::string counter, std::string baseline)
    : RatioReporter(std::move(counter), [baseline](const std::string&) { return baseline; }) {}

namespace {
// Spreads carry no ratio, failed runs no time.
bool timed(const benchmark::BenchmarkReporter::Run& run) {
  return !run.error_occurred && run.aggregate_name != "stddev" && run.aggregate_name != "cv";
}
}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs)
    if (timed(run)) times_[{run.run_name.function_name, run.aggregate_name}] = run.GetAdjustedRealTime();
  pending_.push_back(runs);
  flush(false);
}

void RatioReporter::Finalize() {
  flush(true);
  ConsoleReporter::Finalize();
}

// The time of the run's baseline of the same kind; 0 for a run compared with nothing, nothing
// while the baseline has not been measured.
std::optional<double> RatioReporter::baselineTime(const Run& run) const {
  if (!timed(run)) return 0.0;
  const std::string baseline = baselineOf_(run.run_name.function_name);
  if (baseline.empty()) return 0.0;
  auto it = times_.find({baseline, run.aggregate_name});
  if (it == times_.end()) return std::nullopt;
  return it->second;
}

// Prints the waiting results in their order, each as soon as its baseline is known: with
// interleaved repetitions a result may come before its baseline's.
void RatioReporter::flush(bool all) {
  while (!pending_.empty()) {
    std::vector<Run>& runs = pending_.front();
    if (!all)
      for (const Run& run : runs)
        if (!baselineTime(run)) return;
    for (Run& run : runs)
      if (const std::optional<double> base = baselineTime(run); base && *base > 0)
        run.counters[counter_] = benchmark::Counter(run.GetAdjustedRealTime() / *base);
    ConsoleReporter::ReportRuns(runs);
    pending_.pop_front();
  }
}

int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace rc::bench
