#pragma once
// A circular arc, counter-clockwise from StartAngle to EndAngle.

#include <memory>
#include <tuple>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksArc : public TGksFieldShape<TGksArc> {
 public:
  static constexpr const char* XmlClass = "Arc";

  TPoint2D Center;          // <Center>
  double Radius = 0.0;      // "Radius"
  double StartAngle = 0.0;  // "StartAngle", radians
  double EndAngle = 0.0;    // "EndAngle", radians; equal angles make a full turn

  // The arc as a value: its sweep lies in (0, 2*pi].
  TArc2D Geometry() const;

  void Move(const TPoint2D& AVector) override { Center += AVector; }
  // A mirror reverses the direction, so the images of the end angles swap.
  void Transform(const TMatrix2D& AMatrix) override;
  // Under a transform that does not keep circles: an open polyline.
  std::unique_ptr<TGksShape> TransformOrReplace(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override { return Geometry().Bounds(); }
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  // Arcs of more than half a turn give two edges, so no bulge exceeds 1.
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  TPoint2D StartPoint() const override { return Geometry().StartPoint(); }
  TPoint2D EndPoint() const override { return Geometry().EndPoint(); }

  static auto Fields() {
    return std::make_tuple(PointField("Center", &TGksArc::Center), AttrField("Radius", &TGksArc::Radius),
                           AttrField("StartAngle", &TGksArc::StartAngle),
                           AttrField("EndAngle", &TGksArc::EndAngle));
  }
};

// Appends AArc as edges of at most half a turn each.
NESTHOST_API void AppendArcEdges(const TArc2D& AArc, std::vector<TEdge2D>& AEdges);

}  // namespace host::shapes