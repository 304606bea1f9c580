#include "host/Contours.h"

#include <cmath>
#include <limits>
#include <string>

#include "host/Exceptions.h"

namespace host {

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

const std::vector<TPoint2D>& SamplesOf(const TGksShape& AShape, TContourInfo& AInfo) {
  if (AInfo.Sampled) return AInfo.Samples;
  AInfo.Sampled = true;
  const std::vector<TPoint2D> points = AShape.Flatten(DefChordTol);
  const std::size_t step = points.size() > MaxSamples ? points.size() / MaxSamples : 1;
  for (std::size_t i = 0; i < points.size() && AInfo.Samples.size() < MaxSamples; i += step)
    AInfo.Samples.push_back(points[i]);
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

}  // namespace

TContourNesting FindContourNesting(const std::vector<const TGksShape*>& AShapes) {
  const std::size_t n = AShapes.size();
  TContourNesting nesting{std::vector<int>(n, -1), std::vector<int>(n, -1)};
  std::vector<TContourInfo> contours;
  for (std::size_t i = 0; i < n; ++i)
    if (AShapes[i] && AShapes[i]->IsActive() && AShapes[i]->IsClosed())
      contours.push_back(DescribeContour(*AShapes[i], i));

  for (TContourInfo& inner : contours) {
    const TContourInfo* holder = nullptr;
    for (const TContourInfo& outer : contours) {
      if (&outer == &inner || (holder && outer.Area >= holder->Area)) continue;
      if (Holds(*AShapes[outer.Index], outer, *AShapes[inner.Index], inner)) holder = &outer;
    }
    if (holder) nesting.Parent[inner.Index] = static_cast<int>(holder->Index);
  }
  // parents have strictly larger areas, so the chains end
  for (const TContourInfo& c : contours) {
    int depth = 0;
    for (int p = nesting.Parent[c.Index]; p >= 0; p = nesting.Parent[static_cast<std::size_t>(p)])
      ++depth;
    nesting.Depth[c.Index] = depth;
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

  std::vector<std::size_t> order;
  order.reserve(n);
  std::vector<bool> done(n, false);
  TPoint2D head = AFrom;
  for (int g = 0; g <= 2; ++g) {
    for (;;) {
      std::size_t best = n;
      double bestDistance = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < n; ++i) {
        if (done[i] || group[i] != g || heldLeft[i] > 0) continue;
        if (g == 2 || AMethod == SortListOrder) {
          best = i;
          break;
        }
        const TPoint2D d = starts[i] - head;
        const double distance = d.X * d.X + d.Y * d.Y;
        if (distance < bestDistance || best == n) {
          best = i;
          bestDistance = distance;
        }
      }
      if (best == n) break;
      done[best] = true;
      order.push_back(best);
      if (g < 2) head = ends[best];
      if (AInnerFirst && nesting.Parent[best] >= 0)
        --heldLeft[static_cast<std::size_t>(nesting.Parent[best])];
    }
  }
  return order;
}

}  // namespace host
