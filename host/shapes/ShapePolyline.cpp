#include "host/shapes/ShapePolyline.h"

#include "host/core/ModelBudget.h"

namespace host::inline shapes {

std::unique_ptr<TGksPolyline> TGksPolyline::ImageOfArc(const TGksShape& ASource, const TArc2D& AArc,
                                                       const TMatrix2D& AMatrix) {
  auto poly = std::make_unique<TGksPolyline>();
  static_cast<TGksShape&>(*poly) = ASource;
  const bool fullTurn = std::fabs(AArc.Sweep) >= TwoPi - 1e-12;
  std::vector<TPoint2D> points{AArc.StartPoint()};
  AArc.AppendInnerPoints(AMatrix.SourceTolerance(DefChordTol), points);
  if (!fullTurn) points.push_back(AArc.EndPoint());
  poly->Closed = fullTurn;
  poly->Vertices.reserve(points.size());
  for (const TPoint2D& p : points) poly->Vertices.push_back({AMatrix.Apply(p), 0.0});
  return poly;
}

void TGksPolyline::Move(const TPoint2D& AVector) {
  for (TBulgeVertex& v : Vertices) v.P += AVector;
}

void TGksPolyline::Transform(const TMatrix2D& AMatrix) {
  if (AMatrix.IsSimilarity()) {
    const bool mirror = AMatrix.Mirrors();
    for (TBulgeVertex& v : Vertices) {
      v.P = AMatrix.Apply(v.P);
      if (mirror) v.Bulge = -v.Bulge;
    }
    return;
  }
  const double tol = AMatrix.SourceTolerance(DefChordTol);
  std::vector<TBulgeVertex> image;
  for (const TPoint2D& p : PathFlatten(Vertices, Closed, tol)) image.push_back({AMatrix.Apply(p), 0.0});
  Vertices = std::move(image);
}

TRect2D TGksPolyline::GetBounds() const { return PathBounds(Vertices, IsClosed()); }

bool TGksPolyline::IsClosed() const {
  if (Closed) return Vertices.size() >= 2;
  return Vertices.size() >= 3 && Vertices.front().P == Vertices.back().P;
}

double TGksPolyline::Area() const { return IsClosed() ? PathArea(Vertices) : 0.0; }

bool TGksPolyline::Contains(const TPoint2D& AP) const {
  return IsClosed() && PathContains(Vertices, AP);
}

std::vector<TPoint2D> TGksPolyline::Flatten(double AChordTol) const {
  std::vector<TPoint2D> points = PathFlatten(Vertices, Closed, AChordTol);
  if (!Closed && IsClosed()) points.pop_back();  // closed by repeating its first vertex
  return points;
}

void TGksPolyline::GetEdges(std::vector<TEdge2D>& AEdges) const {
  PathEdges(Vertices, IsClosed(), AEdges);
}

TPoint2D TGksPolyline::StartPoint() const {
  return Vertices.empty() ? TPoint2D() : Vertices.front().P;
}

TPoint2D TGksPolyline::EndPoint() const {
  if (Vertices.empty()) return TPoint2D();
  return IsClosed() ? Vertices.front().P : Vertices.back().P;
}

void TGksPolyline::LoadFromXml(const pugi::xml_node& ANode) {
  TGksFieldShape::LoadFromXml(ANode);
  // the vertex list is the element's V children; one pass over each one's
  // attributes keeps large drawings fast to read
  Vertices.clear();
  for (pugi::xml_node v = ANode.child("V"); v; v = v.next_sibling("V")) {
    TModelBudget::Charge(sizeof(TBulgeVertex));
    TBulgeVertex vertex;
    for (const pugi::xml_attribute& a : v.attributes()) {
      const char* name = a.name();
      if (name[0] == '\0' || name[1] != '\0') continue;
      if (name[0] == 'X') vertex.P.X = TXmlNodeHelper::ToDouble(a.value(), 0.0);
      else if (name[0] == 'Y') vertex.P.Y = TXmlNodeHelper::ToDouble(a.value(), 0.0);
      else if (name[0] == 'B') vertex.Bulge = TXmlNodeHelper::ToDouble(a.value(), 0.0);
    }
    Vertices.push_back(vertex);
  }
}

void TGksPolyline::SaveToXml(pugi::xml_node& ANode) const {
  TGksFieldShape::SaveToXml(ANode);
  for (const TBulgeVertex& vertex : Vertices) {
    pugi::xml_node v = ANode.append_child("V");
    TXmlNodeHelper::WriteDouble(v, "X", vertex.P.X);
    TXmlNodeHelper::WriteDouble(v, "Y", vertex.P.Y);
    if (vertex.Bulge != 0.0) TXmlNodeHelper::WriteDouble(v, "B", vertex.Bulge);
  }
}

}  // namespace host::shapes