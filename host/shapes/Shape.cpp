#include "host/shapes/Shape.h"

#include "host/shapes/ShapeFields.h"

namespace host::inline shapes {

std::unique_ptr<TGksShape> TGksShape::TransformOrReplace(const TMatrix2D& AMatrix) {
  Transform(AMatrix);
  return nullptr;
}

void TGksShape::GetEdges(std::vector<TEdge2D>& AEdges) const {
  const std::vector<TPoint2D> points = Flatten(DefChordTol);
  for (std::size_t i = 1; i < points.size(); ++i) AEdges.push_back({points[i - 1], points[i], 0.0});
  if (IsClosed() && points.size() > 2) AEdges.push_back({points.back(), points.front(), 0.0});
}

TPoint2D TGksShape::StartPoint() const {
  const std::vector<TPoint2D> points = Flatten(DefChordTol);
  return points.empty() ? GetBounds().Min : points.front();
}

TPoint2D TGksShape::EndPoint() const {
  if (IsClosed()) return StartPoint();
  const std::vector<TPoint2D> points = Flatten(DefChordTol);
  return points.empty() ? GetBounds().Min : points.back();
}

void TGksShape::LoadFromXml(const pugi::xml_node& ANode) {
  ReadShapeFields(ANode, *this, CommonShapeFields());
}

void TGksShape::SaveToXml(pugi::xml_node& ANode) const {
  ANode.append_attribute("Class").set_value(ClassName().c_str());
  WriteShapeFields(ANode, *this, CommonShapeFields());
}

}  // namespace host::shapes