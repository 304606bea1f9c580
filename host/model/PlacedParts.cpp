#include "host/model/PlacedParts.h"

#include "host/model/NestMirrorPart.h"
#include "host/shapes/ShapeInsert.h"

namespace host::inline model {

std::vector<const TGksNestedPart*> PartsPlacedAloneOf(const TGksNestResult& AResult) {
  std::vector<const TGksNestedPart*> parts;
  for (const auto& s : AResult.GetShapes())
    if (const auto* p = dynamic_cast<const TGksNestedPart*>(s.get())) parts.push_back(p);
  return parts;
}

std::vector<const TGksShape*> PlainShapesOf(const TGksNestResult& AResult) {
  std::vector<const TGksShape*> shapes;
  for (const auto& s : AResult.GetShapes())
    if (!dynamic_cast<const TGksNestedPart*>(s.get())) shapes.push_back(s.get());
  return shapes;
}

std::vector<const TGksNestedPart*> PlacedPartsOf(const TGksNestResult& AResult) {
  std::vector<const TGksNestedPart*> parts = PartsPlacedAloneOf(AResult);
  for (const auto& group : AResult.GetGroups())
    for (const auto& member : *group) parts.push_back(member.get());
  return parts;
}

const TGksNestPart* OriginPartOf(const TGksNestedPart& APlaced) {
  const TGksNestPart* part = APlaced.GetOriginPart();
  if (const auto* mirror = dynamic_cast<const TGksNestMirrorPart*>(part)) part = mirror->GetSource();
  return part;
}

int PlateIndexOf(const TGksNestPlates& APlates, const TGksNestPlate* APlate) {
  for (int i = 0; APlate && i < APlates.GetCount(); ++i)
    if (APlates.GetPlate(i) == APlate) return i;
  return -1;
}

TRect2D LayoutExtents(const TGksNestResult& AResult) {
  TRect2D r;
  if (AResult.GetExtMax().X > AResult.GetExtMin().X && AResult.GetExtMax().Y > AResult.GetExtMin().Y) {
    r.Include(AResult.GetExtMin());
    r.Include(AResult.GetExtMax());
  }
  return r;
}

TPlacedGeometry PlacedGeometry(const TGksInsert& AInsert, const TGksCADBlockTable* ABlocks) {
  if (const auto* placed = dynamic_cast<const TGksNestedPart*>(&AInsert); placed && placed->GetShapeCount() > 0) {
    if (!placed->GetSharedShapes()) return {&placed->GetOwnShapes(), TMatrix2D()};
    auto held = std::make_shared<const TGksShapes>(placed->GetShapes());
    return {held.get(), TMatrix2D(), held};
  }
  const TGksShapes* block = AInsert.BlockShapes;
  if (!block && ABlocks)
    if (const TGksBlock* named = ABlocks->BlockByName(AInsert.BlockName)) block = &named->GetShapes();
  return {block, AInsert.GetBlockTransform()};
}

TOriginPartIndex::TOriginPartIndex(const TGksNestParts& AParts) {
  for (int i = 0; i < AParts.GetCount(); ++i) FIndex.emplace(AParts.GetPart(i), i);
}

int TOriginPartIndex::IndexOf(const TGksNestedPart& APlaced) const {
  const TGksNestPart* part = OriginPartOf(APlaced);
  const auto found = part ? FIndex.find(part) : FIndex.end();
  return found == FIndex.end() ? -1 : found->second;
}

}  // namespace host::model