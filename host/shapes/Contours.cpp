#include "host/shapes/Contours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <limits>
#include <string>

#include "host/core/Exceptions.h"
#include "host/geometry/PointIndex.h"
#include "host/shapes/ShapeCircle.h"
#include "host/shapes/ShapePolyline.h"

namespace host::inline shapes {

namespace {

constexpr std::size_t MaxSamples = 16;

struct TContourInfo {
  std::size_t Index = 0;
  double Area = 0.0;
  TRect2D Bounds;
  bool Sampled = false;
  std::vector<TPoint2D> Samples;  // made when first needed: most contours hold no other
};

TContourInfo DescribeContour(const TGksShape& AShape, std::size_t AIndex) {
  TContourInfo info;
  info.Index = AIndex;
  info.Area = std::fabs(AShape.Area());
  info.Bounds = AShape.GetBounds();
  return info;
}

// The indexes of the samples of an outline of ACount flattened points:
// every (ACount / MaxSamples)-th from the first, at most MaxSamples.
std::vector<std::size_t> SampleIndexes(std::size_t ACount) {
  const std::size_t step = ACount > MaxSamples ? ACount / MaxSamples : 1;
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ACount && out.size() < MaxSamples; i += step) out.push_back(i);
  return out;
}

// Points of the outline AShape.Flatten(DefChordTol) gives, evenly taken
// from it; paths and circles give them without being flattened whole.
const std::vector<TPoint2D>& SamplesOf(const TGksShape& AShape, TContourInfo& AInfo) {
  if (AInfo.Sampled) return AInfo.Samples;
  AInfo.Sampled = true;
  if (const auto* polyline = dynamic_cast<const TGksPolyline*>(&AShape)) {
    std::size_t count = PathFlattenCount(polyline->Vertices, polyline->Closed, DefChordTol);
    // closed by repeating its first vertex: the outline leaves the repeat out
    if (!polyline->Closed && polyline->IsClosed() && count > 0) --count;
    AInfo.Samples = PathFlattenAt(polyline->Vertices, polyline->Closed, DefChordTol, SampleIndexes(count));
  } else if (const auto* circle = dynamic_cast<const TGksCircle*>(&AShape)) {
    const TArc2D arc = circle->Geometry();
    const int chords = arc.ChordCount(DefChordTol);
    for (const std::size_t i : SampleIndexes(static_cast<std::size_t>(chords)))
      AInfo.Samples.push_back(i == 0 ? arc.StartPoint() : arc.ChordPoint(static_cast<int>(i), chords));
  } else {
    const std::vector<TPoint2D> points = AShape.Flatten(DefChordTol);
    for (const std::size_t i : SampleIndexes(points.size())) AInfo.Samples.push_back(points[i]);
  }
  return AInfo.Samples;
}

bool Holds(const TGksShape& AOuter, const TContourInfo& AOuterInfo, const TGksShape& AInnerShape,
           TContourInfo& AInner) {
  if (AOuterInfo.Area <= AInner.Area) return false;
  if (!AOuterInfo.Bounds.ContainsRect(AInner.Bounds, TGeTolerance::DefTol.Tol)) return false;
  const std::vector<TPoint2D>& samples = SamplesOf(AInnerShape, AInner);
  std::size_t inside = 0;
  for (const TPoint2D& p : samples)
    if (AOuter.Contains(p)) ++inside;
  return 2 * inside > samples.size();
}

// Contours by where their bounds lie, on grids of doubling cell sizes: each
// contour is kept on the finest grid whose cells are at least as large as
// its bounds (grown by the tolerance), in the up to four cells those bounds
// touch. Any contour whose bounds hold a point lies in the cell of that point
// on its own grid, so the holders of a contour are among the contours of the
// cells of its centre, one cell per grid. Each cell lists its contours by
// area, smallest first.
class TContourGrid {
 public:
  TContourGrid(const std::vector<TContourInfo>& AContours, double ATol) : FContours(AContours) {
    TRect2D all;
    for (const TContourInfo& c : AContours) all.Include(c.Bounds);
    FOrigin = all.Min;
    const double side = std::max({all.Width(), all.Height(), ATol, 1e-9}) + 2 * ATol;
    // about one finest cell per contour
    const double cells = std::ceil(std::sqrt(static_cast<double>(std::max<std::size_t>(AContours.size(), 1))));
    FFinest = side / cells;
    for (std::size_t i = 0; i < AContours.size(); ++i) {
      const TRect2D& b = AContours[i].Bounds;
      const TPoint2D low{b.Min.X - ATol, b.Min.Y - ATol}, high{b.Max.X + ATol, b.Max.Y + ATol};
      int level = 0;
      while (CellSize(level) < std::max(high.X - low.X, high.Y - low.Y)) ++level;
      const auto [x0, y0] = Cell(level, low);
      const auto [x1, y1] = Cell(level, high);
      for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y) FCells[Key(level, x, y)].push_back(i);
      FLevels = std::max(FLevels, level + 1);
    }
    const auto smaller = [&](std::size_t A, std::size_t B) {
      return AContours[A].Area < AContours[B].Area || (AContours[A].Area == AContours[B].Area && A < B);
    };
    for (auto& [key, list] : FCells) std::sort(list.begin(), list.end(), smaller);
  }

