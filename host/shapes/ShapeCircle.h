#pragma once
// A full circle; as a contour it runs counter-clockwise from angle 0.

#include <memory>
#include <tuple>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksCircle : public TGksFieldShape<TGksCircle> {
 public:
  static constexpr const char* XmlClass = "Circle";

  TPoint2D Center;      // <Center>
  double Radius = 0.0;  // "Radius"

  TGksCircle() = default;
  TGksCircle(const TPoint2D& ACenter, double ARadius) : Center(ACenter), Radius(ARadius) {}

  TArc2D Geometry() const { return {Center, Radius, 0.0, TwoPi}; }

  void Move(const TPoint2D& AVector) override { Center += AVector; }
  void Transform(const TMatrix2D& AMatrix) override;
  // Under a transform that does not keep circles: a closed polyline.
  std::unique_ptr<TGksShape> TransformOrReplace(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override;
  bool IsClosed() const override { return true; }
  double Area() const override { return Pi * Radius * Radius; }
  bool Contains(const TPoint2D& AP) const override { return Distance(AP, Center) < Radius; }
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  // Two half circles.
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  TPoint2D StartPoint() const override { return {Center.X + Radius, Center.Y}; }
  TPoint2D EndPoint() const override { return StartPoint(); }

  static auto Fields() {
    return std::make_tuple(PointField("Center", &TGksCircle::Center),
                           AttrField("Radius", &TGksCircle::Radius));
  }
};

}  // namespace host::shapes