#include "Ratio.h"

#include <unistd.h>

namespace rc::bench {

RatioReporter::RatioReporter(std::string counter, BaselineOf baselineOf)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      counter_(std::move(counter)),
      baselineOf_(std::move(baselineOf)) {}

RatioReporter::RatioReporter(std::string counter, std::string baseline)
    : RatioReporter(std::move(counter), [baseline](const std::string&) { return baseline; }) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs)
    if (!run.error_occurred && run.aggregate_name != "stddev" && run.aggregate_name != "cv")
      times_[{run.run_name.function_name, run.aggregate_name}] = run.GetAdjustedRealTime();
  pending_.push_back(runs);
  flush(false);
}

void RatioReporter::Finalize() {
  flush(true);
  ConsoleReporter::Finalize();
}

// Whether the run's baseline, if it has one, has been measured.
bool RatioReporter::ready(const Run& run) const {
  if (run.error_occurred || run.aggregate_name == "stddev" || run.aggregate_name == "cv") return true;
  const std::string baseline = baselineOf_(run.run_name.function_name);
  return baseline.empty() || times_.count({baseline, run.aggregate_name}) > 0;
}

// Prints the waiting results in their order, each as soon as its baseline is known: with
// interleaved repetitions a result may come before its baseline's.
void RatioReporter::flush(bool all) {
  while (!pending_.empty()) {
    std::vector<Run>& runs = pending_.front();
    if (!all)
      for (const Run& run : runs)
        if (!ready(run)) return;
    for (Run& run : runs) {
      if (run.error_occurred || run.aggregate_name == "stddev" || run.aggregate_name == "cv") continue;
      const std::string baseline = baselineOf_(run.run_name.function_name);
      if (baseline.empty()) continue;
      auto it = times_.find({baseline, run.aggregate_name});
      if (it != times_.end() && it->second > 0)
        run.counters[counter_] = benchmark::Counter(run.GetAdjustedRealTime() / it->second);
    }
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
