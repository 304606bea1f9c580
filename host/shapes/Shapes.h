#pragma once
// Room host/shapes: the drawing entities (line, arc, circle, polyline with
// bulges, text, insert), each reading and writing itself as XML, their
// lists, and what is computed from them: enclosed areas, closed contours and
// the shared-edge detector. It uses host/core, host/geometry and host/text.
//
// A list of shapes (a portion's geometry, a block's content).

#include <functional>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "host/core/Object.h"
#include "host/shapes/Shape.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class NESTHOST_API TGksShapes : public TGksDictionary<TGksShape> {
 public:
  TGksShapes() = default;
  TGksShapes(const TGksShapes& AOther) { Assign(AOther); }
  TGksShapes& operator=(const TGksShapes& AOther) {
    if (this != &AOther) Assign(AOther);
    return *this;
  }
  TGksShapes(TGksShapes&&) noexcept = default;
  TGksShapes& operator=(TGksShapes&&) noexcept = default;

  TGksShape* GetShape(int AIndex) const { return Get(AIndex); }
  // Replaces the content with copies of AOther's shapes.
  void Assign(const TGksShapes& AOther);
  // Appends copies of all shapes to ATarget, which is emptied first when
  // AClearFirst is set. The list holds nothing but its shapes; composite
  // shapes copy what they hold themselves. Copying a list into itself with
  // AClearFirst leaves it as it is; without, it doubles it.
  void CopyShapesAndNodesTo(TGksShapes& ATarget, bool AClearFirst) const;

  // Charges the open model budget (host/core/ModelBudget.h) what a copy of
  // the list takes: each shape's record and the vertices of each polyline.
  void ChargeCopy() const;

  // Number of active shapes.
  int GetCountActive() const;
  void Move(const TPoint2D& AVector);
  // Transforms every shape; a circle or arc that a transform turns into an
  // ellipse is replaced by its polyline image.
  void Transform(const TMatrix2D& AMatrix);
  TRect2D GetBounds() const;
  // Appends the edges of every shape, in list order.
  void GetEdges(std::vector<TEdge2D>& AEdges) const;

  // Marks every active closed contour outer or inner by how many others hold
  // it (even: outer, odd: inner); every other shape gets no role.
  void FillInOut();
  // Puts the shapes in cutting order (host/shapes/Contours.h): AMethod SortNearest or
  // SortListOrder, AOpenShapes OpenShapesFirst or OpenShapesLast, AInnerFirst
  // to cut every contour only after those it holds. Raises EParamError for an
  // unknown method or placement.
  void Sort(const TPoint2D& AFrom, int AMethod, int AOpenShapes, bool AInnerFirst);

  // Appends the shapes of every child element of ANode that reads as a shape;
  // an empty ANode (no element) adds nothing.
  void LoadFromXml(const pugi::xml_node& ANode);
  // Appends one child element per shape to ANode.
  void SaveToXml(pugi::xml_node& ANode) const;

  // The same, calling AEach with every shape and its element once it is read
  // or written, for owners that store more about a shape than it stores itself.
  using TReadEach = std::function<void(TGksShape&, const pugi::xml_node&)>;
  using TWriteEach = std::function<void(const TGksShape&, pugi::xml_node&)>;
  void LoadFromXml(const pugi::xml_node& ANode, const TReadEach& AEach);
  void SaveToXml(pugi::xml_node& ANode, const TWriteEach& AEach) const;

 private:
  std::vector<const TGksShape*> ShapePointers() const;
};

}  // namespace host::shapes