#pragma once
// A polyline: vertices joined by straight segments or arcs (a vertex's bulge
// shapes the segment that starts at it), open or closed.

#include <memory>
#include <tuple>
#include <vector>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksPolyline : public TGksFieldShape<TGksPolyline> {
 public:
  static constexpr const char* XmlClass = "Polyline";

  std::vector<TBulgeVertex> Vertices;  // <V X Y B>, B omitted when 0
  bool Closed = false;                 // "Closed"

  // The polyline through the image under AMatrix of AArc (a full turn gives a
  // closed polyline), within DefChordTol of the true curve, carrying
  // ASource's common properties.
  static std::unique_ptr<TGksPolyline> ImageOfArc(const TGksShape& ASource, const TArc2D& AArc,
                                                  const TMatrix2D& AMatrix);

  void Move(const TPoint2D& AVector) override;
  // A mirror flips every bulge; a transform that does not keep circles turns
  // the arc segments into chords first.
  void Transform(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override;
  // Closed when so flagged (with two vertices or more), or when the last of
  // three or more vertices lies on the first.
  bool IsClosed() const override;
  double Area() const override;
  bool Contains(const TPoint2D& AP) const override;
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  TPoint2D StartPoint() const override;
  TPoint2D EndPoint() const override;

  void LoadFromXml(const pugi::xml_node& ANode) override;
  void SaveToXml(pugi::xml_node& ANode) const override;

  static auto Fields() { return std::make_tuple(AttrField("Closed", &TGksPolyline::Closed)); }
};

}  // namespace host::shapes