  // Calls AVisit with the contours of each grid's cell at APoint whose area
  // is larger than AArea, smallest first, one grid after another, until it
  // returns true.
  template <class F>
  void ForEachLarger(const TPoint2D& APoint, double AArea, F AVisit) const {
    for (int level = 0; level < FLevels; ++level) {
      const auto [x, y] = Cell(level, APoint);
      const auto cell = FCells.find(Key(level, x, y));
      if (cell == FCells.end()) continue;
      const std::vector<std::size_t>& list = cell->second;
      auto it = std::upper_bound(list.begin(), list.end(), AArea,
                                 [&](double A, std::size_t B) { return A < FContours[B].Area; });
      for (; it != list.end(); ++it)
        if (AVisit(*it)) break;
    }
  }

 private:
  double CellSize(int ALevel) const { return std::ldexp(FFinest, ALevel); }
  std::pair<std::int64_t, std::int64_t> Cell(int ALevel, const TPoint2D& APoint) const {
    const double size = CellSize(ALevel);
    return {static_cast<std::int64_t>(std::floor((APoint.X - FOrigin.X) / size)),
            static_cast<std::int64_t>(std::floor((APoint.Y - FOrigin.Y) / size))};
  }
  static std::uint64_t Key(int ALevel, std::int64_t AX, std::int64_t AY) {
    // cells lie within a few of the grid: 26 bits per coordinate are plenty
    return (static_cast<std::uint64_t>(ALevel) << 52) | ((static_cast<std::uint64_t>(AX) & 0x3FFFFFF) << 26) |
           (static_cast<std::uint64_t>(AY) & 0x3FFFFFF);
  }

  const std::vector<TContourInfo>& FContours;
  TPoint2D FOrigin;
  double FFinest = 1.0;
  int FLevels = 0;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> FCells;
};

}  // namespace

TContourNesting FindContourNesting(const std::vector<const TGksShape*>& AShapes) {
  const std::size_t n = AShapes.size();
  TContourNesting nesting{std::vector<int>(n, -1), std::vector<int>(n, -1)};
  std::vector<TContourInfo> contours;
  for (std::size_t i = 0; i < n; ++i)
    if (AShapes[i] && AShapes[i]->IsActive() && AShapes[i]->IsClosed())
      contours.push_back(DescribeContour(*AShapes[i], i));

  // The holder of a contour is the one of least area (the first in the list
  // among equal areas) that holds it; only contours whose bounds hold the
  // contour's centre can.
  const TContourGrid grid(contours, TGeTolerance::DefTol.Tol);
  for (TContourInfo& inner : contours) {
    const TContourInfo* holder = nullptr;
    const TPoint2D centre{(inner.Bounds.Min.X + inner.Bounds.Max.X) / 2, (inner.Bounds.Min.Y + inner.Bounds.Max.Y) / 2};
    grid.ForEachLarger(centre, inner.Area, [&](std::size_t AOuter) {
      const TContourInfo& outer = contours[AOuter];
      // this grid's later contours are no better than the holder found
      if (holder && (outer.Area > holder->Area || (outer.Area == holder->Area && outer.Index > holder->Index)))
        return true;
      if (&outer == &inner || !Holds(*AShapes[outer.Index], outer, *AShapes[inner.Index], inner)) return false;
      holder = &outer;
      return true;
    });
    if (holder) nesting.Parent[inner.Index] = static_cast<int>(holder->Index);
  }
  // parents have strictly larger areas: from the largest down, each
  // contour's parent has its depth already
  std::vector<const TContourInfo*> byArea;
  byArea.reserve(contours.size());
  for (const TContourInfo& c : contours) byArea.push_back(&c);
  std::sort(byArea.begin(), byArea.end(), [](const TContourInfo* A, const TContourInfo* B) { return A->Area > B->Area; });
  for (const TContourInfo* c : byArea) {
    const int parent = nesting.Parent[c->Index];
    nesting.Depth[c->Index] = parent < 0 ? 0 : nesting.Depth[static_cast<std::size_t>(parent)] + 1;
  }
  return nesting;
}

