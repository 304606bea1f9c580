#pragma once
// A straight line from Start to End.

#include <tuple>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksLine : public TGksFieldShape<TGksLine> {
 public:
  static constexpr const char* XmlClass = "Line";

  TPoint2D Start;  // <Start>
  TPoint2D End;    // <End>

  TGksLine() = default;
  TGksLine(const TPoint2D& AStart, const TPoint2D& AEnd) : Start(AStart), End(AEnd) {}

  void Move(const TPoint2D& AVector) override;
  void Transform(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override;
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  TPoint2D StartPoint() const override { return Start; }
  TPoint2D EndPoint() const override { return End; }

  static auto Fields() {
    return std::make_tuple(PointField("Start", &TGksLine::Start), PointField("End", &TGksLine::End));
  }
};

}  // namespace host::shapes