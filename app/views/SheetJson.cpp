#include "app/views/SheetJson.h"

#include <map>

#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/model/PlacedParts.h"

namespace app::inline views {

namespace {

constexpr double RadToDeg = 180.0 / host::Pi;

// A mirrored instance names the origin part its mirror part was made from.
TJson OriginPartJson(const host::TOriginPartIndex& AOrigins, const host::TGksNestedPart& APart) {
  const host::TGksNestPart* origin = host::OriginPartOf(APart);
  if (!origin) return nullptr;
  return TJson{{"index", AOrigins.IndexOf(APart)}, {"name", origin->GetName()}};
}

TJson NestedPartJson(const host::TOriginPartIndex& AOrigins, const host::TGksNestedPart& APart, int AIndex,
                     int AGroup) {
  return TJson{{"index", AIndex},
               {"group", AGroup < 0 ? TJson(nullptr) : TJson(AGroup)},
               {"originPart", OriginPartJson(AOrigins, APart)},
               {"mirrored", APart.IsMirrored()},
               {"layer", APart.LayerName},
               {"colorIndex", APart.ColorIndex},
               {"color", APart.Color},
               {"blockName", APart.BlockName},
               {"insertPoint", PointJson(APart.GetInsertionPoint())},
               {"rotation", APart.Rotation},
               {"angle", APart.Rotation * RadToDeg},
               {"xScale", APart.XScale},
               {"yScale", APart.YScale},
               {"bounds", BoundsJson(APart.GetBounds())},
               {"shapeCount", APart.GetShapes().GetCount()},
               {"shapeBounds", BoundsJson(APart.GetShapes().GetBounds())}};
}

TJson PlainShapeJson(const host::TGksShape& AShape) {
  return TJson{{"class", AShape.ClassName()}, {"layer", AShape.LayerName}, {"bounds", BoundsJson(AShape.GetBounds())}};
}

}  // namespace

TJson ResultLayoutJson(const host::TOriginPartIndex& AOrigins, const host::TGksNestResult& AResult) {
  TJson parts = TJson::array(), groups = TJson::array(), relations = TJson::array(), shapes = TJson::array();
  std::map<const host::TGksNestedPart*, int> indexOf;
  const auto addPart = [&](const host::TGksNestedPart& APart, int AGroup) {
    const int index = static_cast<int>(parts.size());
    indexOf[&APart] = index;
    parts.push_back(NestedPartJson(AOrigins, APart, index, AGroup));
    return index;
  };

  for (const host::TGksNestedPart* part : host::PartsPlacedAloneOf(AResult)) addPart(*part, -1);
  for (const host::TGksShape* shape : host::PlainShapesOf(AResult)) shapes.push_back(PlainShapeJson(*shape));
  for (int g = 0; g < AResult.GetGroups().GetCount(); ++g) {
    const host::TGksNestedGroup& group = *AResult.GetGroups().Get(g);
    TJson members = TJson::array();
    for (const auto& member : group) members.push_back(addPart(*member, g));
    const host::TGsPartGroupNode* node = group.GetNode();
    groups.push_back(TJson{{"index", g},
                           {"type", group.GetGroupType()},
                           {"members", members},
                           {"pathShapeCount", node ? node->GetPath().GetCount() : 0},
                           {"pathBounds", node ? BoundsJson(node->GetPath().GetBounds()) : TJson(nullptr)}});
  }
  // a relation names parts by their index in "nestedParts" (null for a part the layout does not hold)
  const auto refOf = [&](const host::TGksNestedPart* APart) {
    const auto it = indexOf.find(APart);
    return it == indexOf.end() ? TJson(nullptr) : TJson(it->second);
  };
  for (const auto& r : AResult.GetCoedgeRecorder().GetRelations())
    relations.push_back(TJson{{"first", refOf(r.First)}, {"second", refOf(r.Second)}, {"stretches", r.Count}});

  return TJson{{"nestedParts", parts}, {"groups", groups}, {"coedgeRelations", relations}, {"shapes", shapes}};
}

}  // namespace app::views