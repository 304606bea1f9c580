#include "host/shapes/Coedge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace host::inline shapes {

namespace {

// A uniform grid over the single shape's edge boxes, so each edge of another
// shape is compared with the few edges near it only.
class TEdgeGrid {
 public:
  TEdgeGrid(const std::vector<TEdge2D>& AEdges, double ATol) : FStamp(AEdges.size(), 0) {
    FBoxes.reserve(AEdges.size());
    for (const TEdge2D& e : AEdges) {
      TRect2D box = e.Bounds();
      box.Include({box.Min.X - ATol, box.Min.Y - ATol});
      box.Include({box.Max.X + ATol, box.Max.Y + ATol});
      FBoxes.push_back(box);
      FBounds.Include(box);
    }
    if (FBoxes.empty()) return;
    const double side = std::ceil(std::sqrt(static_cast<double>(FBoxes.size())));
    const double w = FBounds.Width(), h = FBounds.Height(), larger = std::max(w, h);
    FNx = CellsAlong(larger > 0.0 ? side * w / larger : 1.0);
    FNy = CellsAlong(larger > 0.0 ? side * h / larger : 1.0);
    FCellW = w / FNx;
    FCellH = h / FNy;
    // cell c holds FItems[FStart[c] .. FStart[c + 1]), ascending: counted
    // first, then filled, so the grid costs two allocations, not one per cell
    FStart.assign(static_cast<std::size_t>(FNx * FNy) + 1, 0);
    for (const TRect2D& box : FBoxes) ForCells(box, [&](std::size_t c) { ++FStart[c + 1]; });
    for (std::size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
    FItems.resize(FStart.back());
    std::vector<std::size_t> next(FStart.begin(), FStart.end() - 1);
    for (std::size_t i = 0; i < FBoxes.size(); ++i) ForCells(FBoxes[i], [&](std::size_t c) { FItems[next[c]++] = i; });
  }

  // The union of the grown edge boxes: the single shape's bounds grown by
  // the tolerance (growing each box and then uniting them gives the same
  // values as uniting them and growing the union).
  const TRect2D& Bounds() const { return FBounds; }

  // The indexes of the edges whose grown boxes meet ABox, ascending.
  void Query(const TRect2D& ABox, std::vector<std::size_t>& AOut) {
    AOut.clear();
    if (FBoxes.empty() || !FBounds.Intersects(ABox)) return;
    ++FQuery;
    ForCells(ABox, [&](std::size_t c) {
      for (std::size_t k = FStart[c]; k < FStart[c + 1]; ++k) {
        const std::size_t i = FItems[k];
        if (FStamp[i] == FQuery) continue;
        FStamp[i] = FQuery;
        if (FBoxes[i].Intersects(ABox)) AOut.push_back(i);
      }
    });
    std::sort(AOut.begin(), AOut.end());
  }

 private:
  static constexpr int MaxCellsAlong = 64;

  // Geometry beyond the range of doubles (a huge scale) gives infinite or
  // undefined sizes; such values fall into the first cell rather than
  // indexing outside the grid.
  static int CellsAlong(double ACount) {
    if (!(ACount >= 1.0)) return 1;
    return static_cast<int>(std::min(std::ceil(ACount), double{MaxCellsAlong}));
  }

  int Cell(double AValue, double AMin, double ASize, int ACount) const {
    if (!(ASize > 0.0)) return 0;
    const double index = std::floor((AValue - AMin) / ASize);
    if (!(index >= 0.0)) return 0;
    return static_cast<int>(std::min(index, static_cast<double>(ACount - 1)));
  }

  template <class Visit>
  void ForCells(const TRect2D& ABox, Visit AVisit) {
    const int x0 = Cell(ABox.Min.X, FBounds.Min.X, FCellW, FNx);
    const int x1 = Cell(ABox.Max.X, FBounds.Min.X, FCellW, FNx);
    const int y0 = Cell(ABox.Min.Y, FBounds.Min.Y, FCellH, FNy);
    const int y1 = Cell(ABox.Max.Y, FBounds.Min.Y, FCellH, FNy);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) AVisit(static_cast<std::size_t>(y * FNx + x));
  }

