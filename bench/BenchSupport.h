#pragma once
// Registration shared by the benchmark executables: every figure is
// registered once per side, "<figure>/ours" and "<figure>/<peer>", and of
// repeated runs the fastest counts (on a shared machine the least disturbed
// run is the fairest figure); bench/ratios.py prints each pair as a ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

inline double Fastest(const std::vector<double>& AValues) {
  return *std::min_element(AValues.begin(), AValues.end());
}

template <class Function>
benchmark::internal::Benchmark* Register(const std::string& AName, Function AFunction) {
  return benchmark::RegisterBenchmark(AName.c_str(), AFunction)->ComputeStatistics("min", Fastest);
}

// The main of a benchmark executable: registers its figures with ARegisterAll,
// then runs what the command line selects.
inline int RunBenchmarks(int AArgc, char** AArgv, void (*ARegisterAll)()) {
  ARegisterAll();
  benchmark::Initialize(&AArgc, AArgv);
  if (benchmark::ReportUnrecognizedArguments(AArgc, AArgv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
