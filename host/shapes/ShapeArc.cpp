#include "host/shapes/ShapeArc.h"

#include "host/shapes/ShapePolyline.h"

namespace host::inline shapes {

TArc2D TGksArc::Geometry() const {
  double sweep = NormalizeAngle(EndAngle - StartAngle);
  if (sweep < 1e-12) sweep = TwoPi;
  return {Center, Radius, StartAngle, sweep};
}

void TGksArc::Transform(const TMatrix2D& AMatrix) {
  const double start = AMatrix.MapAngle(StartAngle), end = AMatrix.MapAngle(EndAngle);
  const bool fullTurn = Geometry().Sweep == TwoPi;
  Center = AMatrix.Apply(Center);
  Radius *= AMatrix.LengthScale();
  StartAngle = AMatrix.Mirrors() ? end : start;
  EndAngle = AMatrix.Mirrors() ? start : end;
  if (fullTurn) EndAngle = StartAngle;
}

std::unique_ptr<TGksShape> TGksArc::TransformOrReplace(const TMatrix2D& AMatrix) {
  if (!AMatrix.IsSimilarity()) return TGksPolyline::ImageOfArc(*this, Geometry(), AMatrix);
  Transform(AMatrix);
  return nullptr;
}

std::vector<TPoint2D> TGksArc::Flatten(double AChordTol) const {
  const TArc2D arc = Geometry();
  std::vector<TPoint2D> points{arc.StartPoint()};
  arc.AppendInnerPoints(AChordTol, points);
  points.push_back(arc.EndPoint());
  return points;
}

void AppendArcEdges(const TArc2D& AArc, std::vector<TEdge2D>& AEdges) {
  if (AArc.Radius <= 0.0 || AArc.Sweep == 0.0) return;
  const int pieces = std::fabs(AArc.Sweep) > Pi ? 2 : 1;
  const double step = AArc.Sweep / pieces;
  for (int i = 0; i < pieces; ++i) {
    const double from = AArc.StartAngle + step * i;
    AEdges.push_back({AArc.PointAt(from), AArc.PointAt(from + step), BulgeFromSweep(step)});
  }
}

void TGksArc::GetEdges(std::vector<TEdge2D>& AEdges) const { AppendArcEdges(Geometry(), AEdges); }

}  // namespace host::shapes