  std::vector<TRect2D> FBoxes;
  TRect2D FBounds;
  int FNx = 1, FNy = 1;
  double FCellW = 0.0, FCellH = 0.0;
  std::vector<std::size_t> FStart;
  std::vector<std::size_t> FItems;
  std::vector<unsigned> FStamp;
  unsigned FQuery = 0;
};

// A shared stretch on the first edge: a segment, or an arc when Bulge is set.
struct TShared {
  TPoint2D Start;
  TPoint2D End;
  double Bulge = 0.0;
};

// Two straight edges on one line, overlapping for more than ATol.
void MatchLines(const TEdge2D& A, const TEdge2D& B, double ATol, std::vector<TShared>& AOut) {
  const double length = Distance(A.Start, A.End);
  if (length <= ATol) return;
  const TPoint2D u = (A.End - A.Start) * (1.0 / length);
  const double t0 = Dot(B.Start - A.Start, u), t1 = Dot(B.End - A.Start, u);
  const double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(length, std::max(t0, t1));
  if (hi - lo <= ATol) return;
  // B's points over both ends of the overlap must lie on A's line
  const auto pointOfB = [&](double t) { return B.Start + (B.End - B.Start) * ((t - t0) / (t1 - t0)); };
  if (std::fabs(Cross(u, pointOfB(lo) - A.Start)) > ATol) return;
  if (std::fabs(Cross(u, pointOfB(hi) - A.Start)) > ATol) return;
  AOut.push_back({A.Start + u * lo, A.Start + u * hi, 0.0});
}

// An arc as a counter-clockwise angular range [start, start + sweep].
std::pair<double, double> CounterClockwise(const TArc2D& AArc) {
  if (AArc.Sweep >= 0.0) return {AArc.StartAngle, AArc.Sweep};
  return {AArc.StartAngle + AArc.Sweep, -AArc.Sweep};
}

// Two arc edges on one circle whose angular ranges overlap for an arc length
// of more than ATol.
void MatchArcs(const TEdge2D& A, const TEdge2D& B, double ATol, std::vector<TShared>& AOut) {
  const TArc2D a = A.Arc(), b = B.Arc();
  if (a.Radius <= ATol || Distance(a.Center, b.Center) > ATol || std::fabs(a.Radius - b.Radius) > ATol)
    return;
  const auto [startA, sweepA] = CounterClockwise(a);
  const auto [startB, sweepB] = CounterClockwise(b);
  const double d = NormalizeAngle(startB - startA);
  // B's range relative to A's start, once as it is and once a turn earlier
  for (const double offset : {d, d - TwoPi}) {
    const double lo = std::max(0.0, offset), hi = std::min(sweepA, offset + sweepB);
    if ((hi - lo) * a.Radius <= ATol) continue;
    TArc2D shared = a;
    shared.StartAngle = startA + lo;
    shared.Sweep = hi - lo;
    AOut.push_back({shared.StartPoint(), shared.EndPoint(), BulgeFromSweep(shared.Sweep)});
  }
}

// Appends to AOut the stretches that ASecond's edges AOther share with
// AFirst's edges AOwn (indexed by AGrid, whose bounds are AOwnBounds).
void CompareEdges(const std::vector<TEdge2D>& AOwn, TEdgeGrid& AGrid, const TRect2D& AOwnBounds,
                  const std::vector<TEdge2D>& AOther, double ATol, TGksShape* AFirst, TGksShape* ASecond,
                  std::vector<TCoedgeLineResult>& AOut) {
  std::vector<std::size_t> near;
  std::vector<TShared> shared;
  for (const TEdge2D& edge : AOther) {
    // most edges of a neighbour lie away from the single shape
    if (edge.IsArc() && edge.ClearOf(AOwnBounds)) continue;
    const TRect2D box = edge.Bounds();
    if (!box.Intersects(AOwnBounds)) continue;
    AGrid.Query(box, near);
    for (const std::size_t i : near) {
      if (AOwn[i].IsArc() != edge.IsArc()) continue;
      shared.clear();
      if (edge.IsArc()) MatchArcs(AOwn[i], edge, ATol, shared);
      else MatchLines(AOwn[i], edge, ATol, shared);
      for (const TShared& s : shared) AOut.push_back({AFirst, ASecond, s.Start, s.End, s.Bulge});
    }
  }
}

double EffectiveTolerance(double ATolerance) {
  return ATolerance > 0.0 ? ATolerance : TCoedgeCollector::DefTolerance;
}

}  // namespace

TCoedgeCollector::TCoedgeCollector(std::vector<TGksShape*> AShapes, TGksShape* AShape,
                                   double ATolerance)
    : FShapes(std::move(AShapes)), FShape(AShape), FTolerance(EffectiveTolerance(ATolerance)) {}

void TCoedgeCollector::GenerateData() {
  FResult.clear();
  if (!FShape) return;
  std::vector<TEdge2D> own;
  FShape->GetEdges(own);
  if (own.empty()) return;
  TEdgeGrid grid(own, FTolerance);
  const TRect2D ownBounds = grid.Bounds();

  std::vector<TEdge2D> other;
  for (TGksShape* second : FShapes) {
    if (!second || second == FShape || !second->GetBounds().Intersects(ownBounds)) continue;
    other.clear();
    second->GetEdges(other);
    CompareEdges(own, grid, ownBounds, other, FTolerance, FShape, second, FResult);
  }
}

std::vector<TCoedgeLineResult> TCoedgeCollector::AmongGroup(const std::vector<TGksShape*>& AMembers,
                                                            double ATolerance) {
  const double tol = EffectiveTolerance(ATolerance);
  const std::size_t count = AMembers.size();
  std::vector<TRect2D> bounds(count);
  for (std::size_t k = 0; k < count; ++k)
    if (AMembers[k]) bounds[k] = AMembers[k]->GetBounds();
  // each member's edges, made when first needed
  std::vector<std::vector<TEdge2D>> edges(count);
  std::vector<bool> made(count, false);
  const auto edgesOf = [&](std::size_t k) -> const std::vector<TEdge2D>& {
    if (!made[k]) {
      AMembers[k]->GetEdges(edges[k]);
      made[k] = true;
    }
    return edges[k];
  };

  std::vector<TCoedgeLineResult> result;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    TGksShape* first = AMembers[i];
    if (!first) continue;
    // members whose bounds are apart cannot share an edge
    std::vector<std::size_t> later;
    for (std::size_t j = i + 1; j < count; ++j)
      if (bounds[j].Intersects(bounds[i], tol)) later.push_back(j);
    if (later.empty()) continue;
    const std::vector<TEdge2D>& own = edgesOf(i);
    if (own.empty()) continue;
    TEdgeGrid grid(own, tol);
    const TRect2D ownBounds = grid.Bounds();
    for (const std::size_t j : later) {
      TGksShape* second = AMembers[j];
      if (second == first || !bounds[j].Intersects(ownBounds)) continue;
      CompareEdges(own, grid, ownBounds, edgesOf(j), tol, first, second, result);
    }
  }
  return result;
}

}  // namespace host::shapes