// The contour join of a DXF template on inputs that once took quadratic
// time: one line placed a million times on itself (an array with no
// spacing), and a grid of squares whose corners meet four lines each; each
// beside a sort of the same pieces' end points, the n log n floor of any
// join that finds the ends that meet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/jobs/ContourJoin.h"
#include "host/shapes/ShapeTypes.h"

namespace {

host::TGksShapes Coincident(int ACount) {
  host::TGksShapes shapes;
  for (int i = 0; i < ACount; ++i) shapes.Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{10, 0}));
  return shapes;
}

// ASide x ASide squares of side 10 drawn as lines, each shared edge once.
host::TGksShapes Grid(int ASide) {
  host::TGksShapes shapes;
  for (int i = 0; i <= ASide; ++i)
    for (int j = 0; j < ASide; ++j) {
      shapes.Add(std::make_unique<host::TGksLine>(host::TPoint2D{10.0 * j, 10.0 * i}, host::TPoint2D{10.0 * j + 10, 10.0 * i}));
      shapes.Add(std::make_unique<host::TGksLine>(host::TPoint2D{10.0 * i, 10.0 * j}, host::TPoint2D{10.0 * i, 10.0 * j + 10}));
    }
  return shapes;
}

void Join(benchmark::State& AState, const host::TGksShapes& AShapes) {
  std::size_t made = 0;
  for (auto _ : AState) {
    host::TGksShapes out;
    host::jobs::JoinOpenContours(AShapes, host::jobs::DxfJoinTolerance, out, host::jobs::DxfHealTolerance);
    made = static_cast<std::size_t>(out.GetCount());
    benchmark::DoNotOptimize(made);
  }
  AState.counters["Shapes"] = static_cast<double>(made);
}

void SortEnds(benchmark::State& AState, const host::TGksShapes& AShapes) {
  for (auto _ : AState) {
    std::vector<host::TPoint2D> ends;
    for (const auto& s : AShapes) {
      ends.push_back(s->StartPoint());
      ends.push_back(s->EndPoint());
    }
    std::sort(ends.begin(), ends.end(), [](const host::TPoint2D& a, const host::TPoint2D& b) {
      return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    benchmark::DoNotOptimize(ends.data());
  }
}

void BM_Coincident_Ours(benchmark::State& AState) { Join(AState, Coincident(999000)); }
void BM_Coincident_Sort(benchmark::State& AState) { SortEnds(AState, Coincident(999000)); }
void BM_Grid_Ours(benchmark::State& AState) { Join(AState, Grid(200)); }
void BM_Grid_Sort(benchmark::State& AState) { SortEnds(AState, Grid(200)); }

}  // namespace

BENCHMARK(BM_Coincident_Ours)->Name("join_one_line_999000_times/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coincident_Sort)->Name("join_one_line_999000_times/sort_ends")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_Ours)->Name("join_grid_200x200/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_Sort)->Name("join_grid_200x200/sort_ends")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
