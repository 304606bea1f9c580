#pragma once
// A part placed on a sheet: an insert of a nest part (an origin part, or the
// mirror part of one) with its list of shapes in sheet coordinates. Placed
// parts cut from the same block share its geometry: each holds the block's
// shapes (immutable, in block coordinates) and the matrix that places them,
// and takes a copy of its own only when something changes its shapes.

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

  // The part's shapes, in sheet coordinates: the geometry it is cut with,
  // which follows the part when it is moved or transformed.
  //
  // The mutable list: a part that shares its block's geometry first makes
  // its own copy of the shapes placed on the sheet (copy on write). Only the
  // part's owner may call it, never while other threads read the part.
  TGksShapes& GetShapes();
  // A copy of the shapes, in sheet coordinates. Reading a part that shares
  // its geometry copies nothing else, so any thread may call it.
  TGksShapes GetShapes() const;
  // What the shapes are without copying them: their number, their bounds,
  // and the list the part holds of its own (empty while it shares).
  int GetShapeCount() const;
  TRect2D GetShapesBounds() const;
  const TGksShapes& GetOwnShapes() const { return FShapes; }
  // The block geometry the part shares (block coordinates) and the matrix
  // that places it on the sheet; null and the identity for a part with its
  // own shapes or none. Placed parts whose shared pointers are equal hold
  // the same geometry, so what is computed from it in block coordinates can
  // be computed once for all of them.
  const std::shared_ptr<const TGksShapes>& GetSharedShapes() const { return FSharedShapes; }
  const TMatrix2D& GetSharedMatrix() const { return FSharedMatrix; }
  // Appends ABlockShapes placed by AMatrix to the part's shapes. A part
  // holding no shapes shares ABlockShapes from then on instead of copying
  // them; one that holds some copies them, then transforms all its shapes
  // by AMatrix (what TransformShapes does).
  void AddBlockShapes(std::shared_ptr<const TGksShapes> ABlockShapes, const TMatrix2D& AMatrix);
  // Transforms the shapes only; the placement stays as it is.
  void TransformShapes(const TMatrix2D& AMatrix);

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
  // Gives the part its own copy of the shared shapes, placed on the sheet.
  void OwnShapes();
  // Calls AVisit with each shape in sheet coordinates: the own ones, or a
  // placed copy of each shared one in turn.
  template <class Visit>
  void ForEachShape(Visit AVisit) const;

  TGksNestPart* FOriginPart = nullptr;
  TGksShapes FShapes;  // <Shapes>, the own shapes
  // Or the block geometry shared with other parts (FShapes then empty).
  std::shared_ptr<const TGksShapes> FSharedShapes;
  TMatrix2D FSharedMatrix;
};

}  // namespace host::model