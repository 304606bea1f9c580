#include "host/Coedge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace host {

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
    FCells.resize(static_cast<std::size_t>(FNx * FNy));
    for (std::size_t i = 0; i < FBoxes.size(); ++i)
      ForCells(FBoxes[i], [&](std::vector<std::size_t>& cell) { cell.push_back(i); });
  }

  // The indexes of the edges whose grown boxes meet ABox, ascending.
  void Query(const TRect2D& ABox, std::vector<std::size_t>& AOut) {
    AOut.clear();
    if (FBoxes.empty() || !FBounds.Intersects(ABox)) return;
    ++FQuery;
    ForCells(ABox, [&](std::vector<std::size_t>& cell) {
      for (const std::size_t i : cell) {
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
      for (int x = x0; x <= x1; ++x) AVisit(FCells[static_cast<std::size_t>(y * FNx + x)]);
  }

  std::vector<TRect2D> FBoxes;
  TRect2D FBounds;
  int FNx = 1, FNy = 1;
  double FCellW = 0.0, FCellH = 0.0;
  std::vector<std::vector<std::size_t>> FCells;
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

TRect2D Grown(TRect2D ABox, double ATol) {
  if (ABox.Empty) return ABox;
  ABox.Include({ABox.Min.X - ATol, ABox.Min.Y - ATol});
  ABox.Include({ABox.Max.X + ATol, ABox.Max.Y + ATol});
  return ABox;
}

}  // namespace

TCoedgeCollector::TCoedgeCollector(std::vector<TGksShape*> AShapes, TGksShape* AShape,
                                   double ATolerance)
    : FShapes(std::move(AShapes)),
      FShape(AShape),
      FTolerance(ATolerance > 0.0 ? ATolerance : DefTolerance) {}

void TCoedgeCollector::GenerateData() {
  FResult.clear();
  if (!FShape) return;
  std::vector<TEdge2D> own;
  FShape->GetEdges(own);
  if (own.empty()) return;
  TEdgeGrid grid(own, FTolerance);
  TRect2D ownBounds;
  for (const TEdge2D& e : own) ownBounds.Include(e.Bounds());
  ownBounds = Grown(ownBounds, FTolerance);

  std::vector<TEdge2D> other;
  std::vector<std::size_t> near;
  std::vector<TShared> shared;
  for (TGksShape* second : FShapes) {
    if (!second || second == FShape || !second->GetBounds().Intersects(ownBounds)) continue;
    other.clear();
    second->GetEdges(other);
    for (const TEdge2D& edge : other) {
      const TRect2D box = edge.Bounds();
      if (!box.Intersects(ownBounds)) continue;
      grid.Query(box, near);
      for (const std::size_t i : near) {
        if (own[i].IsArc() != edge.IsArc()) continue;
        shared.clear();
        if (edge.IsArc()) MatchArcs(own[i], edge, FTolerance, shared);
        else MatchLines(own[i], edge, FTolerance, shared);
        for (const TShared& s : shared) FResult.push_back({FShape, second, s.Start, s.End, s.Bulge});
      }
    }
  }
}

}  // namespace host
