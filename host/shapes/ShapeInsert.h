#pragma once
// A placed copy of a block: the block's shapes scaled, then rotated, then
// moved to the insert point.

#include <memory>
#include <string>
#include <tuple>

#include "host/shapes/ShapeFields.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

class TGksShapes;

class NESTHOST_API TGksInsert : public TGksFieldShape<TGksInsert> {
 public:
  static constexpr const char* XmlClass = "Insert";

  std::string BlockName;   // <BlockName>
  TPoint2D InsertPoint;    // <InsertPoint>
  double Rotation = 0.0;   // <Rotation>, radians
  double XScale = 1.0;     // <XScale>
  double YScale = 1.0;     // <YScale>

  // The block's shapes, for bounds, outline and edges; not owned, may be null
  // (then the insert is just its point). Whoever sets it keeps the block
  // alive while the insert uses it; copies share it.
  const TGksShapes* BlockShapes = nullptr;

  // Reset, Scale (XScale, YScale), Rotate (Rotation), Translate (InsertPoint).
  TMatrix2D GetBlockTransform() const;
  // Sets placement so that GetBlockTransform equals AMatrix as far as
  // scale-rotate-move can: a shear (non-uniform scale applied after a
  // rotation) is dropped, keeping the image of the block's X axis.
  void SetBlockTransform(const TMatrix2D& AMatrix);

  void Move(const TPoint2D& AVector) override { InsertPoint += AVector; }
  // Composes AMatrix into the placement.
  void Transform(const TMatrix2D& AMatrix) override;
  TRect2D GetBounds() const override;
  // The flattened block shapes, placed, one after another (not one contour).
  std::vector<TPoint2D> Flatten(double AChordTol) const override;
  void GetEdges(std::vector<TEdge2D>& AEdges) const override;
  TPoint2D StartPoint() const override { return InsertPoint; }
  TPoint2D EndPoint() const override { return InsertPoint; }
  void AddBlockNames(std::set<std::string>& ANames) const override { ANames.insert(BlockName); }

  static auto Fields() {
    return std::make_tuple(TextField("BlockName", &TGksInsert::BlockName),
                           PointField("InsertPoint", &TGksInsert::InsertPoint),
                           TextField("Rotation", &TGksInsert::Rotation),
                           TextField("XScale", &TGksInsert::XScale),
                           TextField("YScale", &TGksInsert::YScale));
  }

 private:
  // Calls AVisit with each block shape placed by the block transform.
  template <class Visit>
  void ForEachPlacedShape(Visit AVisit) const;
};

// The class of a placed instance (TGksInsert or a subclass) with its virtual
// constructor, so that a caller can choose what kind of instance a part makes
// (TGksNestPart::CreateInstance).
class NESTHOST_API TGksInsertClass {
 public:
  TGksInsertClass() = default;
  virtual ~TGksInsertClass() = default;
  TGksInsertClass(const TGksInsertClass&) = delete;
  TGksInsertClass& operator=(const TGksInsertClass&) = delete;
  virtual std::unique_ptr<TGksInsert> Create() const = 0;
};

template <class T>
class TGksInsertClassOf final : public TGksInsertClass {
 public:
  std::unique_ptr<TGksInsert> Create() const override { return std::make_unique<T>(); }
};

// The one class object of insert class T.
template <class T>
const TGksInsertClass& InsertClass() {
  static const TGksInsertClassOf<T> cls;
  return cls;
}

}  // namespace host::shapes