std::vector<std::size_t> CuttingOrder(const std::vector<const TGksShape*>& AShapes,
                                      const TPoint2D& AFrom, int AMethod, int AOpenShapes,
                                      bool AInnerFirst) {
  if (AMethod != SortNearest && AMethod != SortListOrder)
    throw EParamError("TGksShapes.Sort: unknown method " + std::to_string(AMethod));
  if (AOpenShapes != OpenShapesFirst && AOpenShapes != OpenShapesLast)
    throw EParamError("TGksShapes.Sort: unknown open-shape placement " + std::to_string(AOpenShapes));

  const std::size_t n = AShapes.size();
  const TContourNesting nesting = FindContourNesting(AShapes);
  // group 0 is cut first; inactive shapes (group 2) are not cut at all
  std::vector<int> group(n, 2);
  std::vector<int> heldLeft(n, 0);  // contours a contour holds that are not cut yet
  std::vector<TPoint2D> starts(n), ends(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!AShapes[i] || !AShapes[i]->IsActive()) continue;
    starts[i] = AShapes[i]->StartPoint();
    ends[i] = AShapes[i]->EndPoint();
    const bool contour = nesting.Depth[i] >= 0;
    group[i] = (contour == (AOpenShapes == OpenShapesFirst)) ? 1 : 0;
    if (AInnerFirst && nesting.Parent[i] >= 0) ++heldLeft[static_cast<std::size_t>(nesting.Parent[i])];
  }

  // Within a group the next shape is the ready one (holding nothing uncut)
  // whose start is nearest the head, or the lowest ready one in list order.
  std::vector<std::size_t> order;
  order.reserve(n);
  TPoint2D head = AFrom;
  for (int g = 0; g <= 2; ++g) {
    const bool nearest = g < 2 && AMethod == SortNearest;
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < n; ++i)
      if (group[i] == g) members.push_back(i);
    std::vector<TPoint2D> points;
    if (nearest)
      for (std::size_t i : members) points.push_back(starts[i]);
    // members are numbered by list position, so "lowest number" is "lowest index"
    TPointIndex index(std::move(points));
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    std::vector<std::size_t> member(n, TPointIndex::None);
    for (std::size_t m = 0; m < members.size(); ++m) member[members[m]] = m;
    const auto makeReady = [&](std::size_t AShape) {
      if (nearest) index.SetOn(member[AShape], true);
      else ready.push(AShape);
    };
    for (std::size_t i : members)
      if (heldLeft[i] == 0) makeReady(i);
    for (;;) {
      std::size_t best = n;
      if (nearest) {
        const std::size_t m = index.Nearest(head);
        if (m != TPointIndex::None) {
          best = members[m];
          index.SetOn(m, false);
        }
      } else if (!ready.empty()) {
        best = ready.top();
        ready.pop();
      }
      if (best == n) break;
      order.push_back(best);
      if (g < 2) head = ends[best];
      if (AInnerFirst && nesting.Parent[best] >= 0) {
        const auto parent = static_cast<std::size_t>(nesting.Parent[best]);
        if (--heldLeft[parent] == 0 && group[parent] == g) makeReady(parent);
      }
    }
  }
  return order;
}

}  // namespace host::shapes