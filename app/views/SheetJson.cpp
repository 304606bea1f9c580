#include "app/views/SheetJson.h"

#include <map>

#include "host/model/NestMirrorPart.h"
#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"

namespace app::inline views {

namespace {

constexpr double RadToDeg = 180.0 / host::Pi;

TJson OriginPartJson(const host::TCADNestDocument& ADocument, const host::TGksNestPart* APart) {
  if (!APart) return nullptr;
  // a mirror part stands for the origin part it mirrors
  if (const auto* mirror = dynamic_cast<const host::TGksNestMirrorPart*>(APart)) APart = mirror->GetSource();
  int index = -1;
  for (int i = 0; i < ADocument.NestParts().GetCount(); ++i)
    if (ADocument.NestParts().GetPart(i) == APart) index = i;
  return TJson{{"index", index}, {"name", APart->GetName()}};
}

TJson NestedPartJson(const host::TCADNestDocument& ADocument, const host::TGksNestedPart& APart, int AIndex,
                     int AGroup) {
  return TJson{{"index", AIndex},
               {"group", AGroup < 0 ? TJson(nullptr) : TJson(AGroup)},
               {"originPart", OriginPartJson(ADocument, APart.GetOriginPart())},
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

TJson ResultLayoutJson(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult) {
  TJson parts = TJson::array(), groups = TJson::array(), relations = TJson::array(), shapes = TJson::array();
  std::map<const host::TGksNestedPart*, int> indexOf;
  const auto addPart = [&](const host::TGksNestedPart& APart, int AGroup) {
    const int index = static_cast<int>(parts.size());
    indexOf[&APart] = index;
    parts.push_back(NestedPartJson(ADocument, APart, index, AGroup));
    return index;
  };

  for (const auto& shape : AResult.GetShapes()) {
    if (const auto* part = dynamic_cast<const host::TGksNestedPart*>(shape.get())) addPart(*part, -1);
    else shapes.push_back(PlainShapeJson(*shape));
  }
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