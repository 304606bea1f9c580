#include "app/cutting/Contours.h"

#include "host/shapes/ShapeInsert.h"

namespace app::inline cutting {

namespace {

constexpr int MaxInsertDepth = 32;
constexpr long MaxInsertShapes = 1'000'000;

void Collect(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix, double AChordTol, int ADepth,
             long& AShapesLeft, std::vector<TContour>& AOut) {
  if (ADepth > MaxInsertDepth || (ADepth > 0 && (AShapesLeft -= AShapes.GetCount()) < 0)) return;
  std::vector<host::TEdge2D> edges;
  std::vector<host::TBulgeVertex> path;
  for (const auto& s : AShapes) {
    if (!s->IsActive()) continue;
    if (const auto* insert = dynamic_cast<const host::TGksInsert*>(s.get())) {
      if (!insert->BlockShapes) continue;
      host::TMatrix2D m = insert->GetBlockTransform();
      m.Append(AMatrix);
      Collect(*insert->BlockShapes, m, AChordTol, ADepth + 1, AShapesLeft, AOut);
      continue;
    }
    if (!s->IsClosed()) continue;
    edges.clear();
    s->GetEdges(edges);
    if (!AMatrix.IsIdentity()) host::TransformEdges(edges, AMatrix);
    if (edges.empty()) continue;
    TContour c;
    path.clear();
    for (const host::TEdge2D& e : edges) {
      path.push_back({e.Start, e.Bulge});
      c.Length += e.Length();
    }
    c.Points = host::PathFlatten(path, true, AChordTol);
    for (const host::TPoint2D& p : c.Points) c.Bounds.Include(p);
    if (c.Points.size() >= 3) AOut.push_back(std::move(c));
  }
}

}  // namespace

std::vector<TContour> ClosedContours(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix,
                                     double AChordTol) {
  std::vector<TContour> out;
  long left = MaxInsertShapes;
  Collect(AShapes, AMatrix, AChordTol, 0, left, out);
  return out;
}

bool PolygonContains(const std::vector<host::TPoint2D>& APoints, const host::TPoint2D& AP) {
  bool inside = false;
  for (std::size_t i = 0, j = APoints.size() - 1; i < APoints.size(); j = i++) {
    const host::TPoint2D& a = APoints[i];
    const host::TPoint2D& b = APoints[j];
    if ((a.Y > AP.Y) != (b.Y > AP.Y) && AP.X < (b.X - a.X) * (AP.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside;
}

}  // namespace app::cutting
