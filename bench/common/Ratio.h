#pragma once
// Every benchmark result is read against a baseline measured in the same run: this reporter adds
// a counter holding the result's time as a multiple of its baseline's (the baseline itself gets 1).
// Single runs, means and medians are each compared with the baseline's of the same kind.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rc::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Names the baseline a result is compared with, or "" for a result that carries no ratio.
  using BaselineOf = std::function<std::string(const std::string& name)>;

  RatioReporter(std::string counter, BaselineOf baselineOf);
  // One baseline for every result.
  RatioReporter(std::string counter, std::string baseline);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::optional<double> baselineTime(const Run& run) const;
  void flush(bool all);

  std::string counter_;
  BaselineOf baselineOf_;
  std::map<std::pair<std::string, std::string>, double> times_;  // (name, aggregate) -> latest time
  std::deque<std::vector<Run>> pending_;                          // results waiting for a baseline
};

// Initialize, run what the command line picks through `reporter`, shut down; the exit status.
int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter);

}  // namespace rc::bench
