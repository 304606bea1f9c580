#include "app/views/SheetJson.h"

#include <map>

#include "host/model/NestedPart.h"
#include "host/model/PartGroup.h"
#include "host/model/PlacedParts.h"

namespace app::inline views {

namespace {

constexpr double RadToDeg = 180.0 / host::Pi;

// A mirrored instance names the origin part its mirror part was made from.
void WriteOriginPart(TJsonWriter& AOut, const host::TOriginPartIndex& AOrigins, const host::TGksNestedPart& APart) {
  const host::TGksNestPart* origin = host::OriginPartOf(APart);
  if (!origin) {
    AOut.Scalar(nullptr);
    return;
  }
  AOut.BeginObject();
  AOut.Field("index", AOrigins.IndexOf(APart));
  AOut.Field("name", origin->GetName());
  AOut.End();
}

void WriteNestedPart(TJsonWriter& AOut, const host::TOriginPartIndex& AOrigins, const host::TGksNestedPart& APart,
                     int AIndex, int AGroup) {
  AOut.BeginObject();
  AOut.Field("index", AIndex);
  AOut.Key("group");
  if (AGroup < 0) AOut.Scalar(nullptr);
  else AOut.Scalar(AGroup);
  AOut.Key("originPart");
  WriteOriginPart(AOut, AOrigins, APart);
  AOut.Field("mirrored", APart.IsMirrored());
  AOut.Field("layer", APart.LayerName);
  AOut.Field("colorIndex", APart.ColorIndex);
  AOut.Field("color", APart.Color);
  AOut.Field("blockName", APart.BlockName);
  AOut.Key("insertPoint");
  WritePoint(AOut, APart.GetInsertionPoint());
  AOut.Field("rotation", APart.Rotation);
  AOut.Field("angle", APart.Rotation * RadToDeg);
  AOut.Field("xScale", APart.XScale);
  AOut.Field("yScale", APart.YScale);
  AOut.Key("bounds");
  WriteBounds(AOut, APart.GetBounds());
  AOut.Field("shapeCount", APart.GetShapeCount());
  AOut.Key("shapeBounds");
  WriteBounds(AOut, APart.GetShapesBounds());
  AOut.End();
}

}  // namespace

void WriteResultLayout(TJsonWriter& AOut, const host::TOriginPartIndex& AOrigins, const host::TGksNestResult& AResult) {
  // the parts placed alone, then each group's members in group order; the
  // groups and relations name them by that index
  const std::vector<const host::TGksNestedPart*> alone = host::PartsPlacedAloneOf(AResult);
  std::map<const host::TGksNestedPart*, int> indexOf;
  int next = 0;
  for (const host::TGksNestedPart* part : alone) indexOf[part] = next++;
  const auto& groups = AResult.GetGroups();
  for (int g = 0; g < groups.GetCount(); ++g)
    for (const auto& member : *groups.Get(g)) indexOf[&*member] = next++;

  AOut.Key("nestedParts");
  AOut.BeginArray();
  next = 0;
  for (const host::TGksNestedPart* part : alone) WriteNestedPart(AOut, AOrigins, *part, next++, -1);
  for (int g = 0; g < groups.GetCount(); ++g)
    for (const auto& member : *groups.Get(g)) WriteNestedPart(AOut, AOrigins, *member, next++, g);
  AOut.End();

  AOut.Key("groups");
  AOut.BeginArray();
  next = static_cast<int>(alone.size());
  for (int g = 0; g < groups.GetCount(); ++g) {
    const host::TGksNestedGroup& group = *groups.Get(g);
    AOut.BeginObject();
    AOut.Field("index", g);
    AOut.Field("type", group.GetGroupType());
    AOut.Key("members");
    AOut.BeginArray();
    for ([[maybe_unused]] const auto& member : group) AOut.Scalar(next++);
    AOut.End();
    const host::TGsPartGroupNode* node = group.GetNode();
    AOut.Field("pathShapeCount", node ? node->GetPath().GetCount() : 0);
    AOut.Key("pathBounds");
    if (node) WriteBounds(AOut, node->GetPath().GetBounds());
    else AOut.Scalar(nullptr);
    AOut.End();
  }
  AOut.End();

  // a relation names parts by their index in "nestedParts" (null for a part the layout does not hold)
  const auto writeRef = [&](const host::TGksNestedPart* APart) {
    const auto it = indexOf.find(APart);
    if (it == indexOf.end()) AOut.Scalar(nullptr);
    else AOut.Scalar(it->second);
  };
  AOut.Key("coedgeRelations");
  AOut.BeginArray();
  for (const auto& r : AResult.GetCoedgeRecorder().GetRelations()) {
    AOut.BeginObject();
    AOut.Key("first");
    writeRef(r.First);
    AOut.Key("second");
    writeRef(r.Second);
    AOut.Field("stretches", r.Count);
    AOut.End();
  }
  AOut.End();

  AOut.Key("shapes");
  AOut.BeginArray();
  for (const host::TGksShape* shape : host::PlainShapesOf(AResult)) {
    AOut.BeginObject();
    AOut.Field("class", shape->ClassName());
    AOut.Field("layer", shape->LayerName);
    AOut.Key("bounds");
    WriteBounds(AOut, shape->GetBounds());
    AOut.End();
  }
  AOut.End();
}

}  // namespace app::views
