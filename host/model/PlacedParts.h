#pragma once
// Finding one's way from a sheet layout to what it places: its placed parts
// in both placement forms, their origin parts and their geometry.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/model/Nest.h"
#include "host/model/NestedPart.h"
#include "host/model/Tables.h"
#include "nesthost/Api.h"

namespace host::inline model {

// The parts placed on AResult: those placed alone (in its shape list), then
// the members of its groups, group by group.
NESTHOST_API std::vector<const TGksNestedPart*> PlacedPartsOf(const TGksNestResult& AResult);
// The parts placed alone on AResult, in the order of its shape list.
NESTHOST_API std::vector<const TGksNestedPart*> PartsPlacedAloneOf(const TGksNestResult& AResult);
// The shapes of AResult's shape list that are no placed part (remnants,
// cut-up lines, marks), in their order.
NESTHOST_API std::vector<const TGksShape*> PlainShapesOf(const TGksNestResult& AResult);

// The origin part APlaced is an instance of: for a mirrored instance the part
// its mirror part was made from; null for an instance of no part.
NESTHOST_API const TGksNestPart* OriginPartOf(const TGksNestedPart& APlaced);

// The index of APlate in APlates, or -1 for no plate or one the table does not hold.
NESTHOST_API int PlateIndexOf(const TGksNestPlates& APlates, const TGksNestPlate* APlate);

// The extents a sheet layout records, when they are set (max above min on
// both axes); an empty rectangle otherwise.
NESTHOST_API TRect2D LayoutExtents(const TGksNestResult& AResult);

// Where the geometry of a placed instance is: a placed part's shapes (in
// sheet coordinates, the identity as matrix) when it has any, else its
// block's shapes under the block transform; an insert not linked to its
// block finds it by name in ABlocks when given. Shapes is null for an insert
// without either. For a placed part that shares its block's geometry,
// Shapes is a copy placed on the sheet that Held keeps for as long as the
// value lives.
struct NESTHOST_API TPlacedGeometry {
  TPlacedGeometry() = default;
  TPlacedGeometry(const TGksShapes* AShapes, const TMatrix2D& AMatrix, std::shared_ptr<const TGksShapes> AHeld = nullptr)
      : Shapes(AShapes), Matrix(AMatrix), Held(std::move(AHeld)) {}
  const TGksShapes* Shapes = nullptr;
  TMatrix2D Matrix;
  std::shared_ptr<const TGksShapes> Held;
};
NESTHOST_API TPlacedGeometry PlacedGeometry(const TGksInsert& AInsert, const TGksCADBlockTable* ABlocks = nullptr);

// The entries of a part table by part, for the many look-ups of a
// document's placed parts. The table must not change while it is used.
class NESTHOST_API TOriginPartIndex {
 public:
  explicit TOriginPartIndex(const TGksNestParts& AParts);
  // The index of the entry APlaced is an instance of (for a mirrored one the
  // part it mirrors; the first entry when the table holds a part twice), or
  // -1 when it is of no entry.
  int IndexOf(const TGksNestedPart& APlaced) const;

 private:
  std::unordered_map<const TGksNestPart*, int> FIndex;
};

}  // namespace host::model