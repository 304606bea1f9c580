#pragma once
// A single line of text. It has no outline to cut; its bounds are an
// estimate (each character 0.6 of the height wide), as the host holds no fonts.

#include <string>
#include <tuple>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksText : public TGksFieldShape<TGksText> {
 public:
  static constexpr const char* XmlClass = "Text";

  TPoint2D InsertPoint;   // <InsertPoint>: the left end of the base line
  double Height = 1.0;    // "Height"
  double Rotation = 0.0;  // "Rotation", radians
  std::string Text;       // "Text", UTF-8

  void Move(const TPoint2D& AVector) override { InsertPoint += AVector; }
  // The text turns with the transform and scales by its length factor; it is
  // never drawn mirrored.
  void Transform(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override;
  std::vector<TPoint2D> Flatten(double) const override { return {}; }
  void GetEdges(std::vector<TEdge2D>&) const override {}
  TPoint2D StartPoint() const override { return InsertPoint; }
  TPoint2D EndPoint() const override { return InsertPoint; }

  static auto Fields() {
    return std::make_tuple(PointField("InsertPoint", &TGksText::InsertPoint),
                           AttrField("Height", &TGksText::Height),
                           AttrField("Rotation", &TGksText::Rotation), AttrField("Text", &TGksText::Text));
  }
};

}  // namespace host::shapes