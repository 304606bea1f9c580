#include "app/nesting/Outline.h"

#include <algorithm>
#include <cmath>

#include "host/shapes/Contours.h"

namespace app::inline nesting {

namespace {

TRing CounterClockwise(TRing ARing) {
  if (RingArea(ARing) < 0.0) std::reverse(ARing.begin(), ARing.end());
  return ARing;
}

bool HasArcs(const host::TGksShape& AShape) {
  std::vector<host::TEdge2D> edges;
  AShape.GetEdges(edges);
  return std::any_of(edges.begin(), edges.end(), [](const host::TEdge2D& e) { return e.IsArc(); });
}

void AppendPoints(const host::TGksShape& AShape, double AChordTol, std::vector<host::TPoint2D>& APoints) {
  const std::vector<host::TPoint2D> p = AShape.Flatten(AChordTol);
  APoints.insert(APoints.end(), p.begin(), p.end());
}

}  // namespace

double RingArea(const TRing& ARing) {
  double twice = 0.0;
  for (std::size_t i = 0, n = ARing.size(); i < n; ++i) {
    const host::TPoint2D& a = ARing[i];
    const host::TPoint2D& b = ARing[(i + 1) % n];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return twice / 2.0;
}

TRing ConvexHull(std::vector<host::TPoint2D> APoints) {
  std::sort(APoints.begin(), APoints.end(),
            [](const host::TPoint2D& a, const host::TPoint2D& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  if (APoints.size() < 3) return APoints;
  auto cross = [](const host::TPoint2D& o, const host::TPoint2D& a, const host::TPoint2D& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  TRing hull(2 * APoints.size());
  std::size_t k = 0;
  for (const host::TPoint2D& p : APoints) {  // lower chain
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = APoints.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
    while (k >= lower && cross(hull[k - 2], hull[k - 1], APoints[i]) <= 0.0) --k;
    hull[k++] = APoints[i];
  }
  hull.resize(k - 1);
  return hull;
}

namespace {

double DistanceToSegment(const host::TPoint2D& P, const host::TPoint2D& A, const host::TPoint2D& B) {
  const double dx = B.X - A.X, dy = B.Y - A.Y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0.0 ? std::clamp(((P.X - A.X) * dx + (P.Y - A.Y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// Marks the vertices of ARing between AFrom and ATo (exclusive) to keep.
void KeepFarthest(const TRing& ARing, std::size_t AFrom, std::size_t ATo, double ATolerance, std::vector<bool>& AKeep) {
  std::vector<std::pair<std::size_t, std::size_t>> spans{{AFrom, ATo}};
  while (!spans.empty()) {
    const auto [from, to] = spans.back();
    spans.pop_back();
    double farthest = ATolerance;
    std::size_t at = from;
    for (std::size_t i = from + 1; i < to; ++i) {
      const double d = DistanceToSegment(ARing[i], ARing[from], ARing[to % ARing.size()]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (at == from) continue;
    AKeep[at] = true;
    spans.emplace_back(from, at);
    spans.emplace_back(at, to);
  }
}

}  // namespace

TRing Simplified(const TRing& ARing, double ATolerance) {
  const std::size_t n = ARing.size();
  if (n <= 3 || !(ATolerance > 0.0)) return ARing;
  // the ring cut at its first vertex and at the vertex farthest from it
  std::size_t far = 1;
  for (std::size_t i = 1; i < n; ++i)
    if (std::hypot(ARing[i].X - ARing[0].X, ARing[i].Y - ARing[0].Y) >
        std::hypot(ARing[far].X - ARing[0].X, ARing[far].Y - ARing[0].Y))
      far = i;
  std::vector<bool> keep(n, false);
  keep[0] = keep[far] = true;
  KeepFarthest(ARing, 0, far, ATolerance, keep);
  KeepFarthest(ARing, far, n, ATolerance, keep);
  TRing out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(ARing[i]);
  return out.size() >= 3 && std::fabs(RingArea(out)) > 0.0 ? out : ARing;
}

TOutline PartOutline(const host::TGksShapes& AShapes, double AChordTol) {
  std::vector<const host::TGksShape*> shapes;
  for (const auto& s : AShapes)
    if (s->IsActive()) shapes.push_back(s.get());
  const host::TContourNesting nesting = host::FindContourNesting(shapes);

  int outer = -1, outerCount = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if (nesting.Depth[i] == 0) {
      ++outerCount;
      outer = static_cast<int>(i);
    }
  // open shapes (markings) must lie within the one outer contour, else the hull
  bool oneOuter = outerCount == 1;
  const host::TRect2D outerBounds = oneOuter ? shapes[static_cast<std::size_t>(outer)]->GetBounds() : host::TRect2D();
  for (std::size_t i = 0; oneOuter && i < shapes.size(); ++i)
    if (nesting.Depth[i] < 0 && !outerBounds.ContainsRect(shapes[i]->GetBounds(), AChordTol)) oneOuter = false;

  // open lines alone enclose nothing, however close their ends come
  if (outerCount == 0) return {};
  TOutline outline;
  if (oneOuter) {
    outline.Outer = CounterClockwise(shapes[static_cast<std::size_t>(outer)]->Flatten(AChordTol));
    for (std::size_t i = 0; i < shapes.size(); ++i)
      if (nesting.Depth[i] == 1) outline.Holes.push_back(CounterClockwise(shapes[i]->Flatten(AChordTol)));
  } else {
    std::vector<host::TPoint2D> points;
    for (const host::TGksShape* s : shapes) AppendPoints(*s, AChordTol, points);
    outline.Outer = ConvexHull(std::move(points));
  }
  if (outline.Outer.size() < 3 || RingArea(outline.Outer) <= 0.0) return {};
  outline.Area = RingArea(outline.Outer);
  if (std::any_of(shapes.begin(), shapes.end(), [](const host::TGksShape* s) { return HasArcs(*s); }))
    outline.ChordTol = AChordTol;
  for (const TRing& h : outline.Holes) outline.Area -= std::fabs(RingArea(h));
  return outline;
}

}  // namespace app::nesting
