#include "host/shapes/ShapeCircle.h"

#include "host/shapes/ShapeArc.h"
#include "host/shapes/ShapePolyline.h"

namespace host::inline shapes {

void TGksCircle::Transform(const TMatrix2D& AMatrix) {
  Center = AMatrix.Apply(Center);
  Radius *= AMatrix.LengthScale();
}

std::unique_ptr<TGksShape> TGksCircle::TransformOrReplace(const TMatrix2D& AMatrix) {
  if (!AMatrix.IsSimilarity()) return TGksPolyline::ImageOfArc(*this, Geometry(), AMatrix);
  Transform(AMatrix);
  return nullptr;
}

TRect2D TGksCircle::GetBounds() const {
  TRect2D r;
  r.Include({Center.X - Radius, Center.Y - Radius});
  r.Include({Center.X + Radius, Center.Y + Radius});
  return r;
}

std::vector<TPoint2D> TGksCircle::Flatten(double AChordTol) const {
  const TArc2D arc = Geometry();
  std::vector<TPoint2D> points{arc.StartPoint()};
  arc.AppendInnerPoints(AChordTol, points);
  return points;
}

void TGksCircle::GetEdges(std::vector<TEdge2D>& AEdges) const { AppendArcEdges(Geometry(), AEdges); }

}  // namespace host::shapes