#pragma once
// Registration shared by the benchmark executables: every figure is
// registered once per side, "<figure>/ours" and "<figure>/<peer>"; of
// repeated runs the median counts (on a shared machine the fastest run is
// the luckiest, not the typical one). bench/ratios.py prints each pair as the
// ratio of our time to the peer's, beside the figure's goal.

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

template <class Function>
benchmark::internal::Benchmark* Register(const std::string& AName, Function AFunction) {
  return benchmark::RegisterBenchmark(AName.c_str(), AFunction);
}

// The most our time may be as a multiple of the peer's, set on the "ours"
// side of a figure; ratios.py prints it and whether the figure meets it.
inline void SetGoal(benchmark::State& AState, double AGoal) { AState.counters["Goal"] = AGoal; }

// Marks a side whose work runs on several threads: its wall time counts, not
// the CPU time of the thread that waits for the others.
inline void CountWallTime(benchmark::State& AState) { AState.counters["WallTime"] = 1; }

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
