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
  std::vector<Run> withRatio = runs;
  for (Run& run : withRatio) {
    if (run.error_occurred || run.aggregate_name == "stddev" || run.aggregate_name == "cv") continue;
    const std::string name = run.run_name.function_name;
    times_[{name, run.aggregate_name}] = run.GetAdjustedRealTime();
    const std::string baseline = baselineOf_(name);
    if (baseline.empty()) continue;
    auto it = times_.find({baseline, run.aggregate_name});
    if (it != times_.end() && it->second > 0)
      run.counters[counter_] = benchmark::Counter(run.GetAdjustedRealTime() / it->second);
  }
  ConsoleReporter::ReportRuns(withRatio);
}

int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace rc::bench
