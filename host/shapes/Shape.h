#pragma once
// The base of every drawing shape. A shape reads and writes itself as one XML
// element (layout in docs/shape-xml.md), moves, transforms and reports its
// bounds, its outline edges and, for closed contours, its area. Concrete
// shapes: line, arc, circle, polyline with bulges, text and insert
// (host/shapes/ShapeTypes.h).

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "host/core/Object.h"
#include "host/geometry/Geometry.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

// What a closed contour is within its shape list, as TGksShapes::FillInOut finds it.
enum class TContourRole { None = 0, Outer = 1, Inner = 2 };

class NESTHOST_API TGksShape : public TGksObject {
 public:
  TGksShape() = default;
  ~TGksShape() override = default;
  TGksShape(const TGksShape&) = default;
  TGksShape& operator=(const TGksShape&) = default;

  // The class name, also the element name and "Class" attribute written.
  virtual std::string ClassName() const = 0;
  virtual std::unique_ptr<TGksShape> Clone() const = 0;
  // The size of the shape's own record (not what it owns beside it), which
  // a load charges to its model budget (host/core/ModelBudget.h).
  virtual std::size_t RecordBytes() const { return sizeof(TGksShape); }

  virtual void Move(const TPoint2D& AVector) = 0;
  // Transforms the shape in place. A circle or arc under a transform that does
  // not keep circles (non-uniform scale, shear) becomes the circle or arc about
  // the image of its centre whose radius keeps the area factor; use TransformOrReplace
  // (or TGksShapes::Transform) for the exact image.
  virtual void Transform(const TMatrix2D& AMatrix) = 0;
  // Transforms the shape and returns nullptr when its class can hold the
  // result; otherwise leaves the shape as it is and returns its image as a new
  // shape (a polyline within DefChordTol of the true curve).
  virtual std::unique_ptr<TGksShape> TransformOrReplace(const TMatrix2D& AMatrix);
  virtual TRect2D GetBounds() const = 0;

  // True for a contour (circle, closed polyline) that encloses area.
  virtual bool IsClosed() const { return false; }
  // The signed area a closed contour encloses (positive counter-clockwise); 0
  // for open shapes.
  virtual double Area() const { return 0.0; }
  // True when AP lies inside the closed contour (even-odd); false for open shapes.
  virtual bool Contains(const TPoint2D&) const { return false; }
  // The outline as points, arcs split into chords that keep within AChordTol
  // of the arc. Closed shapes do not repeat the first point.
  virtual std::vector<TPoint2D> Flatten(double AChordTol) const = 0;
  // Appends the outline edges in the shape's current coordinates: straight
  // segments and arcs (as bulges); a closed contour includes its closing
  // edge. GetBounds must hold every edge given here (the shared-edge
  // detector skips shapes by their bounds). The default takes the flattened
  // outline.
  virtual void GetEdges(std::vector<TEdge2D>& AEdges) const;
  // Where cutting the shape begins and ends (the same point for a contour).
  virtual TPoint2D StartPoint() const;
  virtual TPoint2D EndPoint() const;

  // Reads the common attributes and the shape's own values from ANode; a
  // value the element does not hold (or holds in a form that does not read)
  // keeps the shape's current value, the class default on a new shape.
  virtual void LoadFromXml(const pugi::xml_node& ANode);
  // Writes the shape into ANode (an element the caller has created).
  virtual void SaveToXml(pugi::xml_node& ANode) const;

  // Adds the name of every block the shape refers to (an insert its block,
  // a composite shape those of what it holds) to ANames. Plain shapes refer
  // to none.
  virtual void AddBlockNames(std::set<std::string>& /*ANames*/) const {}

  // The shape serialised in ANode, chosen by its "Class" attribute (or the
  // element name when that is absent or empty), exact case; nullptr for an
  // unknown class or an empty node.
  static std::unique_ptr<TGksShape> FromXmlNode(const pugi::xml_node& ANode);

  // Common properties. "LayerName", "ColorIdx", "Color", "Active", "Tag".
  std::string LayerName;
  int ColorIndex = 0;
  int Color = 0;
  bool Active = true;
  int Tag = 0;  // the shape's integer setting (docs/shape-xml.md)
  // Set by TGksShapes::FillInOut; not stored in XML.
  TContourRole ContourRole = TContourRole::None;

  bool IsActive() const { return Active; }
  void SetIntSetting(int AValue) { Tag = AValue; }
  int GetIntSetting() const { return Tag; }
};

}  // namespace host::shapes