// The shared-edge detector on a group of placed parts, run as the session
// reader runs it (TCoedgeCollector::AmongGroup: each member against the
// later ones), beside a plain comparison of every edge with every edge of
// the same parts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/model/Nest.h"
#include "host/model/NestedPart.h"
#include "host/shapes/Coedge.h"
#include "host/shapes/ShapeTypes.h"

namespace {

constexpr int Columns = 8;
constexpr int Rows = 6;
constexpr int Teeth = 80;  // each part has about 4 * Teeth + 4 edges
constexpr double Width = 100.0;
constexpr double Height = 50.0;

// A part whose straight sides are shared with its left and right neighbours
// and whose top and bottom are combs that touch the parts above and below
// only at points.
std::unique_ptr<host::TGksNestOriginPart> CombPart() {
  auto poly = std::make_unique<host::TGksPolyline>();
  poly->Closed = true;
  const double step = Width / Teeth;
  for (int i = 0; i < Teeth; ++i) {
    poly->Vertices.push_back({{i * step, 0}, 0});
    poly->Vertices.push_back({{i * step + step / 2, 2}, 0});
  }
  poly->Vertices.push_back({{Width, 0}, 0});
  for (int i = Teeth; i > 0; --i) {
    poly->Vertices.push_back({{i * step, Height}, 0});
    poly->Vertices.push_back({{i * step - step / 2, Height - 2}, 0});
  }
  poly->Vertices.push_back({{0, Height}, 0});
  auto part = std::make_unique<host::TGksNestOriginPart>();
  part->GetShapes().Add(std::move(poly));
  return part;
}

struct TGroup {
  std::unique_ptr<host::TGksNestOriginPart> Part = CombPart();
  std::vector<std::unique_ptr<host::TGksShape>> Members;

  TGroup() {
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c)
        Members.push_back(Part->CreateInstance(host::InsertClass<host::TGksNestedPart>(),
                                               {c * Width, r * Height}, 0.0, 1.0, 1.0));
  }
};

void BM_Coedge_Ours(benchmark::State& AState) {
  const TGroup group;
  std::size_t found = 0;
  for (auto _ : AState) {
    std::vector<host::TGksShape*> members;
    for (const auto& member : group.Members) members.push_back(member.get());
    found = host::TCoedgeCollector::AmongGroup(members, 0.0).size();
    benchmark::DoNotOptimize(found);
  }
  AState.counters["Shared"] = static_cast<double>(found);
}

// Two straight edges on one line overlapping for more than ATol.
bool Shared(const host::TEdge2D& A, const host::TEdge2D& B, double ATol) {
  const double length = host::Distance(A.Start, A.End);
  if (length <= ATol) return false;
  const host::TPoint2D u = (A.End - A.Start) * (1.0 / length);
  if (std::fabs(host::Cross(u, B.Start - A.Start)) > ATol || std::fabs(host::Cross(u, B.End - A.Start)) > ATol)
    return false;
  const double t0 = host::Dot(B.Start - A.Start, u), t1 = host::Dot(B.End - A.Start, u);
  return std::min(length, std::max(t0, t1)) - std::max(0.0, std::min(t0, t1)) > ATol;
}

void BM_Coedge_EveryPair(benchmark::State& AState) {
  const TGroup group;
  std::size_t found = 0;
  for (auto _ : AState) {
    found = 0;
    std::vector<std::vector<host::TEdge2D>> edges(group.Members.size());
    for (std::size_t i = 0; i < group.Members.size(); ++i) group.Members[i]->GetEdges(edges[i]);
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
      for (std::size_t j = i + 1; j < edges.size(); ++j)
        for (const host::TEdge2D& a : edges[i])
          for (const host::TEdge2D& b : edges[j]) if (Shared(a, b, 1e-6)) ++found;
    benchmark::DoNotOptimize(found);
  }
  AState.counters["Shared"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_Coedge_Ours)->Name("coedge_group48/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coedge_EveryPair)->Name("coedge_group48/every_pair")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
