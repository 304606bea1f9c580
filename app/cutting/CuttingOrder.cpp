#include "app/cutting/CuttingOrder.h"

#include <algorithm>
#include <limits>

#include "app/cutting/Contours.h"
#include "host/model/PlacedParts.h"

namespace app::inline cutting {

namespace {

// Fine enough to tell which contour lies in which, coarse enough to stay quick.
constexpr double OrderChordTol = 0.1;

struct TItem {
  TContour Contour;
  int Part = -1;
  bool Inner = false;
  int Blockers = 0;            // contours inside this one not cut yet
  std::vector<std::size_t> Enclosing;  // contours this one lies in
  bool Done = false;
};

bool BoundsInside(const host::TRect2D& AInner, const host::TRect2D& AOuter) {
  return AInner.Min.X >= AOuter.Min.X && AInner.Min.Y >= AOuter.Min.Y && AInner.Max.X <= AOuter.Max.X &&
         AInner.Max.Y <= AOuter.Max.Y && (AInner.Width() < AOuter.Width() || AInner.Height() < AOuter.Height());
}

}  // namespace

TCuttingOrder CuttingOrder(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult) {
  TCuttingOrder out;
  std::vector<TItem> items;
  const std::vector<const host::TGksNestedPart*> parts = host::PlacedPartsOf(AResult);
  host::TRect2D plate = AResult.GetPlate() ? AResult.GetPlate()->GetShapes().GetBounds() : host::TRect2D();
  if (plate.Empty) plate = host::LayoutExtents(AResult);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const host::TPlacedGeometry placed = host::PlacedGeometry(*parts[i], &ADocument.Blocks());
    if (!placed.Shapes) continue;
    for (TContour& c : ClosedContours(*placed.Shapes, placed.Matrix, OrderChordTol)) {
      TItem item;
      item.Contour = std::move(c);
      item.Part = static_cast<int>(i);
      items.push_back(std::move(item));
      plate.Include(items.back().Contour.Bounds.Min);
    }
  }
  out.Home = plate.Empty ? host::TPoint2D{} : plate.Min;

  // which contour lies in which: those sorted by their left edge, a contour
  // can only hold the ones that start within its own width
  std::vector<std::size_t> byLeft(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) byLeft[i] = i;
  std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t A, std::size_t B) {
    return items[A].Contour.Bounds.Min.X < items[B].Contour.Bounds.Min.X;
  });
  for (std::size_t k = 0; k < byLeft.size(); ++k) {
    TItem& outer = items[byLeft[k]];
    const host::TRect2D& ob = outer.Contour.Bounds;
    const auto first = std::lower_bound(byLeft.begin(), byLeft.end(), ob.Min.X,
                                        [&](std::size_t A, double X) { return items[A].Contour.Bounds.Min.X < X; });
    for (auto at = first; at != byLeft.end() && items[*at].Contour.Bounds.Min.X <= ob.Max.X; ++at) {
      if (*at == byLeft[k]) continue;
      TItem& inner = items[*at];
      if (!BoundsInside(inner.Contour.Bounds, ob) || !PolygonContains(outer.Contour.Points, inner.Contour.Points[0]))
        continue;
      ++outer.Blockers;
      inner.Enclosing.push_back(byLeft[k]);
      if (inner.Part == outer.Part) inner.Inner = true;
    }
  }

  // of the contours nothing blocks, the nearest next
  host::TPoint2D at = out.Home;
  for (std::size_t n = 0; n < items.size(); ++n) {
    std::size_t best = items.size();
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const TItem& c = items[i];
      if (c.Done || c.Blockers > 0) continue;
      const double d = host::Distance(at, c.Contour.Points[0]);
      if (d < nearest) {
        nearest = d;
        best = i;
      }
    }
    if (best == items.size()) break;  // only a cycle of containment is left, which polygons cannot form
    TItem& c = items[best];
    c.Done = true;
    for (const std::size_t e : c.Enclosing) --items[e].Blockers;
    out.RapidLength += nearest;
    at = c.Contour.Points[0];
    out.Steps.push_back({c.Part, c.Inner, at, at, c.Contour.Length});
  }

  // the cut-up lines part the used plate from its remnant once the parts are out
  std::vector<host::TEdge2D> edges;
  for (const host::TGksShape* s : host::PlainShapesOf(AResult)) {
    if (!s->IsActive() || s->LayerName != "PlateCutUpLine") continue;
    edges.clear();
    s->GetEdges(edges);
    if (edges.empty()) continue;
    TCutStep step;
    step.Pierce = edges.front().Start;
    step.End = edges.back().End;
    if (host::Distance(at, step.End) < host::Distance(at, step.Pierce)) std::swap(step.Pierce, step.End);
    for (const host::TEdge2D& e : edges) step.Length += e.Length();
    out.RapidLength += host::Distance(at, step.Pierce);
    at = step.End;
    out.Steps.push_back(step);
  }
  return out;
}

}  // namespace app::cutting
