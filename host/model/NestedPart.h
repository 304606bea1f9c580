#pragma once
// A part placed on a sheet: an insert of a nest part (an origin part, or the
// mirror part of one) with its own list of shapes in sheet coordinates.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/shapes/ShapeInsert.h"
#include "host/shapes/Shapes.h"
#include "nesthost/Api.h"

namespace host::inline model {

class TGksNestPart;

class NESTHOST_API TGksNestedPart : public TGksInsert {
 public:
  static constexpr const char* XmlClass = "NestedPart";

  TGksNestedPart() = default;
  ~TGksNestedPart() override;
  TGksNestedPart(const TGksNestedPart&) = default;
  TGksNestedPart& operator=(const TGksNestedPart&) = default;

  std::string ClassName() const override { return XmlClass; }
  std::unique_ptr<TGksShape> Clone() const override;
  std::size_t RecordBytes() const override { return sizeof(TGksNestedPart); }

  // The nest part this is a placed instance of (not owned; the document's
  // part table, or the origin part that owns a mirror part, keeps it alive
  // while the instance exists), or nullptr. Setting it makes the part's
  // shape list the insert's block.
  TGksNestPart* GetOriginPart() const { return FOriginPart; }
  void SetOriginPart(TGksNestPart* APart);
  // True when the part placed is the mirror part of an origin part.
  bool IsMirrored() const;

  const TPoint2D& GetInsertionPoint() const { return InsertPoint; }
  void SetInsertionPoint(const TPoint2D& APoint) { InsertPoint = APoint; }

  // The part's own shapes, in sheet coordinates: the geometry it is cut
  // with, which follows the part when it is moved or transformed.
  TGksShapes& GetShapes() { return FShapes; }
  const TGksShapes& GetShapes() const { return FShapes; }
  // Transforms the own shapes only; the placement stays as it is.
  void TransformShapes(const TMatrix2D& AMatrix) { FShapes.Transform(AMatrix); }

  // Moves and transforms the placement and the own shapes together.
  void Move(const TPoint2D& AVector) override;
  void Transform(const TMatrix2D& AMatrix) override;

  // The outline is the origin part's geometry placed by the block transform;
  // an instance without an origin part (read back from XML) has its own
  // shapes as outline.
  TRect2D GetBounds() const override;
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  void AddBlockNames(std::set<std::string>& ANames) const override;

  // The insert's values; a <Shapes> child replaces the own shapes. Placed
  // parts nested more than 32 levels deep in own shapes are left out.
  void LoadFromXml(const pugi::xml_node& ANode) override;
  void SaveToXml(pugi::xml_node& ANode) const override;

 private:
  TGksNestPart* FOriginPart = nullptr;
  TGksShapes FShapes;  // <Shapes>
};

}  // namespace host::model